#pragma once

// Helpers for tests that drive a real TolvaneAudioProcessor through its chain: parameter
// setting, block processing, signal generation, sine measurement and sample comparison.

#include "ProcessorSettings.h"
#include "SignalMeasure.h"
#include "TolvaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace chaintest
{
    using signal_measure::amplitudeOf;
    using signal_measure::gainToDb;
    using signal_measure::pi;

    // The framework's biquad designs in closed form (see SignalMeasure.h).
    using signal_measure::Biquad;
    using signal_measure::highPass;
    using signal_measure::highShelf;
    using signal_measure::lowPass;
    using signal_measure::lowShelf;
    using signal_measure::peak;

    // The band split's sum in closed form (see SignalMeasure.h).
    using signal_measure::bandSumResponse;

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

    // Parameter settings as identifiers and plain values, applied in their order.
    using Settings = std::vector<std::pair<std::string, float>>;

    inline void applySettings (TolvaneAudioProcessor& processor, const Settings& settings)
    {
        for (const auto& [id, value] : settings)
            setParameter (processor, id, value);
    }

    // Every stage up: four bands, lift and character at full, the exciter on at full amount.
    inline const Settings everythingUp { { "bandCount", 3.0f }, { "lift", 1.0f }, { "character", 1.0f },
                                         { "exciterEnabled", 1.0f }, { "exciterAmount", 1.0f } };

    using processor_settings::prepare;

    // One block through the processor, without MIDI.
    inline void process (TolvaneAudioProcessor& processor, juce::AudioBuffer<float>& block)
    {
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
    }

    // Passes when both buffers have the same shape and the same bits in every sample; otherwise
    // names the first sample that differs.
    inline ::testing::AssertionResult identicalSamples (const juce::AudioBuffer<float>& actual,
                                                        const juce::AudioBuffer<float>& expected)
    {
        if (signal_measure::bitIdentical (actual, expected))
            return ::testing::AssertionSuccess();

        if (actual.getNumChannels() != expected.getNumChannels() || actual.getNumSamples() != expected.getNumSamples())
            return ::testing::AssertionFailure() << actual.getNumChannels() << " x " << actual.getNumSamples()
                                                 << " samples instead of " << expected.getNumChannels() << " x "
                                                 << expected.getNumSamples();

        for (int c = 0; c < actual.getNumChannels(); ++c)
            for (int s = 0; s < actual.getNumSamples(); ++s)
                if (std::memcmp (actual.getReadPointer (c) + s, expected.getReadPointer (c) + s, sizeof (float)) != 0)
                    return ::testing::AssertionFailure() << "channel " << c << ", sample " << s << ": "
                                                         << actual.getSample (c, s) << " instead of "
                                                         << expected.getSample (c, s);

        return ::testing::AssertionFailure();
    }

    // Stages off (lift 0), so the chain is the equalisers, the band split, the ceiling and the mix.
    inline void switchStagesOff (TolvaneAudioProcessor& processor)
    {
        setParameter (processor, "lift", 0.0f);
    }

    // Runs a signal through the processor in blocks; generator (channel, sample index) gives
    // the input, beforeBlock (block index) runs before each block, and a block for which
    // hostBypassed (block index) is true goes through the host's bypass. Returns the whole
    // output, channels x totalSamples.
    inline juce::AudioBuffer<float> runSignal (TolvaneAudioProcessor& processor, int numChannels, int totalSamples,
                                               int blockSize, const std::function<float (int, int)>& generator,
                                               const std::function<void (int)>& beforeBlock = {},
                                               const std::function<bool (int)>& hostBypassed = {})
    {
        juce::AudioBuffer<float> output (numChannels, totalSamples);
        juce::AudioBuffer<float> block (numChannels, blockSize);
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

            if (hostBypassed && hostBypassed (blockIndex))
            {
                juce::MidiBuffer midi;
                processor.processBlockBypassed (block, midi);
            }
            else
            {
                process (processor, block);
            }

            for (int c = 0; c < numChannels; ++c)
                output.copyFrom (c, start, block, c, 0, n);
        }

        return output;
    }

    inline std::function<float (int, int)> sine (double amplitude, double frequency, double sampleRate)
    {
        return [=] (int, int index) { return (float) (amplitude * std::sin (2.0 * pi * frequency * index / sampleRate)); };
    }

    inline double dbToGain (double db) { return std::pow (10.0, db / 20.0); }

    // Soft ceiling of the output stage for one sample, in double precision.
    inline double ceilingOf (double x, double ceilingDb)
    {
        const auto c = dbToGain (ceilingDb);
        return std::tanh (x / c) * c;
    }
}
