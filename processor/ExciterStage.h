#pragma once

#include "StageBlocks.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

// Adds upper harmonics to a band: high-passes it at 3500 Hz, shapes that part with a cubic term at
// 4x the host rate and adds it, scaled by the amount, to the band as it entered the stage.
//
// Real-time rules: prepare() allocates (the oversampler anew, filter states, the copy buffer) and
// designs the high-pass once. process() allocates nothing, except that the copy buffer grows for a
// block longer than any before. reset() clears filter states and the copy buffer, keeps allocations.
class ExciterStage
{
public:
    void prepare (double sampleRate, int newMaxBlockSize, int newNumChannels);

    // Processes the band in place with the band's current exciter amount (0..1) and switch value;
    // does nothing while the switch is at or below 0 or the amount at or below 0.001.
    void process (juce::AudioBuffer<float>& band, float amount, float on);

    void reset();

    // The latency of the oversampler in whole host samples, truncated; 0 before prepare().
    int getLatencyInSamples() const;

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler; // the shaping runs at 4x the host rate
    StageFilter highPass;                                              // selects the part that is shaped
    juce::AudioBuffer<float> bandCopy;                            // the band as it entered the stage
    int numChannels = 0;
    int maxBlockSize = 0;

    static constexpr float highPassHz = 3500.0f;
    static constexpr float highPassQ = 0.707f;
};
