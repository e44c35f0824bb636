#include "ChainTestSupport.h"

#include <complex>

using namespace chaintest;

namespace
{
    constexpr double fs = 48000.0;
    // Measures the gain of the whole chain with stages off for a small sine (the ceiling is
    // linear to within 0.0003 dB at this level).
    double measureChainGainDb (int bandCountValue, double frequency)
    {
        constexpr double amplitude = 0.01;
        constexpr int blockSize = 480;
        constexpr int total = 48000;
        constexpr int window = 4800; // a whole number of periods for every multiple of 10 Hz

        TolvaneAudioProcessor processor;
        switchStagesOff (processor);
        setParameter (processor, "bandCount", (float) bandCountValue);
        prepare (processor, fs, blockSize);

        const auto output = runSignal (processor, 2, total, blockSize, sine (amplitude, frequency, fs));

        double sum = 0.0;

        for (int channel = 0; channel < 2; ++channel)
            sum += amplitudeOf (output, channel, total - window, window, frequency, fs);

        return gainToDb (sum / 2.0 / amplitude);
    }
}

TEST (BandSplit, TwoBandsSumFlat)
{
    for (const double frequency : { 50.0, 200.0, 250.0, 300.0, 1000.0, 5000.0, 15000.0 })
    {
        SCOPED_TRACE (frequency);
        EXPECT_NEAR (measureChainGainDb (1, frequency), 0.0, 0.01);
    }
}

TEST (BandSplit, ThreeAndFourBandSumsFollowTheCrossoverResponse)
{
    struct Case
    {
        int bandCountValue; // plain bandCount: bands minus one
        double frequency;
    };

    const Case cases[] = {
        { 0, 250.0 }, { 0, 3000.0 },
        { 2, 100.0 }, { 2, 250.0 }, { 2, 700.0 }, { 2, 1500.0 }, { 2, 6000.0 },
        { 3, 250.0 }, { 3, 1000.0 }, { 3, 1500.0 }, { 3, 3000.0 }, { 3, 6000.0 }, { 3, 12000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.bandCountValue + 1 << " bands at " << c.frequency << " Hz");

        const auto expectedDb = gainToDb (std::abs (bandSumResponse (c.bandCountValue + 1, c.frequency, fs)));
        EXPECT_NEAR (measureChainGainDb (c.bandCountValue, c.frequency), expectedDb, 0.01);
    }

    // Without all-pass compensation the sums are not flat: the closed form itself shows the dips.
    EXPECT_NEAR (gainToDb (std::abs (bandSumResponse (3, 250.0, fs))), -0.26, 0.05);
    EXPECT_NEAR (gainToDb (std::abs (bandSumResponse (3, 1500.0, fs))), -0.26, 0.05);
    EXPECT_LT (gainToDb (std::abs (bandSumResponse (4, 1500.0, fs))), -1.0);
}

TEST (BandSplit, SectionsFollowTheLayoutOfEachBandCount)
{
    using Designs = juce::dsp::IIR::Coefficients<float>;
    const auto unityLow = Designs::makeLowShelf (fs, 1000.0f, 0.707f, 1.0f)->coefficients;
    const auto unityHigh = Designs::makeHighShelf (fs, 1000.0f, 0.707f, 1.0f)->coefficients;
    const auto lp = [] (float f) { return Designs::makeLowPass (fs, f, 0.707f)->coefficients; };
    const auto hp = [] (float f) { return Designs::makeHighPass (fs, f, 0.707f)->coefficients; };

    struct Expected
    {
        juce::Array<float> highPass, lowPass;
    };

    const std::vector<std::vector<Expected>> layouts {
        { { unityHigh, unityLow } },
        { { unityHigh, lp (250) }, { hp (250), unityLow } },
        { { unityHigh, lp (250) }, { hp (250), lp (1500) }, { hp (1500), unityLow } },
        { { unityHigh, lp (250) }, { hp (250), lp (1500) }, { hp (1500), lp (6000) }, { hp (6000), unityLow } },
    };

    TolvaneAudioProcessor processor;
    prepare (processor, fs, 256);
    juce::AudioBuffer<float> block (2, 256);

    // Up through the band counts and back down, so every layout is also reached from above. Each
    // change crossfades the old split into the new one over a few blocks; a change asked for
    // meanwhile would wait for that.
    for (const int index : { 0, 1, 2, 3, 2, 1, 0 })
    {
        setParameter (processor, "bandCount", (float) index);

        for (int i = 0; i < 3; ++i)
        {
            block.clear();
            process (processor, block);
        }

        ASSERT_EQ (processor.bandCountIndex.load(), index);

        for (size_t b = 0; b < layouts[(size_t) index].size(); ++b)
        {
            SCOPED_TRACE (testing::Message() << "band " << b << " of " << index + 1);
            const auto& band = processor.bands[b];

            for (const auto* section : { &band.highPass.stage1, &band.highPass.stage2 })
                EXPECT_EQ (section->state->coefficients, layouts[(size_t) index][b].highPass);

            for (const auto* section : { &band.lowPass.stage1, &band.lowPass.stage2 })
                EXPECT_EQ (section->state->coefficients, layouts[(size_t) index][b].lowPass);
        }
    }
}

