// Every band count at every common sample rate, down to 8 kHz where the upper split points of the
// band split lie near or above half the rate: the output must be finite and at the level the
// chain gives the signal. With the stages off the band split sums to an all-pass, so a sine comes
// out at its own level (the ceiling takes 0.03 dB off a sine of 0.1); with every stage on, four
// bands must give about what one band gives.

#include "ChainTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace chaintest;

namespace
{
    constexpr double sineHz = 300.0;
    constexpr double amplitude = 0.1;

    const double rates[] { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

    struct Level
    {
        bool finite;
        double db; // the sine's level in the last second, relative to the input's
    };

    struct SineRun
    {
        double rate;
        int numBands;
        bool stagesOn = false;
        float mix = 1.0f;
        int switchToBands = 0; // when above 0, the band count after the first second
    };

    // Three seconds of the sine; the level is read over the last second (300 whole periods at
    // every rate).
    Level runSine (const SineRun& run)
    {
        TolvaneAudioProcessor processor;

        if (run.stagesOn)
            processor_settings::setWorstCase (processor);
        else
            switchStagesOff (processor);

        setParameter (processor, "bandCount", (float) (run.numBands - 1));
        setParameter (processor, "mix", run.mix);

        constexpr int blockSize = 256;
        prepare (processor, run.rate, blockSize);

        const auto second = (int) run.rate;
        const auto output = runSignal (processor, 2, 3 * second, blockSize, sine (amplitude, sineHz, run.rate), [&] (int blockIndex)
        {
            if (run.switchToBands > 0 && blockIndex == second / blockSize)
                setParameter (processor, "bandCount", (float) (run.switchToBands - 1));
        });

        bool finite = true;

        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < output.getNumSamples(); ++s)
                finite = finite && std::isfinite (output.getSample (c, s));

        const auto level = amplitudeOf (output, 0, 2 * second, second, sineHz, run.rate);
        return { finite, gainToDb (juce::jmax (1.0e-15, level / amplitude)) };
    }

    // The level of the sine through the band split with the stages off, in closed form: one or two
    // Linkwitz-Riley bands sum to an all-pass (two within 0.003 dB, with the sections' float Q);
    // three add the dip of the band sum at 250 and 1500 Hz.
    // The fourth band's split point (6 kHz, or lower at low rates) changes the sum at 300 Hz by
    // less than 0.02 dB, wherever it lies, so four bands are taken as three. The output ceiling
    // takes 0.03 dB off a sine of 0.1.
    double expectedLevelDb (int numBands, double rate)
    {
        const auto ceilingGain = ceilingOf (amplitude, -0.3) / amplitude;
        return gainToDb (std::abs (bandSumResponse (juce::jmin (numBands, 3), sineHz, rate)) * ceilingGain);
    }
}

TEST (LowSampleRates, EveryBandCountAtEveryRateGivesFiniteOutputAtTheSinesLevel)
{
    for (const auto rate : rates)
    {
        for (int numBands = 1; numBands <= 4; ++numBands)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, " << numBands << " bands");

            const auto off = runSine ({ rate, numBands });
            std::printf ("  %6.0f Hz %d bands, stages off: %+.2f dB\n", rate, numBands, off.db);

            EXPECT_TRUE (off.finite);
            EXPECT_NEAR (off.db, expectedLevelDb (numBands, rate), 0.05);
        }
    }
}

TEST (LowSampleRates, WithEveryStageOnFourBandsGiveWhatOneBandGives)
{
    for (const auto rate : rates)
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz");

        const auto one = runSine ({ rate, 1, true });
        const auto four = runSine ({ rate, 4, true });
        std::printf ("  %6.0f Hz, every stage on: 1 band %+.2f dB, 4 bands %+.2f dB\n", rate, one.db, four.db);

        EXPECT_TRUE (one.finite);
        EXPECT_TRUE (four.finite);
        EXPECT_NEAR (four.db, one.db, 1.0);
    }
}

TEST (LowSampleRates, FourBandsSwitchedToThreeAtTheLowestRatesComeOutAtTheSinesLevel)
{
    for (const auto rate : { 8000.0, 11025.0 })
    {
        for (const auto mix : { 1.0f, 0.5f })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, mix " << mix);

            const auto switched = runSine ({ rate, 4, false, mix, 3 });
            std::printf ("  %6.0f Hz, mix %.1f, 4 bands switched to 3: %+.2f dB\n", rate, mix, switched.db);

            // At mix 0.5 half the level comes from the dry side, which is flat in magnitude and has
            // the band split's phase: a silent side would leave -6 dB.
            EXPECT_TRUE (switched.finite);
            EXPECT_NEAR (switched.db, expectedLevelDb (3, rate), mix < 1.0f ? 0.3 : 0.05);
        }
    }
}
