#pragma once

#include "CoefficientStep.h"
#include "LaneKernels.h"

#include <juce_dsp/juce_dsp.h>

#include <limits>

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

// Gives one lane a step of moving coefficients (CoefficientStep) for a run of frames whose first
// is the step's sample firstSample (counted from the move's start, as the step counts): each
// section's design into the sections, its way into ways, and the lane's place in the step into the
// clock; the lane's states snap after every frame, as its JUCE filter's do when it runs the step.
inline void setLaneStep (LaneBiquad* sections, LaneBiquadWay* ways, LaneStepClock& clock, int lane,
                         const CoefficientStep& step, int firstSample) noexcept
{
    const auto& design = step.design();
    const auto& way = step.way();

    for (int n = 0; n < step.numSections(); ++n)
    {
        const auto k = (size_t) (5 * n);
        sections[n].b0.lane[lane] = design[k];
        sections[n].b1.lane[lane] = design[k + 1];
        sections[n].b2.lane[lane] = design[k + 2];
        sections[n].a1.lane[lane] = design[k + 3];
        sections[n].a2.lane[lane] = design[k + 4];
        ways[n].b0.lane[lane] = way[k];
        ways[n].b1.lane[lane] = way[k + 1];
        ways[n].b2.lane[lane] = way[k + 2];
        ways[n].a1.lane[lane] = way[k + 3];
        ways[n].a2.lane[lane] = way[k + 4];
    }

    clock.done.lane[lane] = (float) (firstSample - step.firstSample());
    clock.length.lane[lane] = (float) step.length();
    clock.snapsEverySample |= 1u << lane;
}

// Keeps one lane's coefficients still on the designs its sections hold, in a run of moving
// coefficients: a way of +0 and a step of endless length leave every frame exactly on them, and
// its states snap at the end of the run only.
inline void holdLaneStill (LaneBiquadWay* ways, int numSections, LaneStepClock& clock, int lane) noexcept
{
    for (int n = 0; n < numSections; ++n)
        ways[n].b0.lane[lane] = ways[n].b1.lane[lane] = ways[n].b2.lane[lane] = ways[n].a1.lane[lane]
            = ways[n].a2.lane[lane] = 0.0f;

    clock.done.lane[lane] = 0.0f;
    clock.length.lane[lane] = std::numeric_limits<float>::infinity();
    clock.snapsEverySample &= ~(1u << lane);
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
