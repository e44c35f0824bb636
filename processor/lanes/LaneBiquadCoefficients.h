#pragma once

#include "LaneKernels.h"

#include <juce_dsp/juce_dsp.h>

// Loading JUCE's coefficient objects into the lanes of a LaneBiquad. Real-time safe: plain copies.

// Copies a second-order design (JUCE's normalised b0, b1, b2, a1, a2) into one lane; the lane's
// states carry on, as a JUCE filter's do when its coefficient object is given a new design.
inline void setLaneCoefficients (LaneBiquad& filter, int lane,
                                 const juce::dsp::IIR::Coefficients<float>& coefficients) noexcept
{
    jassert (coefficients.getFilterOrder() == 2 && juce::isPositiveAndBelow (lane, laneCount));
    const auto* raw = coefficients.getRawCoefficients();

    filter.b0.lane[lane] = raw[0];
    filter.b1.lane[lane] = raw[1];
    filter.b2.lane[lane] = raw[2];
    filter.a1.lane[lane] = raw[3];
    filter.a2.lane[lane] = raw[4];
}

// As juce::dsp::IIR::Filter::reset: the lane's states back to zero.
inline void resetLane (LaneBiquad& filter, int lane) noexcept
{
    filter.state1.lane[lane] = 0.0f;
    filter.state2.lane[lane] = 0.0f;
}
