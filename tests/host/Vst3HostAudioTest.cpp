// Real audio through the built VST3, as a host plays it: what comes out at the defaults, at mix 0
// and in the host's bypass, and whether the latency the host is told is the delay it gets.

#include "HostSupport.h"
#include "SignalMeasure.h"

#include <cmath>
#include <limits>
#include <utility>

namespace
{
    constexpr int blockSize = 512;

    // Runs the input through the instance block by block, through processBlock or, as a host
    // does while its bypass is on, through processBlockBypassed.
    juce::AudioBuffer<float> runThrough (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                         bool hostBypass)
    {
        auto output = signal_measure::copyOf (input);
        juce::MidiBuffer midi;

        signal_measure::processInBlocks (output, blockSize, [&] (juce::AudioBuffer<float>& block)
        {
            if (hostBypass)
                instance.processBlockBypassed (block, midi);
            else
                instance.processBlock (block, midi);
        });

        return output;
    }

    juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* parameter : instance.getParameters())
            if (parameter->getName (100) == name)
                return parameter;

        return nullptr;
    }
}

TEST_F (HostFixture, NoiseThroughTheDefaultsComesOutFiniteShapedWithinTheCeilingAndAsLateAsReported)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    instance->prepareToPlay (48000.0, blockSize);
    const int latency = instance->getLatencySamples();
    EXPECT_GT (latency, 0);

    const auto input = signal_measure::makeNoise (2, 64 * blockSize, 0.8f, 5);
    const auto output = runThrough (*instance, input, false);

    // The default output ceiling of -0.3 dB bounds every sample.
    const auto ceiling = std::pow (10.0f, -0.3f / 20.0f);

    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < output.getNumSamples(); ++s)
        {
            ASSERT_TRUE (std::isfinite (output.getSample (c, s))) << c << " " << s;
            ASSERT_LE (std::abs (output.getSample (c, s)), ceiling) << c << " " << s;
        }

    // Shaped: not the input, however it is shifted.
    EXPECT_GT (signal_measure::largestDifference (output, signal_measure::delayedBy (input, latency)), 0.05f);

    // And exactly as late as the host was told (one band at the defaults: no split phase).
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR (signal_measure::lagOfPeakCorrelation (input, output, c, 48), latency, 1);

    instance->releaseResources();
}

TEST_F (HostFixture, MixZeroAndTheHostsBypassPlayTheInputDelayedByTheReportedLatency)
{
    // Host bypass: the first 10 ms fade over from the processed signal; mix 0: the mix ramps
    // from its old value across the block in which the host's change arrives. After that the
    // output is the input, as late as the latency the host was told.
    struct Row { const char* name; bool hostBypass; };

    for (const auto& row : { Row { "mix 0", false }, Row { "host bypass", true } })
    {
        for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
        {
            SCOPED_TRACE (testing::Message() << row.name << " at " << sampleRate << " Hz");

            auto instance = createInstance (sampleRate, blockSize);
            ASSERT_NE (instance, nullptr);

            if (! row.hostBypass)
            {
                auto* mix = parameterNamed (*instance, "Mix");
                ASSERT_NE (mix, nullptr);
                mix->setValue (0.0f);
            }

            instance->prepareToPlay (sampleRate, blockSize);
            const int latency = instance->getLatencySamples();
            EXPECT_EQ (latency, 12); // the same at every rate

            const auto input = signal_measure::makeNoise (2, 32 * blockSize, 0.8f, 6);
            const auto output = runThrough (*instance, input, row.hostBypass);
            const auto expected = signal_measure::delayedBy (input, latency);

            const int settled = 4 * blockSize;
            int mismatches = 0;

            for (int c = 0; c < 2; ++c)
                for (int s = settled; s < output.getNumSamples(); ++s)
                    mismatches += output.getSample (c, s) != expected.getSample (c, s) ? 1 : 0;

            EXPECT_EQ (mismatches, 0);

            instance->releaseResources();
        }
    }
}

