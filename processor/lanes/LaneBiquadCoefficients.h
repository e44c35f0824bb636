#pragma once

#include "LaneKernels.h"

#include <juce_dsp/juce_dsp.h>

// Loading JUCE's coefficient objects into the lanes of a LaneBiquad, putting held lanes back, and
// its rest test. Real-time safe: plain copies and comparisons.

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

// Puts the states of the lanes outside the mask back to the held ones (a copy of the filter taken
// before it ran): for those lanes the filter has not run.
inline void restoreOtherLanes (LaneBiquad& filter, const LaneBiquad& held, LaneMask running) noexcept
{
    for (int lane = 0; lane < laneCount; ++lane)
        if (! containsLane (running, lane))
        {
            filter.state1.lane[lane] = held.state1.lane[lane];
            filter.state2.lane[lane] = held.state2.lane[lane];
        }
}

// True when both states of the lane are exactly +0 (where the block-end snapping leaves a filter
// that has settled). Given silence, such a lane gives +0 samples whenever its b0 is not negative,
// as with every shelf, peak and high-pass design, and its states end the block at +0 again.
inline bool laneIsAtRest (const LaneBiquad& filter, int lane) noexcept
{
    return isPositiveZero (filter.state1.lane[lane]) && isPositiveZero (filter.state2.lane[lane]);
}