TEST (BandSplit, BandCountChangesKeepTheFilterStates)
{
    // A 100 Hz sine lives almost entirely in band 0, whose low-pass keeps its design through
    // 4 -> 2 -> 4 bands. Had its sections been reset, the output would drop by about the
    // signal's own size; with the states carried on it follows an uninterrupted 4-band run,
    // apart from the small transients of band 1's redesigned low-pass (its input is 32 dB down).
    constexpr double amplitude = 0.01;
    constexpr int blockSize = 480;
    constexpr int total = 24000;

    TolvaneAudioProcessor steady, switched;

    for (auto* processor : { &steady, &switched })
    {
        switchStagesOff (*processor);
        setParameter (*processor, "bandCount", 3.0f);
        prepare (*processor, fs, blockSize);
    }

    const auto reference = runSignal (steady, 2, total, blockSize, sine (amplitude, 100.0, fs));
    const auto output = runSignal (switched, 2, total, blockSize, sine (amplitude, 100.0, fs), [&] (int blockIndex)
    {
        if (blockIndex == 20) setParameter (switched, "bandCount", 1.0f);
        if (blockIndex == 22) setParameter (switched, "bandCount", 3.0f);
    });

    EXPECT_LT (signal_measure::largestDifference (output, reference), 0.15f * (float) amplitude);
    EXPECT_EQ (switched.bandCountIndex.load(), 3);
}

TEST (BandSplit, ABandGainMovesInAStraightLineOverTwentyMillisecondsWhateverTheBlocks)
{
    // One band, the stages off, a small noise (the ceiling is linear to within a few parts in ten
    // million at this level): the output is the band times its gain, so dividing the output of a
    // processor whose gain moves from -6 to +6 dB by that of one held at -6 dB gives the gain's
    // path. Sample k after the block that brings the new gain carries a factor 0.5 + 1.5 k / 960
    // (20 ms at 48 kHz), 2 from sample 960 on, whatever the host's blocks.
    for (const int blockSize : { 8, 64, 512, 2048 })
    {
        SCOPED_TRACE (blockSize);
        TolvaneAudioProcessor held, moved;

        for (auto* p : { &held, &moved })
        {
            switchStagesOff (*p);
            setParameter (*p, "bandGainLow", -6.0f);
            prepare (*p, fs, blockSize);
        }

        const auto moveStart = 2 * 2048;
        const auto total = moveStart + 4096;
        const auto noise = signal_measure::makeNoise (2, total, 1.0e-3f, 61);
        const auto input = [&] (int channel, int s) { return noise.getSample (channel, s); };

        const auto reference = runSignal (held, 2, total, blockSize, input);
        const auto output = runSignal (moved, 2, total, blockSize, input, [&] (int blockIndex)
        {
            if (blockIndex * blockSize == moveStart)
                setParameter (moved, "bandGainLow", 6.0f);
        });

        const auto from = juce::Decibels::decibelsToGain (-6.0f), to = juce::Decibels::decibelsToGain (6.0f);
        int compared = 0;

        for (int s = moveStart - 100; s < total; ++s)
        {
            const auto r = reference.getSample (0, s);

            if (std::abs (r) < 1.0e-4f)
                continue;

            const auto k = s - moveStart + 1; // samples into the move
            const auto expected = k <= 0 ? from : (k >= 960 ? to : from + (to - from) * (float) k / 960.0f);
            ASSERT_NEAR (output.getSample (0, s) / r * from, expected, 2.0e-4f) << "sample " << k << " of the move";
            ++compared;
        }

        EXPECT_GT (compared, 2000);
    }
}
