/*
 * Checks the emphasis equalisers two ways: through the whole processor, and as the
 * EmphasisEqualiser class on its own. The processor tests plant a sentinel design in all six
 * filters (pre and post, low shelf, bell and high shelf). This shows which filters a parameter
 * change, a prepare or a bypass redesigns, and the results are compared with the JUCE factory
 * designs. The class tests check that a glide lasts 20 ms in steps of 32 samples, that frequencies
 * and Q move by ratio and gains by decibels, and that coefficients are interpolated every sample.
 * They also compare lane and scalar runs bit for bit and check that values which are not numbers
 * leave the last good design in force.
 */
#include "ChainTestSupport.h"
#include "LaneTestSupport.h"

using namespace chaintest;

namespace
{
    using EqFilter = EmphasisEqualiser::Filter;
    using Designs = juce::dsp::IIR::Coefficients<float>;

    // A design no equaliser setting produces: a plain gain of 0.5.
    const std::array<float, 6> sentinel { 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };

    // The order is fixed: pre low shelf, bell and high shelf, then the same three for post.
    // Indices 0 to 2 and 3 to 5 line up with expectedDesigns for "preEq" and "postEq".
    std::array<EqFilter*, 6> eqFilters (TolvaneAudioProcessor& p)
    {
        return { &p.preEmphasis.lowShelf, &p.preEmphasis.bell, &p.preEmphasis.highShelf,
                 &p.postEmphasis.lowShelf, &p.postEmphasis.bell, &p.postEmphasis.highShelf };
    }

    // The framework's pointer designs for one equaliser from the live parameter values.
    std::array<juce::Array<float>, 3> expectedDesigns (TolvaneAudioProcessor& p, const juce::String& prefix, double fs)
    {
        // The parameter id is the prefix plus the name, so "preEq" and "BellGain" read
        // "preEqBellGain".
        const auto v = [&] (const char* name) { return plainValue (p, prefix + name); };
        const auto gain = [] (float db) { return juce::Decibels::decibelsToGain (db); };

        // Both shelves use a fixed Q of 0.707 and every gain goes from decibels to linear. The
        // order matches eqFilters.
        return { Designs::makeLowShelf (fs, v ("LowShelfFreq"), 0.707f, gain (v ("LowShelfGain")))->coefficients,
                 Designs::makePeakFilter (fs, v ("BellFreq"), v ("BellQ"), gain (v ("BellGain")))->coefficients,
                 Designs::makeHighShelf (fs, v ("HighShelfFreq"), 0.707f, gain (v ("HighShelfGain")))->coefficients };
    }

    // One block of silence through the processor.
    void processOneBlock (TolvaneAudioProcessor& processor, int blockSize)
    {
        // The block is silent, so only the coefficient updates matter, not the audio.
        juce::AudioBuffer<float> block (2, blockSize);
        block.clear();
        process (processor, block);
    }

    // Which of the six filters still carry the sentinel.
    std::array<bool, 6> untouched (TolvaneAudioProcessor& processor)
    {
        std::array<bool, 6> result {};
        const auto filters = eqFilters (processor);
        // Built from the same six values as the planted filters, so the comparison uses the same
        // normalised coefficient array.
        const Designs sentinelDesign (sentinel);

        for (size_t i = 0; i < filters.size(); ++i)
            result[i] = filters[i]->state->coefficients == sentinelDesign.coefficients;

        return result;
    }

    void plantSentinels (TolvaneAudioProcessor& processor)
    {
        // Overwrites the coefficients of each of the six filters in place.
        for (auto* filter : eqFilters (processor))
            *filter->state = sentinel;
    }
}

// Three parameters are moved off their defaults before the first prepare. The designs must then
// match the factory designs for the live values.
TEST (EmphasisEqualiser, FirstPrepareDesignsBothEqualisersAsTheFrameworkDoes)
{
    TolvaneAudioProcessor processor;
    setParameter (processor, "preEqBellGain", 4.5f);
    setParameter (processor, "postEqLowShelfGain", -7.0f);
    setParameter (processor, "postEqHighShelfFreq", 12000.0f);
    prepare (processor, 48000.0, 256);

    const auto filters = eqFilters (processor);
    const auto pre = expectedDesigns (processor, "preEq", 48000.0);
    const auto post = expectedDesigns (processor, "postEq", 48000.0);

    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (filters[i]->state->coefficients, pre[i]) << "pre filter " << i;
        EXPECT_EQ (filters[i + 3]->state->coefficients, post[i]) << "post filter " << i;
    }

    // Slot 3 of the cache holds the pre bell gain, in the same order as Values. Slot 7 holds the
    // sample rate, so a rate change can be detected.
    EXPECT_EQ (processor.preEmphasis.cache[3], 4.5f);
    EXPECT_EQ (processor.preEmphasis.cache[7], 48000.0f);
}

