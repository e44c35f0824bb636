#pragma once

// The lane kernels: the band chain's inner loops computed for eight independent streams at once,
// each lane repeating the scalar code it stands for operation for operation, so every lane's output
// is bit-identical to that scalar code. Audio is handed over as frames: numFrames groups of eight
// floats, lane k of frame i at frames[8 i + k].
//
// Two kernel sets exist, SSE2 (two 4-wide registers) and AVX2 (one 8-wide register); which one runs
// is chosen once at run time from the CPU, and tests can force the SSE2 set. The AVX2 set lives in
// its own translation unit compiled for AVX2 (without FMA); the rest of the plug-in stays baseline
// x86-64.
//
// Real-time rules: every kernel is real-time safe: no allocation, no lock, no system call. The
// kernels only read and write the buffers and state records they are given.

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr int laneCount = 8;

// A set of lanes, bit k for lane k.
using LaneMask = unsigned int;
constexpr LaneMask allLanes = (1u << laneCount) - 1u;

constexpr bool containsLane (LaneMask mask, int lane) noexcept { return ((mask >> lane) & 1u) != 0; }

// True when x is exactly +0 (not -0): the value a settled state or a silent stored sample holds.
inline bool isPositiveZero (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits == 0;
}

// One float per lane.
struct alignas (32) LaneValues
{
    float lane[laneCount] {};
};

// A second-order section per lane in transposed direct form II, as juce::dsp::IIR::Filter<float>
// runs it: coefficients normalised by a0 in JUCE's order (b0, b1, b2, a1, a2), two states, and the
// states snapped to zero at the end of every block.
struct LaneBiquad
{
    LaneValues b0, b1, b2, a1, a2;
    LaneValues state1, state2;
};

// The way a second-order section's coefficients move through one step of a glide, per lane: the
// step's design is held in the section's own b0..a2, and this is the way to it from the
// coefficients in force at the step's start (design minus start), in the same order.
struct LaneBiquadWay
{
    LaneValues b0, b1, b2, a1, a2;
};

// Where each lane stands in its step, for a run of frames: frame i takes each coefficient's design
// less its way times 1 - (done + i + 1) / length, the share of the step still to come after it
// (CoefficientStep's rule, the counts held as floats of whole numbers). A lane whose coefficients
// hold still has a way of +0 and a length of +infinity, and so runs on its design exactly. The
// lanes in snapsEverySample run as a JUCE filter given one sample at a time: their states are
// snapped to zero after every frame; every lane's are snapped at the end of the run.
struct LaneStepClock
{
    LaneValues done;
    LaneValues length;
    LaneMask snapsEverySample = 0;
};

// The largest number of first-order allpass sections in one half-band filter (both paths).
constexpr int maxHalfBandCoefficients = 16;

// One 2x stage of juce::dsp::Oversampling's polyphase half-band IIR filter: the allpass
// coefficients of the up and down filters (direct path first, then the delayed path), shared by
// all lanes, and per lane the allpass states and the down filter's one-sample delay.
struct LaneHalfBandStage
{
    float upCoefficients[maxHalfBandCoefficients] {};
    float downCoefficients[maxHalfBandCoefficients] {};
    int numUpCoefficients = 0;
    int numDownCoefficients = 0;

    LaneValues upStates[maxHalfBandCoefficients];
    LaneValues downStates[maxHalfBandCoefficients];
    LaneValues downDelay;
};

// juce::dsp::DelayLine<float, Thiran> as juce::dsp::Oversampling uses it for its integer latency:
// a ring of past inputs and the allpass's last output per lane, with one delay for all lanes.
constexpr int maxThiranRing = 9;

struct LaneThiranDelay
{
    LaneValues ring[maxThiranRing];
    LaneValues lastOutput;
    int position = 0;        // write and read position (they move together), counting down
    int ringSize = 4;
    int delayInt = 0;
    float delayFrac = 0.0f;
    float alpha = 0.0f;
};

// DcBlocker per lane: its two coefficients and its previous input and output.
struct LaneDcBlocker
{
    LaneValues b0, a1;
    LaneValues previousInput, previousOutput;
};

struct LaneKernels
{
    const char* name;

    // Runs the section over numFrames frames in place.
    void (*processBiquad) (LaneBiquad& filter, float* frames, int numFrames) noexcept;

    // Runs numSections sections in series over numFrames frames in place, in one pass over the
    // frames: the same result, bit for bit, as processBiquad on each section in turn.
    void (*processBiquadCascade) (LaneBiquad* sections, int numSections, float* frames, int numFrames) noexcept;

    // Runs numSections sections (one to three) in series over numFrames frames in place, in one
    // pass, their coefficients moving frame by frame as ways and clock say (ways[n] for section n):
    // in every lane the same result, bit for bit, as JUCE's filter run on each frame's coefficients,
    // one sample at a time in the lanes that snap every sample, as one block in the others.
    void (*processBiquadCascadeMoving) (LaneBiquad* sections, const LaneBiquadWay* ways, int numSections,
                                        const LaneStepClock& clock, float* frames, int numFrames) noexcept;

    // Runs the DC blocker over numFrames frames in place.
    void (*processDcBlocker) (LaneDcBlocker& blocker, float* frames, int numFrames) noexcept;

    // Up-samples numFrames frames from in into 2 x numFrames frames at out (distinct buffers),
    // then snaps the up states to zero.
    void (*upsampleHalfBand) (LaneHalfBandStage& stage, const float* in, float* out, int numFrames) noexcept;

    // Down-samples 2 x numFrames frames from in into numFrames frames at out (distinct buffers),
    // then snaps the down states (not the delay) to zero.
    void (*downsampleHalfBand) (LaneHalfBandStage& stage, const float* in, float* out, int numFrames) noexcept;

    // Delays numFrames frames in place.
    void (*processThiranDelay) (LaneThiranDelay& delay, float* frames, int numFrames) noexcept;

    // out[i] = tanhf (in[i]) for count plain floats (not frames), bit for bit as the C library's
    // single-precision tanh; in and out may be the same buffer.
    void (*tanh) (const float* in, float* out, std::size_t count) noexcept;
};

bool cpuHasAvx2() noexcept;

const LaneKernels& sse2LaneKernels() noexcept;

// The AVX2 set; nullptr when the CPU lacks AVX2.
const LaneKernels* avx2LaneKernels() noexcept;

// The set the plug-in runs: AVX2 when the CPU has it and SSE2 is not forced, else SSE2.
const LaneKernels& activeLaneKernels() noexcept;

// Test switch: while forced, activeLaneKernels() returns the SSE2 set whatever the CPU.
void forceSse2LaneKernels (bool shouldForce) noexcept;
