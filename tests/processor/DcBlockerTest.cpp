#include "ChainTestSupport.h"
#include "DcBlocker.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

using namespace signal_measure;

namespace
{
    // Gain in dB of a sine through a freshly prepared blocker, measured after it has settled.
    double measuredGainDb (double sampleRate, double frequency)
    {
        DcBlocker blocker;
        blocker.prepare (sampleRate, 1);

        const int length = (int) (sampleRate * 3.0);
        const int window = (int) (sampleRate * 0.8); // a whole number of periods of every tested frequency
        auto signal = makeSine (1, length, frequency, 0.5, sampleRate);
        blocker.process (juce::dsp::AudioBlock<float> (signal));

        return gainToDb (amplitudeOf (signal, 0, length - window, window, frequency, sampleRate) / 0.5);
    }
}

TEST (DcBlocker, RemovesDcAndLeavesTheAudioBandWithinATenthOfADecibel)
{
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (sampleRate);

        // A constant offset decays to nothing: the zero sits exactly at DC.
        DcBlocker blocker;
        blocker.prepare (sampleRate, 2);
        juce::AudioBuffer<float> offset (2, (int) sampleRate * 2);

        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < offset.getNumSamples(); ++s)
                offset.setSample (c, s, 0.3f);

        blocker.process (juce::dsp::AudioBlock<float> (offset));
        EXPECT_LT (std::abs (offset.getSample (0, offset.getNumSamples() - 1)), 1.0e-9f);
        EXPECT_LT (std::abs (offset.getSample (1, offset.getNumSamples() - 1)), 1.0e-9f);

        // -3 dB near the corner, and nothing measurable from 20 Hz up.
        EXPECT_NEAR (measuredGainDb (sampleRate, DcBlocker::cornerHz), -3.0, 0.1);

        for (const double frequency : { 20.0, 50.0, 1000.0, 10000.0 })
            EXPECT_NEAR (measuredGainDb (sampleRate, frequency), 0.0, 0.1) << frequency;
    }
}

TEST (DcBlocker, ResetClearsItsState)
{
    const auto input = makeNoise (2, 256, 0.5f, 3);

    DcBlocker fresh, used;
    fresh.prepare (48000.0, 2);
    used.prepare (48000.0, 2);

    auto other = makeNoise (2, 256, 0.9f, 4);
    used.process (juce::dsp::AudioBlock<float> (other));
    used.reset();

    auto a = copyOf (input), b = copyOf (input);
    fresh.process (juce::dsp::AudioBlock<float> (a));
    used.process (juce::dsp::AudioBlock<float> (b));
    EXPECT_TRUE (bitIdentical (a, b));
    EXPECT_FALSE (bitIdentical (a, input));
}

TEST (DcBlocker, NoCurveLeavesItsDcInTheOutput)
{
    // A 1 kHz sine through the default chain with each curve. The asymmetric curves make DC in
    // every band, which the band's blocker removes. What the output ceiling then makes of the
    // bands' uneven halves stays: a high-pass after the ceiling would let low, square-ish material
    // past the ceiling (see BlockDriver.SaturatedBassStaysUnderTheCeiling). Where the ceiling is
    // nearly linear (-30 dBFS) nothing reaches the output; at -6 dBFS the ceiling's share stays
    // far below the -23.6 dBFS that Tube left without the blockers. DC is measured over whole
    // periods, once the blockers have settled.
    const char* const names[] { "Tube", "Tape", "Transistor", "Germanium", "Diode", "Wavefold" };
    constexpr double fs = 48000.0;
    constexpr int total = 96000, window = 48000;

    struct Level { double amplitude, dcLimitDb; };
    const Level levels[] { { 0.0316228, -90.0 }, { 0.501187, -45.0 } };

    for (const auto& level : levels)
    {
        for (int mode = 0; mode < 6; ++mode)
        {
            SCOPED_TRACE (testing::Message() << names[mode] << ", amplitude " << level.amplitude);

            TolvaneAudioProcessor processor;
            chaintest::setParameter (processor, "satModeLow", 0.2f * (float) mode);
            chaintest::prepare (processor, fs, 480);

            const auto output = chaintest::runSignal (processor, 2, total, 480, chaintest::sine (level.amplitude, 1000.0, fs));

            for (int channel = 0; channel < 2; ++channel)
            {
                double sum = 0.0;

                for (int s = total - window; s < total; ++s)
                    sum += output.getSample (channel, s);

                EXPECT_LT (gainToDb (std::abs (sum / window) + 1.0e-30), level.dcLimitDb);

                // The sine itself comes through (the wavefolder moves much of it into harmonics).
                EXPECT_GT (amplitudeOf (output, channel, total - window, window, 1000.0, fs), 0.04 * level.amplitude);
            }
        }
    }
}