TEST_F (HostFixture, SwitchingAwayAndBackDuringSilencePlaysNothingStale)
{
    // Loud noise with every stage up, a switch away as digital silence starts, a switch back a
    // second into it: what comes out after the switch back must be silence (below -100 dBFS), as
    // nothing in the chain may play the audio it held when it stopped.
    constexpr int loudBlocks = 47, silentBlocks = 141, backAfter = 94;

    struct Move { const char* name; float normalised; };
    struct Row { const char* name; std::vector<Move> away, back; bool hostBypassAway; };

    const Row rows[] {
        { "4 bands -> 1 -> 4", { { "Bands", 0.0f } }, { { "Bands", 1.0f } }, false },
        { "lift 1 -> 0 -> 1", { { "Lift", 0.0f } }, { { "Lift", 1.0f } }, false },
        { "host bypass on (fade completed) -> off", {}, {}, true },
    };

    for (const auto& row : rows)
    {
        for (const auto mix : { 1.0f, 0.5f })
        {
            SCOPED_TRACE (testing::Message() << row.name << ", mix " << mix);

            auto instance = createInstance();
            ASSERT_NE (instance, nullptr);

            const auto set = [&] (const char* name, float normalised)
            {
                auto* parameter = parameterNamed (*instance, name);
                ASSERT_NE (parameter, nullptr) << name;
                parameter->setValue (normalised);
            };

            for (const auto& move : std::vector<Move> { { "Bands", 1.0f }, { "Lift", 1.0f }, { "Character", 1.0f },
                                                        { "Exciter Enabled", 1.0f }, { "Exciter Amount", 1.0f }, { "Mix", mix } })
                set (move.name, move.normalised);

            instance->prepareToPlay (48000.0, blockSize);

            const auto noise = signal_measure::makeNoise (2, loudBlocks * blockSize, 1.0f, 170);
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            float peakBefore = 0.0f, peakAfter = 0.0f;

            for (int k = 0; k < loudBlocks + silentBlocks; ++k)
            {
                const auto away = k >= loudBlocks && k < loudBlocks + backAfter;

                if (k == loudBlocks)
                    for (const auto& move : row.away)
                        set (move.name, move.normalised);

                if (k == loudBlocks + backAfter)
                    for (const auto& move : row.back)
                        set (move.name, move.normalised);

                for (int c = 0; c < 2; ++c)
                {
                    if (k < loudBlocks)
                        block.copyFrom (c, 0, noise, c, k * blockSize, blockSize);
                    else
                        block.clear (c, 0, blockSize);
                }

                if (away && row.hostBypassAway)
                    instance->processBlockBypassed (block, midi);
                else
                    instance->processBlock (block, midi);

                const auto peak = block.getMagnitude (0, blockSize);

                if (k >= loudBlocks + backAfter - 10 && k < loudBlocks + backAfter)
                    peakBefore = juce::jmax (peakBefore, peak);
                else if (k >= loudBlocks + backAfter)
                    peakAfter = juce::jmax (peakAfter, peak);
            }

            // The chain's own tail has died away before the switch back.
            EXPECT_LT (peakBefore, 1.0e-5f);
            EXPECT_LT (peakAfter, 1.0e-5f);

            instance->releaseResources();
        }
    }
}

TEST_F (HostFixture, ANotANumberSentForOneBlockSilencesNothing)
{
    // A corrupt automation point: the host sends NaN for a parameter in one block, then its value
    // of before. Noise at -12 dBFS; afterwards the level is that of an instance that never got
    // the NaN, within 1 dB, and the state saved meanwhile loads into a fresh instance with every
    // value a legal one. The parameters here are those that silenced the output for good before.
    for (const auto* name : { "Lift", "Sat Drive Low", "PreEQ Bell Freq", "PreEQ Bell Q", "PostEQ Bell Gain",
                              "Exciter Enabled" })
    {
        SCOPED_TRACE (name);
        auto undisturbed = createInstance();
        auto tested = createInstance();
        ASSERT_NE (undisturbed, nullptr);
        ASSERT_NE (tested, nullptr);

        for (auto* instance : { undisturbed.get(), tested.get() })
            instance->prepareToPlay (48000.0, blockSize);

        auto* parameter = parameterNamed (*tested, name);
        ASSERT_NE (parameter, nullptr);
        const auto before = parameter->getValue();

        constexpr int numBlocks = 200, poisonedBlock = 50;
        const auto input = signal_measure::makeNoise (2, numBlocks * blockSize, 0.25f, 21);
        juce::AudioBuffer<float> expected (2, numBlocks * blockSize), actual (2, numBlocks * blockSize);
        juce::MemoryBlock savedMeanwhile;
        juce::MidiBuffer midi;

        for (int k = 0; k < numBlocks; ++k)
        {
            if (k == poisonedBlock)
                parameter->setValue (std::numeric_limits<float>::quiet_NaN());

            if (k == poisonedBlock + 1)
            {
                tested->getStateInformation (savedMeanwhile);
                parameter->setValue (before);
            }

            for (auto [instance, output] : { std::pair { undisturbed.get(), &expected }, std::pair { tested.get(), &actual } })
            {
                juce::AudioBuffer<float> block (2, blockSize);

                for (int c = 0; c < 2; ++c)
                    block.copyFrom (c, 0, input, c, k * blockSize, blockSize);

                instance->processBlock (block, midi);

                for (int c = 0; c < 2; ++c)
                    output->copyFrom (c, k * blockSize, block, c, 0, blockSize);
            }
        }

        const auto tailLevelDb = [] (const juce::AudioBuffer<float>& buffer)
        {
            const auto start = buffer.getNumSamples() - 48000;
            double sum = 0.0;

            for (int c = 0; c < 2; ++c)
                for (int s = start; s < buffer.getNumSamples(); ++s)
                    sum += (double) buffer.getSample (c, s) * buffer.getSample (c, s);

            return 10.0 * std::log10 (sum / (2.0 * 48000.0) + 1.0e-300);
        };

        EXPECT_GT (tailLevelDb (expected), -40.0);
        EXPECT_NEAR (tailLevelDb (actual), tailLevelDb (expected), 1.0);

        auto restored = createInstance();
        ASSERT_NE (restored, nullptr);
        restored->setStateInformation (savedMeanwhile.getData(), (int) savedMeanwhile.getSize());

        // The plug-in's own parameters; JUCE's wrapper adds its program parameter, which it
        // derives from the program number (-1 before any preset) rather than from the state.
        for (auto* restoredParameter : restored->getParameters())
        {
            if (restoredParameter->isMetaParameter() || restoredParameter->getName (100) == "Program")
                continue;

            const auto value = restoredParameter->getValue();
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << restoredParameter->getName (100) << " = " << value;
        }

        EXPECT_EQ (parameterNamed (*restored, name)->getValue(), before);

        for (auto* instance : { undisturbed.get(), tested.get() })
            instance->releaseResources();
    }
}
