#pragma once

#include "CrossoverFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The processing state of one band: its crossover edges and its stages.
//
// Real-time rules: prepare allocates; process allocates nothing but coefficient designs inside
// the stages when their settings change; reset clears the filter states and keeps allocations.
struct BandProcessor
{
    // Prepares the crossover sections for the sample rate, block size and channel count (this
    // clears their states).
    void prepare (double sampleRate, int maxBlockSize, int numChannels);

    // Clears the crossover sections' states.
    void reset();

    // Runs the band over its buffer, which holds a copy of the block: the crossover over all its
    // channels, then the band gain (in decibels) over the processed channels. The gain is
    // skipped when its magnitude is 0.01 dB or less.
    void process (juce::AudioBuffer<float>& band, int numProcessedChannels, int numSamples, float gainDb) noexcept;

    CrossoverFilter lowPass;  // the band's upper edge (low-pass, or unity low shelves)
    CrossoverFilter highPass; // the band's lower edge (high-pass, or unity high shelves)
};