TEST (EmphasisEqualiser, RedesignsOnlyWhenAValueOrTheSampleRateChanges)
{
    // Each case changes something after the sentinels are planted, then lists which of the six
    // filters must still hold them.
    struct Case
    {
        const char* what;
        std::function<void (TolvaneAudioProcessor&)> change;
        std::array<bool, 6> expectUntouched; // pre low, bell, high, post low, bell, high
    };

    // Changing one value redesigns all three sections of that equaliser and none of the other. A
    // prepare at the same rate redesigns nothing, and a new rate redesigns all six.
    const Case cases[] = {
        { "nothing changes", [] (TolvaneAudioProcessor& p) { processOneBlock (p, 256); },
          { true, true, true, true, true, true } },
        { "pre bell gain", [] (TolvaneAudioProcessor& p) { setParameter (p, "preEqBellGain", 3.0f); processOneBlock (p, 256); },
          { false, false, false, true, true, true } },
        { "post bell Q", [] (TolvaneAudioProcessor& p) { setParameter (p, "postEqBellQ", 2.0f); processOneBlock (p, 256); },
          { true, true, true, false, false, false } },
        { "prepare at the same rate", [] (TolvaneAudioProcessor& p) { p.releaseResources(); p.prepareToPlay (48000.0, 256); },
          { true, true, true, true, true, true } },
        { "prepare at a new rate", [] (TolvaneAudioProcessor& p) { p.releaseResources(); p.prepareToPlay (96000.0, 256); },
          { false, false, false, false, false, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        TolvaneAudioProcessor processor;
        // Prepared and run for one block, so the processor is settled before the sentinels go in.
        prepare (processor, 48000.0, 256);
        processOneBlock (processor, 256);

        plantSentinels (processor);
        // Runs after the planting, so any filter whose coefficients now differ from the sentinel
        // was redesigned by this change.
        c.change (processor);
        EXPECT_EQ (untouched (processor), c.expectUntouched);

        // Once a glide of 20 ms has passed, whatever was redesigned carries the framework's design
        // for the new values.
        for (int k = 0; k < 4; ++k)
            processOneBlock (processor, 256);

        // Read back from the processor, so the 96 kHz case is compared with designs made at 96
        // kHz.
        const auto rate = processor.sampleRate.load();
        const auto pre = expectedDesigns (processor, "preEq", rate);
        const auto post = expectedDesigns (processor, "postEq", rate);
        const auto filters = eqFilters (processor);

        for (size_t i = 0; i < 3; ++i)
        {
            // Filters expected untouched still hold the sentinel, so only the redesigned ones can
            // be compared with the factory designs.
            if (! c.expectUntouched[i])
            {
                EXPECT_EQ (filters[i]->state->coefficients, pre[i]);
            }

            if (! c.expectUntouched[i + 3])
            {
                EXPECT_EQ (filters[i + 3]->state->coefficients, post[i]);
            }
        }
    }
}

TEST (EmphasisEqualiser, FlatAtZeroDecibelsWhateverTheFrequenciesAndQ)
{
    TolvaneAudioProcessor processor;
    switchStagesOff (processor);

    // Only frequencies and Q move here. The gains keep their 0 dB defaults, so every section
    // should pass the signal unchanged.
    for (const auto* prefix : { "preEq", "postEq" })
    {
        setParameter (processor, juce::String (prefix) + "LowShelfFreq", 437.0f);
        setParameter (processor, juce::String (prefix) + "BellFreq", 2345.0f);
        setParameter (processor, juce::String (prefix) + "BellQ", 9.0f);
        setParameter (processor, juce::String (prefix) + "HighShelfFreq", 3100.0f);
    }

    prepare (processor, 44100.0, 512);

    // The fixed seed makes the run repeat exactly. Each sample is uniform noise in [-0.5, 0.5).
    juce::Random random (7);
    std::vector<float> input (2 * 8192);

    for (auto& x : input)
        x = random.nextFloat() - 0.5f;

    // The input is stored channel by channel: channel c, sample s is at c × 8192 + s.
    const auto output = runSignal (processor, 2, 8192, 512, [&] (int c, int s) { return input[(size_t) (c * 8192 + s)]; });
    // The only change the test expects in the output is the ceiling, applied by ceilingOf with the
    // parameter's own value.
    const auto ceilingDb = plainValue (processor, "outputCeiling");
    // Samples before the reported latency have no matching input and are skipped by the check
    // below.
    const int latency = processor.getLatencySamples();

    // The output is the input through the ceiling, as late as the reported latency.
    for (int c = 0; c < 2; ++c)
        for (int s = latency; s < 8192; s += 7)
            ASSERT_NEAR (output.getSample (c, s), ceilingOf (input[(size_t) (c * 8192 + s - latency)], ceilingDb), 2.0e-6) << c << " " << s;
}

TEST (EmphasisEqualiser, MeasuredResponseFollowsTheBiquadFormulas)
{
    // One parameter id and the plain value it is set to.
    struct Setting
    {
        const char* id;
        float value;
    };

    struct Case
    {
        const char* what;
        std::vector<Setting> settings;
    };

    // Parameters a case does not set keep their defaults. In the first case, for example, the bell
    // stays at its default 1000 Hz.
    const Case cases[] = {
        { "pre bell +6 dB at 1 kHz, Q 2", { { "preEqBellGain", 6.0f }, { "preEqBellQ", 2.0f } } },
        { "pre low shelf +9 dB at 200 Hz", { { "preEqLowShelfGain", 9.0f }, { "preEqLowShelfFreq", 200.0f } } },
        { "post bell -12 dB at 3 kHz, Q 0.5 and post high shelf -6 dB at 4 kHz",
          { { "postEqBellGain", -12.0f }, { "postEqBellFreq", 3000.0f }, { "postEqBellQ", 0.5f },
            { "postEqHighShelfGain", -6.0f }, { "postEqHighShelfFreq", 4000.0f } } },
    };

    constexpr double fs = 48000.0;
    constexpr double amplitude = 0.004; // at most 0.011 after the boosts: the ceiling stays linear
    // Blocks of 480 are 10 ms. The 19200 samples are 0.4 s, and the last 4800 samples (0.1 s) are
    // measured. Each test frequency fits a whole number of cycles in that window, for example 10
    // cycles at 100 Hz.
    constexpr int blockSize = 480, total = 19200, window = 4800;

    for (const auto& c : cases)
    {
        for (const double frequency : { 100.0, 200.0, 500.0, 1000.0, 2000.0, 3000.0, 8000.0 })
        {
            SCOPED_TRACE (testing::Message() << c.what << " at " << frequency << " Hz");

            TolvaneAudioProcessor processor;
            switchStagesOff (processor);

            for (const auto& s : c.settings)
                setParameter (processor, s.id, s.value);

            prepare (processor, fs, blockSize);
            // A fresh processor for each frequency, so no filter state carries over from the
            // previous tone.
            const auto output = runSignal (processor, 2, total, blockSize, sine (amplitude, frequency, fs));

            // The expected response is the product of all six sections' complex responses. Values
            // are read back from the parameters, so defaults count as well.
            std::complex<double> expected = 1.0;

            for (const auto* prefix : { "preEq", "postEq" })
            {
                const auto v = [&] (const char* name) { return (double) plainValue (processor, juce::String (prefix) + name); };
                expected *= lowShelf (fs, v ("LowShelfFreq"), 0.707f, dbToGain (v ("LowShelfGain"))).response (frequency, fs)
                          * peak (fs, v ("BellFreq"), v ("BellQ"), dbToGain (v ("BellGain"))).response (frequency, fs)
                          * highShelf (fs, v ("HighShelfFreq"), 0.707f, dbToGain (v ("HighShelfGain"))).response (frequency, fs);
            }

            // Measured gain is the amplitude over the last window divided by the input amplitude.
            // Both gains are compared in decibels, within 0.01 dB.
            const auto measured = amplitudeOf (output, 0, total - window, window, frequency, fs) / amplitude;
            EXPECT_NEAR (gainToDb (measured), gainToDb (std::abs (expected)), 0.01);
        }
    }
}

TEST (EmphasisEqualiser, FrequenciesPastHalfTheSampleRateStayStable)
{
    // At 32 kHz a 20 kHz high shelf and at 12 kHz an 8 kHz bell lie past half the rate, where the
    // biquad designs are unstable; they are designed at 0.49 x the rate instead, and the output
    // keeps following the input. Frequencies below that are designed as they stand.
    struct Case
    {
        double rate;
        const char* frequencyId;
        const char* gainId;
        float frequency;
        float gainDb;
        bool limited;
    };

    // Worked limits: 32000 × 0.49 = 15680 Hz, so a 20 kHz shelf is limited and a 15 kHz shelf is
    // not. 12000 × 0.49 = 5880 Hz is the design frequency for the 8 kHz bell.
    const Case cases[] = {
        { 32000.0, "postEqHighShelfFreq", "postEqHighShelfGain", 20000.0f, 6.0f, true },
        { 32000.0, "preEqHighShelfFreq", "preEqHighShelfGain", 20000.0f, -6.0f, true },
        { 12000.0, "postEqBellFreq", "postEqBellGain", 8000.0f, 9.0f, true },
        { 32000.0, "postEqHighShelfFreq", "postEqHighShelfGain", 15000.0f, 6.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.frequencyId << " " << c.frequency << " Hz at " << c.rate << " Hz");

        TolvaneAudioProcessor processor;
        switchStagesOff (processor);
        setParameter (processor, c.frequencyId, c.frequency);
        setParameter (processor, c.gainId, c.gainDb);
        prepare (processor, c.rate, 512);

        // Three seconds of a 0.1 amplitude tone.
        const auto total = (int) c.rate * 3;
        const auto output = runSignal (processor, 2, total, 512, sine (0.1, 440.0, c.rate));

        // The last half second still carries the 440 Hz tone at about its level.
        const auto window = (int) c.rate / 2;
        // A tolerance of 0.02 on an amplitude of 0.1 allows the shelf or bell gain at 440 Hz to
        // differ from unity. It also catches an unstable design, which would blow up or collapse
        // the level.
        EXPECT_NEAR (amplitudeOf (output, 0, total - window, window, 440.0, c.rate), 0.1, 0.02);

        // The expected design frequency is 0.49 × rate when limited, otherwise the value as set.
        const auto designed = c.limited ? (float) (c.rate * 0.49) : c.frequency;
        const auto isBell = juce::String (c.frequencyId).contains ("Bell");
        // The only bell case is the post bell, so a bell id selects postEmphasis.bell. For a high
        // shelf id, the "pre" prefix chooses between the two equalisers.
        const auto* filter = isBell ? &processor.postEmphasis.bell
                                    : (juce::String (c.frequencyId).startsWith ("pre") ? &processor.preEmphasis.highShelf
                                                                                         : &processor.postEmphasis.highShelf);
        const auto gain = juce::Decibels::decibelsToGain (plainValue (processor, c.gainId));
        // The bell's Q is read back from its parameter, so its default enters the expected design.
        const auto expected = isBell ? Designs::makePeakFilter (c.rate, designed, plainValue (processor, "postEqBellQ"), gain)
                                     : Designs::makeHighShelf (c.rate, designed, 0.707f, gain);

        EXPECT_EQ (filter->state->coefficients, expected->coefficients);
        EXPECT_EQ (plainValue (processor, c.frequencyId), c.frequency); // the cache and parameter keep the value
    }
}

TEST (EmphasisEqualiser, WhileBypassedTheEqualisersAndTheCeilingFollowTheirValuesAtOnce)
{
    // Once the bypass fade is over nothing of the chain runs; what changes meanwhile is in force,
    // without a glide, when the chain comes back.
    TolvaneAudioProcessor processor;
    prepare (processor, 48000.0, 256);
    processor.bypassed = true;

    // Four blocks (1024 samples) let the bypass fade finish before any value changes.
    for (int k = 0; k < 4; ++k)
        processOneBlock (processor, 256);

    setParameter (processor, "preEqBellGain", 6.0f);
    setParameter (processor, "postEqHighShelfFreq", 12000.0f);
    setParameter (processor, "outputCeiling", -6.0f);
    // One bypassed block after the changes is enough for them to be in force, with no glide
    // running.
    processOneBlock (processor, 256);

    EXPECT_FALSE (processor.preEmphasis.isGliding());
    EXPECT_FALSE (processor.postEmphasis.isGliding());
    // The ceiling gain must equal the gain for −6 dB exactly, not a point part of the way toward
    // it.
    EXPECT_EQ (processor.outputCeiling.getGain(), OutputCeiling::gainFor (-6.0f));

    const auto pre = expectedDesigns (processor, "preEq", 48000.0);
    const auto post = expectedDesigns (processor, "postEq", 48000.0);
    const auto filters = eqFilters (processor);

    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (filters[i]->state->coefficients, pre[i]);
        EXPECT_EQ (filters[i + 3]->state->coefficients, post[i]);
    }

    // The design count is taken before leaving bypass. It must not grow in the next block, because
    // the designs already match the values.
    const auto designs = processor.preEmphasis.getDesignCount() + processor.postEmphasis.getDesignCount();
    processor.bypassed = false;
    processOneBlock (processor, 256);
    EXPECT_EQ (processor.preEmphasis.getDesignCount() + processor.postEmphasis.getDesignCount(), designs);
}

//==================================================================================================
// The equaliser class itself, on real blocks.

namespace
{
    using Values = EmphasisEqualiser::Values;

    // The parameters' defaults, and a setting that moves all seven values.
    const Values restingValues { 100.0f, 0.0f, 1000.0f, 0.0f, 0.707f, 8000.0f, 0.0f };
    // Every one of the seven differs from restingValues, so a change toward these moves all three
    // sections.
    const Values movedValues { 400.0f, 9.0f, 5000.0f, -7.5f, 4.0f, 3000.0f, 6.0f };

    juce::dsp::ProcessSpec stereoSpec (double rate, int blockSize)
    {
        // Two channels, with the given rate and maximum block size.
        return { rate, (juce::uint32) blockSize, 2 };
    }

    // The framework's pointer designs of the three sections for a set of values.
    std::array<Designs::Ptr, 3> directDesignObjects (const Values& v, double rate)
    {
        const auto gain = [] (float db) { return juce::Decibels::decibelsToGain (db); };

        return { Designs::makeLowShelf (rate, v[0], 0.707f, gain (v[1])),
                 Designs::makePeakFilter (rate, v[2], v[4], gain (v[3])),
                 Designs::makeHighShelf (rate, v[5], 0.707f, gain (v[6])) };
    }

    std::array<juce::Array<float>, 3> directDesigns (const Values& v, double rate)
    {
        const auto designs = directDesignObjects (v, rate);
        return { designs[0]->coefficients, designs[1]->coefficients, designs[2]->coefficients };
    }

    // Reads the coefficients currently in force in the three sections.
    std::array<juce::Array<float>, 3> designsIn (const EmphasisEqualiser& equaliser)
    {
        return { equaliser.lowShelf.state->coefficients, equaliser.bell.state->coefficients,
                 equaliser.highShelf.state->coefficients };
    }

    // Runs the equaliser over the buffer in place, in blocks of blockSize, with the given values
    // from the first block on.
    void runInBlocks (EmphasisEqualiser& equaliser, juce::AudioBuffer<float>& buffer, int blockSize, const Values& values)
    {
        // The same values go to every block. If they differ from the design in force, a glide
        // starts with the first block.
        signal_measure::processInBlocks (buffer, blockSize, [&] (juce::AudioBuffer<float>& block)
                                         { equaliser.process (juce::dsp::AudioBlock<float> (block), values); });
    }
}

TEST (EmphasisEqualiser, AGlideLandsExactlyOnTheNewValuesAfterTwentyMilliseconds)
{
    // A glide is 20 ms: 0.02 × 44100 = 882, 0.02 × 48000 = 960 and 0.02 × 96000 = 1920 samples.
    for (const auto& [rate, glideLength] : { std::pair { 44100.0, 882 }, std::pair { 48000.0, 960 }, std::pair { 96000.0, 1920 } })
    {
        for (const int blockSize : { 1, 7, 32, 100, 512, 2048 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, blocks of " << blockSize);

            EmphasisEqualiser equaliser;
            // The second argument selects lanes. Here it is false, so the filters run one by one.
            equaliser.prepare (stereoSpec (rate, blockSize), false, restingValues);
            EXPECT_EQ (equaliser.getGlideLength(), glideLength);

            // Preparing designs straight at the values.
            EXPECT_FALSE (equaliser.isGliding());
            EXPECT_EQ (designsIn (equaliser), directDesigns (restingValues, rate));

            // One noise block is reused for every call. Only the timing of the glide is checked,
            // not the output.
            auto noise = signal_measure::makeNoise (2, blockSize, 0.5f, 3);
            int processed = 0;

            // Runs two blocks past the glide's end. With blocks of 2048 the first call already
            // covers all 960 samples at 48 kHz, so the glide is over on return.
            while (processed < glideLength + 2 * blockSize)
            {
                equaliser.process (juce::dsp::AudioBlock<float> (noise), movedValues);
                processed += blockSize;

                if (processed < glideLength)
                {
                    ASSERT_TRUE (equaliser.isGliding()) << processed;

                    // Only the last step of 32 samples runs on the new values themselves.
                    if (processed <= glideLength - EmphasisEqualiser::glideStep)
                    {
                        ASSERT_NE (equaliser.getDesignValues(), movedValues) << processed;
                    }
                }
                else
                {
                    ASSERT_FALSE (equaliser.isGliding()) << processed;
                    ASSERT_EQ (equaliser.getDesignValues(), movedValues) << processed;
                    ASSERT_EQ (designsIn (equaliser), directDesigns (movedValues, rate)) << processed;
                }
            }
        }
    }
}

TEST (EmphasisEqualiser, FrequenciesAndQGlideByEqualRatiosGainsByEqualDecibels)
{
    // At 48 kHz a glide is 960 samples in 30 steps of 32; after k blocks of 32 samples the design
    // in force is the point the glide reaches at 32 k samples, a fraction p = k / 30 of the way.
    const Values from { 20.0f, -12.0f, 200.0f, -12.0f, 0.1f, 2000.0f, -12.0f };
    const Values to { 500.0f, 12.0f, 8000.0f, 12.0f, 10.0f, 20000.0f, 12.0f };

    EmphasisEqualiser equaliser;
    // A block size of 32 makes each process call exactly one step of the glide.
    equaliser.prepare (stereoSpec (48000.0, 32), false, from);
    juce::AudioBuffer<float> block (2, 32);
    block.clear();

    for (int k = 1; k <= 30; ++k)
    {
        equaliser.process (juce::dsp::AudioBlock<float> (block), to);
        const auto p = k / 30.0;
        const auto& reached = equaliser.getDesignValues();

        // Indices 0, 2, 4 and 5 (the three frequencies and the Q) move geometrically. The
        // tolerance scales with each target value.
        for (const int ratio : { 0, 2, 4, 5 }) // frequencies and Q: from x (to / from)^p
            EXPECT_NEAR (reached[(size_t) ratio], from[(size_t) ratio] * std::pow (to[(size_t) ratio] / from[(size_t) ratio], p),
                         2.0e-6 * to[(size_t) ratio]) << "value " << ratio << ", step " << k;

        // Indices 1, 3 and 6 (the gains) move linearly in decibels.
        for (const int gain : { 1, 3, 6 }) // gains: from + (to - from) p
            EXPECT_NEAR (reached[(size_t) gain], from[(size_t) gain] + (to[(size_t) gain] - from[(size_t) gain]) * p, 1.0e-5)
                << "value " << gain << ", step " << k;
    }

    // Half way the frequencies stand at the geometric mean of the ends: 100, 1265 and 6325 Hz.
    EmphasisEqualiser half;
    // A single block of 480 samples covers 15 of the 30 steps, so p = 0.5. Q from 0.1 to 10 meets
    // at 1, and a gain from −12 to 12 dB meets at 0.
    half.prepare (stereoSpec (48000.0, 480), false, from);
    juce::AudioBuffer<float> halfGlide (2, 480);
    halfGlide.clear();
    half.process (juce::dsp::AudioBlock<float> (halfGlide), to);
    EXPECT_NEAR (half.getDesignValues()[0], 100.0f, 1.0e-3f);
    EXPECT_NEAR (half.getDesignValues()[2], 1264.911f, 1.0e-2f);
    EXPECT_NEAR (half.getDesignValues()[4], 1.0f, 1.0e-5f);
    EXPECT_NEAR (half.getDesignValues()[5], 6324.555f, 5.0e-2f);
    EXPECT_NEAR (half.getDesignValues()[3], 0.0f, 1.0e-5f);
}

TEST (EmphasisEqualiser, AGlideDesignsOncePerStepWhateverTheBlockLength)
{
    // 960 samples at 48 kHz: 30 designs, each serving 32 samples, however the blocks cut them.
    for (const int blockSize : { 1, 5, 32, 33, 100, 512, 4096 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);

        EmphasisEqualiser equaliser;
        // Prepared in lanes here, so the count is checked on that path as well.
        equaliser.prepare (stereoSpec (48000.0, blockSize), true, restingValues);
        auto noise = signal_measure::makeNoise (2, 4800, 0.5f, 11);

        // The design made by prepare is counted before any block runs.
        const auto atPrepare = equaliser.getDesignCount();
        runInBlocks (equaliser, noise, blockSize, restingValues);
        EXPECT_EQ (equaliser.getDesignCount(), atPrepare) << "a block at rest designs nothing";

        // The glide of 960 samples ends within the 4800 samples, so exactly 30 designs are made
        // and the rest runs at rest.
        runInBlocks (equaliser, noise, blockSize, movedValues);
        EXPECT_EQ (equaliser.getDesignCount() - atPrepare, 30u);
        EXPECT_FALSE (equaliser.isGliding());
    }

    // Sample by sample: a design comes with the first sample of every step of 32.
    EmphasisEqualiser equaliser;
    equaliser.prepare (stereoSpec (48000.0, 1), false, restingValues);
    juce::AudioBuffer<float> sample (2, 1);

    for (int i = 0; i < 1000; ++i)
    {
        sample.clear();
        const auto before = equaliser.getDesignCount();
        equaliser.process (juce::dsp::AudioBlock<float> (sample), movedValues);
        // Designs come at samples 0, 32, …, 928, thirty in all. None come from 960 on.
        ASSERT_EQ (equaliser.getDesignCount() - before, (i < 960 && i % 32 == 0) ? 1u : 0u) << "sample " << i;
    }

    // Preparing again at the same rate with the same values keeps the designs; a new rate designs.
    const auto settled = equaliser.getDesignCount();
    equaliser.prepare (stereoSpec (48000.0, 64), false, movedValues);
    EXPECT_EQ (equaliser.getDesignCount(), settled);
    equaliser.prepare (stereoSpec (44100.0, 64), false, movedValues);
    // One unit of the count covers all three sections, so a new rate adds exactly one.
    EXPECT_EQ (equaliser.getDesignCount(), settled + 1);
    EXPECT_EQ (designsIn (equaliser), directDesigns (movedValues, 44100.0));
}

TEST (EmphasisEqualiser, WhileGlidingTheCoefficientsMoveEverySampleFromOneDesignPointToTheNext)
{
    // Sample by sample through a glide at 48 kHz: the coefficients move a little with every
    // sample, never outside the two designs of the step they are in, and at the end of every step
    // of 32 they are exactly the design of the point the glide has reached; after 960 samples
    // they are exactly the design of the new values.
    for (const bool inLanes : { false, true })
    {
        SCOPED_TRACE (inLanes ? "in lanes" : "filter by filter");

        EmphasisEqualiser equaliser;
        equaliser.prepare (stereoSpec (48000.0, 1), inLanes, restingValues);
        juce::AudioBuffer<float> sample (2, 1);
        // Both start at the resting designs, which are in force when the glide begins.
        auto previous = designsIn (equaliser);
        auto stepStart = previous;

        for (int n = 0; n < 1000; ++n)
        {
            SCOPED_TRACE (n);
            // A non-zero input on both channels is fed every sample.
            sample.setSample (0, 0, 0.3f);
            sample.setSample (1, 0, -0.2f);
            equaliser.process (juce::dsp::AudioBlock<float> (sample), movedValues);
            const auto now = designsIn (equaliser);

            if (n >= 960)
            {
                ASSERT_EQ (now, directDesigns (movedValues, 48000.0));
                continue;
            }

            // The design values are the point reached at the end of the current step, so stepEnd
            // is the design that step moves toward.
            const auto stepEnd = directDesigns (equaliser.getDesignValues(), 48000.0);
            // Every sample of a glide must change the coefficients.
            ASSERT_NE (now, previous);

            // Each section has five normalised coefficients. Each must lie between its values at
            // the start and the end of the step.
            for (size_t section = 0; section < 3; ++section)
                for (int k = 0; k < 5; ++k)
                {
                    const auto low = juce::jmin (stepStart[section][k], stepEnd[section][k]);
                    const auto high = juce::jmax (stepStart[section][k], stepEnd[section][k]);
                    ASSERT_GE (now[section][k], low) << section << ", " << k;
                    ASSERT_LE (now[section][k], high) << section << ", " << k;
                }

            // Samples 31, 63, …, 959 close a step, and there the coefficients equal the step's
            // target design exactly.
            if (n % 32 == 31)
            {
                ASSERT_EQ (now, stepEnd);
                // The next step starts from the design just reached.
                stepStart = now;
            }
            else
            {
                ASSERT_NE (now, stepEnd);
            }

            previous = now;
        }
    }
}

TEST (EmphasisEqualiser, AtRestItIsTheThreeFrameworkFiltersInSeries)
{
    const Values values { 250.0f, 4.5f, 2200.0f, -6.0f, 1.8f, 6500.0f, -3.5f };

    for (const bool inLanes : { false, true })
    {
        SCOPED_TRACE (inLanes ? "in lanes" : "filter by filter");

        const auto spec = stereoSpec (44100.0, 300);
        EmphasisEqualiser equaliser;
        equaliser.prepare (spec, inLanes, values);

        const auto designs = directDesignObjects (values, 44100.0);
        // Three stand-alone filters carrying the same factory designs serve as the reference in
        // series.
        std::array<EqFilter, 3> reference;

        for (size_t i = 0; i < 3; ++i)
        {
            reference[i].state = designs[i];
            reference[i].prepare (spec);
        }

        auto output = signal_measure::makeNoise (2, 9000, 0.8f, 21);
        auto expected = signal_measure::copyOf (output);
        // The fixed seed gives random block lengths that repeat from run to run.
        juce::Random blocks (4);

        for (int start = 0; start < output.getNumSamples();)
        {
            // Each block is 1 to 300 samples long, cut short at the end of the buffer.
            const auto n = juce::jmin (1 + blocks.nextInt (300), output.getNumSamples() - start);
            // These buffers refer into the channel data of output and expected without copying, so
            // processing writes back into the full buffers.
            juce::AudioBuffer<float> out (output.getArrayOfWritePointers(), 2, start, n);
            juce::AudioBuffer<float> ref (expected.getArrayOfWritePointers(), 2, start, n);

            equaliser.process (juce::dsp::AudioBlock<float> (out), values);

            juce::dsp::AudioBlock<float> refBlock (ref);
            // The reference runs low shelf, bell and high shelf, in that order, on the same block.
            for (auto& filter : reference)
                filter.process (juce::dsp::ProcessContextReplacing<float> (refBlock));

            start += n;
        }

        // At rest the equaliser must match the three filters sample for sample, in lanes and
        // filter by filter.
        EXPECT_TRUE (identicalSamples (output, expected));
    }
}

TEST (EmphasisEqualiser, ResetClearsEveryStateAndEndsAGlideOnItsValues)
{
    for (const bool inLanes : { false, true })
    {
        SCOPED_TRACE (inLanes ? "in lanes" : "filter by filter");

        const auto spec = stereoSpec (48000.0, 256);
        // fresh starts directly on the moved values and has heard nothing. After the reset it is
        // the model for equaliser.
        EmphasisEqualiser equaliser, fresh;
        equaliser.prepare (spec, inLanes, restingValues);
        fresh.prepare (spec, inLanes, movedValues);

        // Loud noise, and a glide a third of the way along.
        auto noise = signal_measure::makeNoise (2, 1024, 1.0f, 5);
        // Four blocks of loud noise at rest leave non-zero filter state behind.
        runInBlocks (equaliser, noise, 256, restingValues);
        // The first 320 samples are a third of the 960-sample glide at 48 kHz.
        juce::AudioBuffer<float> third (noise.getArrayOfWritePointers(), 2, 0, 320);
        equaliser.process (juce::dsp::AudioBlock<float> (third), movedValues);
        ASSERT_TRUE (equaliser.isGliding());

        equaliser.reset();
        EXPECT_FALSE (equaliser.isGliding());
        EXPECT_EQ (equaliser.getDesignValues(), movedValues);
        EXPECT_EQ (designsIn (equaliser), directDesigns (movedValues, 48000.0));

        // From here on it runs exactly as an equaliser that never heard anything.
        auto afterReset = signal_measure::makeNoise (2, 2048, 0.3f, 6);
        auto expected = signal_measure::copyOf (afterReset);
        runInBlocks (equaliser, afterReset, 256, movedValues);
        // Both get the same noise, so any state left over from before the reset would show as a
        // difference.
        runInBlocks (fresh, expected, 256, movedValues);
        EXPECT_TRUE (identicalSamples (afterReset, expected));
    }
}

TEST (EmphasisEqualiser, HoldRestsOnTheValuesAtOnce)
{
    EmphasisEqualiser equaliser;
    equaliser.prepare (stereoSpec (48000.0, 128), false, restingValues);

    // Holding the values already in force must make no design.
    const auto before = equaliser.getDesignCount();
    equaliser.hold (restingValues);
    EXPECT_EQ (equaliser.getDesignCount(), before) << "the values in force need no design";

    equaliser.hold (movedValues);
    EXPECT_FALSE (equaliser.isGliding());
    EXPECT_EQ (designsIn (equaliser), directDesigns (movedValues, 48000.0));

    // The next block, with the same values, runs at rest.
    auto noise = signal_measure::makeNoise (2, 128, 0.5f, 8);
    equaliser.process (juce::dsp::AudioBlock<float> (noise), movedValues);
    // The hold on movedValues made the one design. The block that followed made none.
    EXPECT_EQ (equaliser.getDesignCount(), before + 1);

    // A hold in the middle of a glide lands on the values held.
    equaliser.process (juce::dsp::AudioBlock<float> (noise), restingValues);
    ASSERT_TRUE (equaliser.isGliding());
    equaliser.hold (restingValues);
    EXPECT_FALSE (equaliser.isGliding());
    EXPECT_EQ (designsIn (equaliser), directDesigns (restingValues, 48000.0));

    // So does preparing again, even at the same rate with the same values.
    equaliser.process (juce::dsp::AudioBlock<float> (noise), movedValues);
    ASSERT_TRUE (equaliser.isGliding());
    // A prepare during a glide ends it on the values given, with no new glide.
    equaliser.prepare (stereoSpec (48000.0, 128), false, movedValues);
    EXPECT_FALSE (equaliser.isGliding());
    EXPECT_EQ (designsIn (equaliser), directDesigns (movedValues, 48000.0));
}

//==================================================================================================
// In lanes and filter by filter, gliding or not, the equaliser gives the same bits.

namespace
{
    // A fixture parameterised by lane_test. TOLVANE_INSTANTIATE_FOR_KERNEL_SETS runs its tests
    // once for each kernel set.
    class EmphasisEqualiserLanesTest : public lane_test::LaneKernelTest {};
}

TEST_P (EmphasisEqualiserLanesTest, GlidingInLanesMatchesTheFiltersBitForBit)
{
    const auto spec = stereoSpec (48000.0, 512);
    EmphasisEqualiser lanes, filters;
    // Same spec and values. One equaliser runs in lanes and the other filter by filter.
    lanes.prepare (spec, true, restingValues);
    filters.prepare (spec, false, restingValues);

    juce::Random random (17);
    Values values = restingValues;

    for (int block = 0; block < 400; ++block)
    {
        // Every few blocks one to three values jump somewhere in their ranges.
        if (random.nextInt (4) == 0)
        {
            // The range of each of the seven values, in Values order.
            const std::array<std::pair<float, float>, 7> ranges { { { 20.0f, 500.0f }, { -12.0f, 12.0f }, { 200.0f, 8000.0f },
                                                                   { -12.0f, 12.0f }, { 0.1f, 10.0f }, { 2000.0f, 20000.0f },
                                                                   { -12.0f, 12.0f } } };

            // Between one and three draws. The same index can be drawn twice.
            for (int m = 1 + random.nextInt (3); --m >= 0;)
            {
                const auto i = (size_t) random.nextInt (7);
                values[i] = ranges[i].first + (ranges[i].second - ranges[i].first) * random.nextFloat();
            }
        }

        // Every 23rd block is 700 samples, longer than the 512 given to prepare. All others are 1
        // to 300 samples.
        const auto n = block % 23 == 22 ? 700 : 1 + random.nextInt (300);
        // A new seed for each block, with b an exact copy, so both equalisers see the same input.
        auto a = signal_measure::makeNoise (2, n, 0.7f, 100 + block);
        auto b = signal_measure::copyOf (a);

        lanes.process (juce::dsp::AudioBlock<float> (a), values);
        filters.process (juce::dsp::AudioBlock<float> (b), values);

        ASSERT_TRUE (identicalSamples (a, b)) << "block " << block;
        // Both paths must also make their designs at the same moments.
        ASSERT_EQ (lanes.getDesignCount(), filters.getDesignCount());
    }
}

TOLVANE_INSTANTIATE_FOR_KERNEL_SETS (EmphasisEqualiserLanesTest);

TEST (EmphasisEqualiser, ValuesThatAreNotNumbersLeaveTheSectionsOnTheirLastGoodDesign)
{
    // One block of values that are not numbers, then the values of before: the sections never
    // take a design that is not finite, so the output stays finite and, once the values are back,
    // is exactly what an equaliser that never saw them gives. Run on the scalar sections and in
    // lanes, with each value in turn made NaN, and all seven at once.
    const Values settled { 120.0f, 4.0f, 900.0f, -6.0f, 2.0f, 7000.0f, 3.0f };
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr int blockSize = 64, numBlocks = 60;

    for (const bool inLanes : { false, true })
        for (int poisoned = -1; poisoned < EmphasisEqualiser::numValues; ++poisoned)
        {
            SCOPED_TRACE (testing::Message() << (inLanes ? "lanes" : "scalar") << ", value "
                                             << (poisoned < 0 ? juce::String ("all") : juce::String (poisoned)));
            auto broken = settled;

            for (int i = 0; i < EmphasisEqualiser::numValues; ++i)
                if (poisoned < 0 || poisoned == i)
                    broken[(size_t) i] = nan;

            EmphasisEqualiser reference, tested;
            // Both are prepared on the settled values. Only tested ever sees the broken values.
            reference.prepare (stereoSpec (48000.0, blockSize), inLanes, settled);
            tested.prepare (stereoSpec (48000.0, blockSize), inLanes, settled);
            const auto input = signal_measure::makeNoise (2, blockSize * numBlocks, 0.25f, 7);
            auto expected = signal_measure::copyOf (input), actual = signal_measure::copyOf (input);

            for (int b = 0; b < numBlocks; ++b)
            {
                // The 64-sample sub-block at this block's offset, processed in place. Block 10
                // carries the broken values.
                auto expectedBlock = juce::dsp::AudioBlock<float> (expected).getSubBlock ((size_t) (b * blockSize), blockSize);
                auto actualBlock = juce::dsp::AudioBlock<float> (actual).getSubBlock ((size_t) (b * blockSize), blockSize);
                reference.process (expectedBlock, settled);
                tested.process (actualBlock, b == 10 ? broken : settled);
            }

            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < actual.getNumSamples(); ++s)
                    ASSERT_TRUE (std::isfinite (actual.getSample (c, s))) << c << ", " << s;

            // Bit identity shows that the broken block changed neither the designs nor the filter
            // state.
            EXPECT_TRUE (identicalSamples (actual, expected));
        }
}
