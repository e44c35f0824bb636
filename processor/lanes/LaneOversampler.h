#pragma once

#include "LaneKernels.h"

#include <vector>

// juce::dsp::Oversampling<float> as the band stages build theirs (polyphase half-band IIR stages at
// maximum quality, integer latency) for eight lanes at once: each lane gives, sample for sample and
// bit for bit, what a JUCE oversampler of the same factor gives for one channel. The half-band
// coefficients come from JUCE's own design function with the oversampler's own design values, and
// the integer-latency delay is JUCE's Thiran delay with the delay the oversampler chooses.
//
// Real-time rules: prepare() allocates and designs. processSamplesUp(), processSamplesDown() and
// reset() allocate nothing and take no lock.
class LaneOversampler
{
public:
    // 2^factorExponent times the rate (exponent 1 to 4), for blocks of at most maxBlockSize frames.
    // Picks the kernel set activeLaneKernels() returns at this moment.
    void prepare (int factorExponent, int maxBlockSize);

    // Clears every filter state and the delay, as juce::dsp::Oversampling::reset does.
    void reset() noexcept;

    // The same for the lanes in the mask only: each such lane then gives what a JUCE oversampler
    // gives after its reset, the other lanes carry on.
    void resetLanes (LaneMask lanes) noexcept;

    // Up-samples numFrames frames (at most maxBlockSize) and returns the oversampled frames,
    // numFrames << factorExponent of them, to be processed in place before processSamplesDown.
    // Before prepare() it returns nullptr (and processSamplesDown leaves the frames alone).
    // The lanes outside runningLanes are computed too, but processSamplesDown puts their states
    // back as they were, so for them the pair is as if it had not run (their output is of no use).
    float* processSamplesUp (const float* frames, int numFrames, LaneMask runningLanes = allLanes) noexcept;

    // Down-samples the oversampled frames of the last processSamplesUp into numFrames frames.
    void processSamplesDown (float* frames, int numFrames) noexcept;

    // As juce::dsp::Oversampling::getLatencyInSamples with integer latency: a whole number.
    float getLatencyInSamples() const noexcept { return latencyInSamples; }

    // True when every state of the lane (allpass states, the down filters' delays, the Thiran
    // delay's ring and last output) is exactly +0. A lane at rest that is given silence (zeros of
    // either sign) gives +0 samples out and stays at rest, so it can be skipped exactly.
    bool laneIsAtRest (int lane) const noexcept;

    int getFactorExponent() const noexcept { return (int) stages.size(); }

    void setKernels (const LaneKernels& kernelsToUse) noexcept { kernels = &kernelsToUse; }

private:
    void holdStates() noexcept;
    void restoreHeldLanes() noexcept;

    std::vector<LaneHalfBandStage> stages;       // stage n runs at 2^(n + 1) times the rate
    LaneThiranDelay delay;
    bool delayActive = false;                    // the oversampler's fractional delay is above zero
    const LaneKernels* kernels = &sse2LaneKernels();
    std::vector<LaneHalfBandStage> heldStages;   // the states before the pair, while lanes are held
    LaneThiranDelay heldDelay;
    LaneMask running = allLanes;
    std::vector<std::vector<float>> stageFrames; // the up-sampled output of each stage
    int maxBlockSize = 0;
    float latencyInSamples = 0.0f;
};
