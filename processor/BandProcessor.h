#pragma once

#include "CrossoverFilter.h"
#include "ExciterStage.h"
#include "RampBank.h"
#include "SaturationStage.h"
#include "TiltStage.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The processing state of one band: its crossover edges, its stages and its control ramps.
//
// Real-time rules: prepare allocates (the stages' oversamplers, filter states); process
// allocates nothing (stage redesigns are written into existing coefficient objects); reset
// clears filter states, stage caches and ramps and keeps every allocation.
struct BandProcessor
{
    // Prepares the saturation, tilt and exciter stages, resets the ramps for the sample rate,
    // then prepares the crossover sections (which clears their states).
    void prepare (double sampleRate, int maxBlockSize, int numChannels);

    // Resets the stages, brings the ramps to rest and clears the crossover sections' states.
    void reset();

    // Runs the band over its buffer, which holds a copy of the block: the crossover over all its
    // channels; while lift is above 0.001 the saturation and tilt stages, and the exciter when
    // it is switched on as well, with the ramps' current values; a stage that does not run delays
    // the band as it would have, so the band always leaves delayed by getLatencyInSamples(); then
    // the band gain (in decibels) over the processed channels, skipped when its magnitude is
    // 0.01 dB or less.
    void process (juce::AudioBuffer<float>& band, int numProcessedChannels, int numSamples,
                  float lift, float exciterEnabled, float gainDb);

    // The band's crossover edges over numSamples samples of every channel of the buffer: the
    // first step of process(), which the band engine takes too.
    void split (juce::AudioBuffer<float>& band, int numSamples);

    // The delay every band leaves with: the saturation stage's plus the exciter's.
    int getLatencyInSamples() const;

    // The same delay as a band prepared at any rate and block size has it (it depends only on
    // the oversamplers' designs); builds a stage pair to find it, so it allocates.
    static int designLatency();

    CrossoverFilter lowPass;  // the band's upper edge (low-pass, or unity low shelves)
    CrossoverFilter highPass; // the band's lower edge (high-pass, or unity high shelves)
    SaturationStage saturation;
    TiltStage tilt;
    ExciterStage exciter;
    RampBank ramps;
};
