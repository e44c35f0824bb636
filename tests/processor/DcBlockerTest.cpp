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
