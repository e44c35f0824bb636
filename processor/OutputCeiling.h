#pragma once

#include "LaneKernels.h"
#include "LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The soft output ceiling: every sample x becomes tanh (x / c) x c, which approaches +-c, with c
// the ceiling in dB, held to -12..-0.1, as a gain. A new ceiling does not jump: c moves sample by
// sample in a straight line from where it stands to the new value over
// LinearRamp::controlMoveSeconds, whatever the block length. At rest one c serves the whole block.
//
// With the chain in lanes the tanh is the lane kernel's, bit for bit the C library's tanhf, so
// both ways give the same output, at rest and while c moves.
//
// Real-time rules: plain values and stack buffers; nothing allocates, locks or waits.
class OutputCeiling
{
public:
    // Starts at rest on the ceiling, with moves timed for the sample rate; inLanes picks the lane
    // tanh (the kernel set activeLaneKernels() returns at this moment).
    void prepare (double sampleRate, float ceilingDb, bool inLanes) noexcept;

    // The ceiling over samples 0..numSamples-1 of every channel of the buffer, in place.
    void process (juce::AudioBuffer<float>& buffer, int numSamples, float ceilingDb) noexcept;

    // For blocks that do not pass the ceiling: c follows the value without a ramp.
    void hold (float ceilingDb) noexcept { gain.jumpTo (gainFor (ceilingDb)); }

    // c for a ceiling in dB.
    static float gainFor (float ceilingDb) noexcept;

    // The c the last block ended on.
    float getGain() const noexcept { return gain.current(); }

    // True while c moves towards a new ceiling.
    bool isMoving() const noexcept { return gain.isMoving(); }

private:
    const LaneKernels* kernels = nullptr; // the lane tanh, or nullptr for the library's
    LinearRamp gain;
};
