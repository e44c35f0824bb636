#include "LinearRamp.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double longestMove = 1.0e9; // samples: keeps every count an int
}

void LinearRamp::setMoveTime (double sampleRate, double seconds) noexcept
{
    const auto samples = std::isfinite (sampleRate * seconds) ? std::round (sampleRate * seconds) : 1.0;
    moveLength = (int) std::clamp (samples, 1.0, longestMove);
    rate = 0.0f;
    jumpTo (to);
}

void LinearRamp::setRate (float unitsPerSample) noexcept
{
    rate = std::isfinite (unitsPerSample) && unitsPerSample > 0.0f ? unitsPerSample : 0.0f;
    moveLength = 0;
    jumpTo (to);
}

void LinearRamp::jumpTo (float v) noexcept
{
    from = to = end = v;
    length = position = 0;
}

void LinearRamp::moveTo (float v) noexcept
{
    if (v == to)
        return;

    const auto start = valueAt (0);

    if (std::isnan (v) || std::isnan (start) || v == start || (rate <= 0.0f && moveLength <= 0))
    {
        jumpTo (v);
        return;
    }

    from = start;
    to = v;
    position = 0;

    if (rate > 0.0f)
    {
        // At the rate, the move passes the new value in its last sample; the line runs on to end
        // there, and the value lands on to instead.
        const auto samples = std::ceil (std::abs ((double) to - (double) from) / (double) rate);
        length = (int) std::clamp (samples, 1.0, longestMove);
        end = from + (to > from ? rate : -rate) * (float) length;
    }
    else
    {
        length = moveLength;
        end = to;
    }
}

float LinearRamp::largestIn (int numSamples) const noexcept
{
    return std::max (valueAt (1), valueAt (std::max (1, numSamples)));
}

void LinearRamp::advance (int numSamples) noexcept
{
    if (isMoving())
        position = std::min (length, position + std::max (0, numSamples));
}
