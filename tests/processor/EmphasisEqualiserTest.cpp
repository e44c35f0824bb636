#include "ChainTestSupport.h"

using namespace chaintest;

namespace
{
    using EqFilter = TolvaneAudioProcessor::EqFilter;
    using Designs = juce::dsp::IIR::Coefficients<float>;

    // A design no equaliser setting produces: a plain gain of 0.5.
    const std::array<float, 6> sentinel { 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };

    std::array<EqFilter*, 6> eqFilters (TolvaneAudioProcessor& p)
    {
        return { &p.preEqLowShelf, &p.preEqBell, &p.preEqHighShelf, &p.postEqLowShelf, &p.postEqBell, &p.postEqHighShelf };
    }

    // The framework's pointer designs for one equaliser from the live parameter values.
    std::array<juce::Array<float>, 3> expectedDesigns (TolvaneAudioProcessor& p, const juce::String& prefix, double fs)
    {
        const auto v = [&] (const char* name) { return plainValue (p, prefix + name); };
        const auto gain = [] (float db) { return juce::Decibels::decibelsToGain (db); };

        return { Designs::makeLowShelf (fs, v ("LowShelfFreq"), 0.707f, gain (v ("LowShelfGain")))->coefficients,
                 Designs::makePeakFilter (fs, v ("BellFreq"), v ("BellQ"), gain (v ("BellGain")))->coefficients,
                 Designs::makeHighShelf (fs, v ("HighShelfFreq"), 0.707f, gain (v ("HighShelfGain")))->coefficients };
    }

    // One block of silence through the processor.
    void processOneBlock (TolvaneAudioProcessor& processor, int blockSize)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        block.clear();
        process (processor, block);
    }

    // Which of the six filters still carry the sentinel.
    std::array<bool, 6> untouched (TolvaneAudioProcessor& processor)
    {
        std::array<bool, 6> result {};
        const auto filters = eqFilters (processor);
        const Designs sentinelDesign (sentinel);

        for (size_t i = 0; i < filters.size(); ++i)
            result[i] = filters[i]->state->coefficients == sentinelDesign.coefficients;

        return result;
    }

    void plantSentinels (TolvaneAudioProcessor& processor)
    {
        for (auto* filter : eqFilters (processor))
            *filter->state = sentinel;
    }
}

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

    EXPECT_EQ (processor.preEqCache[3], 4.5f);
    EXPECT_EQ (processor.preEqCache[7], 48000.0f);
}

TEST (EmphasisEqualiser, RedesignsOnlyWhenAValueOrTheSampleRateChanges)
{
    struct Case
    {
        const char* what;
        std::function<void (TolvaneAudioProcessor&)> change;
        std::array<bool, 6> expectUntouched; // pre low, bell, high, post low, bell, high
    };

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
        prepare (processor, 48000.0, 256);
        processOneBlock (processor, 256);

        plantSentinels (processor);
        c.change (processor);
        EXPECT_EQ (untouched (processor), c.expectUntouched);

        // Whatever was redesigned now carries the framework's design for the new values.
        const auto rate = processor.sampleRate.load();
        const auto pre = expectedDesigns (processor, "preEq", rate);
        const auto post = expectedDesigns (processor, "postEq", rate);
        const auto filters = eqFilters (processor);

        for (size_t i = 0; i < 3; ++i)
        {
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

    for (const auto* prefix : { "preEq", "postEq" })
    {
        setParameter (processor, juce::String (prefix) + "LowShelfFreq", 437.0f);
        setParameter (processor, juce::String (prefix) + "BellFreq", 2345.0f);
        setParameter (processor, juce::String (prefix) + "BellQ", 9.0f);
        setParameter (processor, juce::String (prefix) + "HighShelfFreq", 3100.0f);
    }

    prepare (processor, 44100.0, 512);

    juce::Random random (7);
    std::vector<float> input (2 * 8192);

    for (auto& x : input)
        x = random.nextFloat() - 0.5f;

    const auto output = runSignal (processor, 2, 8192, 512, [&] (int c, int s) { return input[(size_t) (c * 8192 + s)]; });
    const auto ceilingDb = plainValue (processor, "outputCeiling");
    const int latency = processor.getLatencySamples();

    // The output is the input through the ceiling, as late as the reported latency.
    for (int c = 0; c < 2; ++c)
        for (int s = latency; s < 8192; s += 7)
            ASSERT_NEAR (output.getSample (c, s), ceilingOf (input[(size_t) (c * 8192 + s - latency)], ceilingDb), 2.0e-6) << c << " " << s;
}

TEST (EmphasisEqualiser, MeasuredResponseFollowsTheBiquadFormulas)
{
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

    const Case cases[] = {
        { "pre bell +6 dB at 1 kHz, Q 2", { { "preEqBellGain", 6.0f }, { "preEqBellQ", 2.0f } } },
        { "pre low shelf +9 dB at 200 Hz", { { "preEqLowShelfGain", 9.0f }, { "preEqLowShelfFreq", 200.0f } } },
        { "post bell -12 dB at 3 kHz, Q 0.5 and post high shelf -6 dB at 4 kHz",
          { { "postEqBellGain", -12.0f }, { "postEqBellFreq", 3000.0f }, { "postEqBellQ", 0.5f },
            { "postEqHighShelfGain", -6.0f }, { "postEqHighShelfFreq", 4000.0f } } },
    };

    constexpr double fs = 48000.0;
    constexpr double amplitude = 0.004; // at most 0.011 after the boosts: the ceiling stays linear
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
            const auto output = runSignal (processor, 2, total, blockSize, sine (amplitude, frequency, fs));

            std::complex<double> expected = 1.0;

            for (const auto* prefix : { "preEq", "postEq" })
            {
                const auto v = [&] (const char* name) { return (double) plainValue (processor, juce::String (prefix) + name); };
                expected *= lowShelf (fs, v ("LowShelfFreq"), 0.707f, dbToGain (v ("LowShelfGain"))).response (frequency, fs)
                          * peak (fs, v ("BellFreq"), v ("BellQ"), dbToGain (v ("BellGain"))).response (frequency, fs)
                          * highShelf (fs, v ("HighShelfFreq"), 0.707f, dbToGain (v ("HighShelfGain"))).response (frequency, fs);
            }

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

        const auto total = (int) c.rate * 3;
        const auto output = runSignal (processor, 2, total, 512, sine (0.1, 440.0, c.rate));

        // The last half second still carries the 440 Hz tone at about its level.
        const auto window = (int) c.rate / 2;
        EXPECT_NEAR (amplitudeOf (output, 0, total - window, window, 440.0, c.rate), 0.1, 0.02);

        const auto designed = c.limited ? (float) (c.rate * 0.49) : c.frequency;
        const auto isBell = juce::String (c.frequencyId).contains ("Bell");
        const auto* filter = isBell ? &processor.postEqBell
                                    : (juce::String (c.frequencyId).startsWith ("pre") ? &processor.preEqHighShelf
                                                                                         : &processor.postEqHighShelf);
        const auto gain = juce::Decibels::decibelsToGain (plainValue (processor, c.gainId));
        const auto expected = isBell ? Designs::makePeakFilter (c.rate, designed, plainValue (processor, "postEqBellQ"), gain)
                                     : Designs::makeHighShelf (c.rate, designed, 0.707f, gain);

        EXPECT_EQ (filter->state->coefficients, expected->coefficients);
        EXPECT_EQ (plainValue (processor, c.frequencyId), c.frequency); // the cache and parameter keep the value
    }
}
