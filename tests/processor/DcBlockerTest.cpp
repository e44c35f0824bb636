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

#include "ChainTestSupport.h"

TEST (DcBlocker, NoCurveLeavesDcInTheOutput)
{
    // A -6 dBFS 1 kHz sine through the default chain with each curve: the asymmetric curves make
    // DC in every band, and the output ceiling makes more from the bands' uneven halves; none may
    // reach the output (measured over whole periods, once the blockers have settled).
    const char* const names[] { "Tube", "Tape", "Transistor", "Germanium", "Diode", "Wavefold" };
    constexpr double fs = 48000.0;
    constexpr int total = 96000, window = 48000;

    for (int mode = 0; mode < 6; ++mode)
    {
        SCOPED_TRACE (names[mode]);

        TolvaneAudioProcessor processor;
        chaintest::setParameter (processor, "satModeLow", 0.2f * (float) mode);
        chaintest::prepare (processor, fs, 480);

        const auto output = chaintest::runSignal (processor, 2, total, 480, chaintest::sine (0.501187, 1000.0, fs));

        for (int channel = 0; channel < 2; ++channel)
        {
            double sum = 0.0;

            for (int s = total - window; s < total; ++s)
                sum += output.getSample (channel, s);

            EXPECT_LT (gainToDb (std::abs (sum / window) + 1.0e-30), -90.0);

            // The sine itself comes through (the wavefolder moves much of it into harmonics).
            EXPECT_GT (amplitudeOf (output, channel, total - window, window, 1000.0, fs), 0.02);
        }
    }
}
