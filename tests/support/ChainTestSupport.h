#pragma once

// Helpers for tests that drive a real TolvaneAudioProcessor through its chain: parameter
// setting, signal generation, sine measurement and the closed-form biquad responses of the
// framework's filter designs (evaluated in double precision, independently of the filters).

#include "ProcessorSettings.h"
#include "SignalMeasure.h"
#include "TolvaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>

namespace chaintest
{
    using signal_measure::amplitudeOf;
    using signal_measure::gainToDb;

    constexpr double pi = juce::MathConstants<double>::pi;

    // Moves a parameter to a plain value through the host-notifying path.
    inline void setParameter (TolvaneAudioProcessor& processor, const juce::String& id, float plainValue)
    {
        ASSERT_NE (processor.valueTreeState.getParameter (id), nullptr) << id;
        processor_settings::setPlain (processor, id, plainValue);
    }

    inline float plainValue (TolvaneAudioProcessor& processor, const juce::String& id)
    {
        return processor.valueTreeState.getRawParameterValue (id)->load();
    }

    // A processor prepared for stereo at the given rate and block size.
    inline void prepare (TolvaneAudioProcessor& processor, double sampleRate, int blockSize)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    // Stages off (lift 0), so the chain is the equalisers, the band split, the ceiling and the mix.
    inline void switchStagesOff (TolvaneAudioProcessor& processor)
    {
        setParameter (processor, "lift", 0.0f);
    }

    // Runs a signal through the processor in blocks; generator (channel, sample index) gives
    // the input. Returns the whole output, channels x totalSamples.
    inline juce::AudioBuffer<float> runSignal (TolvaneAudioProcessor& processor, int numChannels, int totalSamples,
                                               int blockSize, const std::function<float (int, int)>& generator,
                                               const std::function<void (int)>& beforeBlock = {})
    {
        juce::AudioBuffer<float> output (numChannels, totalSamples);
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer midi;
        int blockIndex = 0;

        for (int start = 0; start < totalSamples; start += blockSize, ++blockIndex)
        {
            const int n = juce::jmin (blockSize, totalSamples - start);
            block.setSize (numChannels, n, false, false, true);

            for (int c = 0; c < numChannels; ++c)
                for (int s = 0; s < n; ++s)
                    block.setSample (c, s, generator (c, start + s));

            if (beforeBlock)
                beforeBlock (blockIndex);

            processor.processBlock (block, midi);

            for (int c = 0; c < numChannels; ++c)
                output.copyFrom (c, start, block, c, 0, n);
        }

        return output;
    }

    inline std::function<float (int, int)> sine (double amplitude, double frequency, double sampleRate)
    {
        return [=] (int, int index) { return (float) (amplitude * std::sin (2.0 * pi * frequency * index / sampleRate)); };
    }

    //==============================================================================================
    // Biquads as b0, b1, b2, a0, a1, a2, with the framework's design formulas in double precision.
    struct Biquad
    {
        double b[3], a[3];

        std::complex<double> response (double frequency, double sampleRate) const
        {
            return signal_measure::biquadResponse (b, a, frequency, sampleRate);
        }
    };

    inline Biquad lowPass (double fs, double f, double q)
    {
        const auto n = 1.0 / std::tan (pi * f / fs), n2 = n * n, c1 = 1.0 / (1.0 + n / q + n2);
        return { { c1, 2.0 * c1, c1 }, { 1.0, 2.0 * c1 * (1.0 - n2), c1 * (1.0 - n / q + n2) } };
    }

    inline Biquad highPass (double fs, double f, double q)
    {
        const auto n = std::tan (pi * f / fs), n2 = n * n, c1 = 1.0 / (1.0 + n / q + n2);
        return { { c1, -2.0 * c1, c1 }, { 1.0, 2.0 * c1 * (n2 - 1.0), c1 * (1.0 - n / q + n2) } };
    }

    inline Biquad lowShelf (double fs, double f, double q, double gain)
    {
        const auto A = std::sqrt (gain), w = 2.0 * pi * f / fs, cw = std::cos (w), beta = std::sin (w) * std::sqrt (A) / q;
        return { { A * ((A + 1) - (A - 1) * cw + beta), 2 * A * ((A - 1) - (A + 1) * cw), A * ((A + 1) - (A - 1) * cw - beta) },
                 { (A + 1) + (A - 1) * cw + beta, -2 * ((A - 1) + (A + 1) * cw), (A + 1) + (A - 1) * cw - beta } };
    }

    inline Biquad highShelf (double fs, double f, double q, double gain)
    {
        const auto A = std::sqrt (gain), w = 2.0 * pi * f / fs, cw = std::cos (w), beta = std::sin (w) * std::sqrt (A) / q;
        return { { A * ((A + 1) + (A - 1) * cw + beta), -2 * A * ((A - 1) + (A + 1) * cw), A * ((A + 1) + (A - 1) * cw - beta) },
                 { (A + 1) - (A - 1) * cw + beta, 2 * ((A - 1) - (A + 1) * cw), (A + 1) - (A - 1) * cw - beta } };
    }

    inline Biquad peak (double fs, double f, double q, double gain)
    {
        const auto A = std::sqrt (gain), w = 2.0 * pi * f / fs, alpha = std::sin (w) / (2.0 * q), c2 = -2.0 * std::cos (w);
        return { { 1 + alpha * A, c2, 1 - alpha * A }, { 1 + alpha / A, c2, 1 - alpha / A } };
    }

    inline double dbToGain (double db) { return std::pow (10.0, db / 20.0); }

    // Soft ceiling of the output stage for one sample, in double precision.
    inline double ceilingOf (double x, double ceilingDb)
    {
        const auto c = dbToGain (ceilingDb);
        return std::tanh (x / c) * c;
    }
}
