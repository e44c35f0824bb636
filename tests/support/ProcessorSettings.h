#pragma once

// Preparation and parameter settings shared by the tests, the thread-safety test and the
// benchmarks (no test framework needed).

#include "TolvaneAudioProcessor.h"

namespace processor_settings
{
    // Prepares the processor for stereo at the given rate and block size, as a host does: the
    // rate and block size are announced first, then prepareToPlay runs.
    inline void prepare (TolvaneAudioProcessor& processor, double sampleRate, int blockSize)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    // Moves a parameter to a plain value through the host-notifying path, as a host or the
    // editor does; the parameter snaps it to its step.
    inline void setPlain (TolvaneAudioProcessor& processor, const juce::String& id, float plainValue)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // The most expensive settings: four bands on the 16x path, the exciter on at full amount,
    // and lift and character at their ends.
    inline void setWorstCase (TolvaneAudioProcessor& processor)
    {
        setPlain (processor, "bandCount", 3.0f);
        setPlain (processor, "oversample4x", 1.0f);
        setPlain (processor, "exciterEnabled", 1.0f);
        setPlain (processor, "exciterAmount", 1.0f);
        setPlain (processor, "lift", 1.0f);
        setPlain (processor, "character", 1.0f);
    }
}
