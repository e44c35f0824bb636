#pragma once

#include "LaneKernels.h"

#include <cstddef>

// applySaturationCurve for plain runs of samples, with the curves' tanh computed by the lane tanh:
// every sample comes out bit-identical to the scalar curve of the same mode. Tape and Wavefold keep
// calling the C library's sin and asin per sample, as the scalar curves do.
//
// Real-time safe: no allocation, no lock; the work runs in chunks through buffers on the stack.

// Replaces each of the count samples x by curve (preGain * x), the curve of modeIndex (clamped to
// 0..5), as applySaturationCurve does.
void applySaturationCurveLanes (const LaneKernels& kernels, float* samples, std::size_t count,
                                float preGain, int modeIndex) noexcept;

// The same for numFrames frames of eight lanes, each lane with its own pre-gain and curve index (a
// band's channel each): lane k of every frame becomes curve[k] (preGains[k] * x).
void applySaturationCurveFrames (const LaneKernels& kernels, float* frames, int numFrames,
                                 const float (&preGains)[laneCount], const int (&modeIndices)[laneCount]) noexcept;
