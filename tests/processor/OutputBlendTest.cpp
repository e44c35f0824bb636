#include "ChainTestSupport.h"

using namespace chaintest;

namespace
{
    constexpr double fs = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numBlocks = 40;
    constexpr int switchBlock = 20;

    // A 200 Hz sine at half scale through the default chain (stages running, so the processed and
    // the dry signal differ); the change happens before block 20. Returns the largest step between
    // neighbouring output samples around the change, and the largest in the steady stretches
    // before and after it.
    struct Steps { float aroundChange, steady; };

    Steps stepsAround (const std::function<void (TolvaneAudioProcessor&)>& before,
                       const std::function<void (TolvaneAudioProcessor&)>& change,
                       bool hostBypassAfter = false)
    {
        TolvaneAudioProcessor processor;
        before (processor);
        prepare (processor, fs, blockSize);

        const auto output = runSignal (processor, 2, numBlocks * blockSize, blockSize, sine (0.5, 200.0, fs),
            [&] (int k) { if (k == switchBlock) change (processor); },
            [&] (int k) { return hostBypassAfter && k >= switchBlock; });

        const int changeStart = switchBlock * blockSize;
        const auto steady = juce::jmax (signal_measure::largestStep (output, 0, 10 * blockSize, changeStart),
                                        signal_measure::largestStep (output, 0, changeStart + 2 * blockSize, numBlocks * blockSize));
        return { signal_measure::largestStep (output, 0, changeStart - 1, changeStart + 2 * blockSize), steady };
    }
}

TEST (OutputBlend, MixChangesAndBypassSwitchesDoNotClick)
{
    // The largest sample-to-sample step across the change stays near the sine's own (about
    // 0.013 for this sine; a step of the mix or a hard switch jumps by about 0.1).
    struct Row
    {
        const char* name;
        std::function<void (TolvaneAudioProcessor&)> before, change;
        bool hostBypass;
    };

    const auto none = [] (TolvaneAudioProcessor&) {};
    const Row rows[] {
        { "mix 1 -> 0.5", none, [] (auto& p) { setParameter (p, "mix", 0.5f); }, false },
        { "mix 0.5 -> 1", [] (auto& p) { setParameter (p, "mix", 0.5f); }, [] (auto& p) { setParameter (p, "mix", 1.0f); }, false },
        { "mix 1 -> 0", none, [] (auto& p) { setParameter (p, "mix", 0.0f); }, false },
        { "bypass on", none, [] (auto& p) { p.bypassed = true; }, false },
        { "bypass off", [] (auto& p) { p.bypassed = true; }, [] (auto& p) { p.bypassed = false; }, false },
        { "host bypass on", none, none, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto steps = stepsAround (row.before, row.change, row.hostBypass);

        EXPECT_GT (steps.steady, 0.005f);
        EXPECT_LT (steps.aroundChange, steps.steady * 1.1f);
    }
}

TEST (OutputBlend, MixMovesInAStraightLineOverTwentyMillisecondsWhateverTheBlocks)
{
    // With the input in both channels equal, processed and dry at mix 1 and mix 0 bound the
    // result: k samples after the mix is set from 1 to 0, the output carries the mix 1 - k / 960 of
    // the processed signal (20 ms at 48 kHz), and from sample 960 on the dry signal alone.
    for (const int block : { 8, 256, 2048 })
    {
        SCOPED_TRACE (block);
        TolvaneAudioProcessor wet, dry, ramped;
        setParameter (dry, "mix", 0.0f);

        for (auto* p : { &wet, &dry, &ramped })
            prepare (*p, fs, block);

        const auto moveStart = 2 * 2048;

        for (int start = 0; start < moveStart + 1200 + block; start += block)
        {
            if (start == moveStart)
                setParameter (ramped, "mix", 0.0f);

            auto input = signal_measure::makeNoise (2, block, 0.4f, 50 + start);
            auto w = input, d = input, r = input;
            process (wet, w);
            process (dry, d);
            process (ramped, r);

            for (int s = 0; s < block; ++s)
            {
                const auto k = start + s + 1 - moveStart;
                const auto m = k <= 0 ? 1.0f : 1.0f - (float) std::min (k, 960) / 960.0f;
                ASSERT_NEAR (r.getSample (0, s), (w.getSample (0, s) - d.getSample (0, s)) * m + d.getSample (0, s), 1.0e-6f)
                    << "sample " << start + s;
            }
        }
    }
}

TEST (OutputBlend, HostBypassPlaysTheInputDelayedByTheLatency)
{
    TolvaneAudioProcessor processor;
    setParameter (processor, "bandCount", 3.0f);
    prepare (processor, fs, 256);
    const int latency = processor.getLatencySamples();

    const auto input = signal_measure::makeNoise (2, 16 * 256, 0.5f, 60);
    juce::AudioBuffer<float> output (2, input.getNumSamples());
    juce::MidiBuffer midi;

    for (int k = 0; k < 16; ++k)
    {
        juce::AudioBuffer<float> block (2, 256);

        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, k * 256, 256);

        // Processed for four blocks, then the host's bypass: a 480-sample crossfade, then the
        // delayed input exactly.
        if (k < 4)
            processor.processBlock (block, midi);
        else
            processor.processBlockBypassed (block, midi);

        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, k * 256, block, c, 0, 256);
    }

    const auto delayed = signal_measure::delayedBy (input, latency);

    for (int c = 0; c < 2; ++c)
        for (int s = 4 * 256 + 480; s < output.getNumSamples(); ++s)
            ASSERT_EQ (output.getSample (c, s), delayed.getSample (c, s)) << c << " " << s;

    // The processed part before it was already that late: no jump in time at the switch.
    juce::AudioBuffer<float> processedPart (output.getArrayOfWritePointers(), 2, 0, 4 * 256);
    juce::AudioBuffer<float> inputPart (const_cast<float* const*> (input.getArrayOfReadPointers()), 2, 0, 4 * 256);
    const auto reference = signal_measure::delayedThroughSplitPhase (inputPart, 0, 4, fs);
    EXPECT_NEAR (signal_measure::lagOfPeakCorrelation (reference, processedPart, 0, 48), latency, 1);
}
