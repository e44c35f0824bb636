/*
 * Works out, from a LinearRamp's position in its move, where the current design step ends and
 * which value the filter is designed for. DesignGlideSet collects moving ramps and cuts a block at
 * the nearest step end among them.
 */
#include "DesignGlide.h"

#include <algorithm>

int DesignPoints::stretchFrom (const LinearRamp& ramp, int offset, int available) noexcept
{
    const auto p = positionOf (ramp, offset);

    if (p >= ramp.moveSamples())
        return available;

    // For a ramp 10 samples into a 100-sample move and offset 5, p is 15 and the step ends at 32,
    // so at most 17 samples.
    return std::min (available, stepEndOf (ramp, p) - p);
}

float DesignPoints::designValueFor (const LinearRamp& ramp, int offset) noexcept
{
    const auto position = ramp.samplesIntoMove();
    const auto p = position + offset;
    // valueAt counts from the block start, so the step end is turned back into a block offset by
    // subtracting the position.
    return p >= ramp.moveSamples() ? ramp.target() : ramp.valueAt (stepEndOf (ramp, p) - position);
}

bool DesignPoints::stepStartsAt (const LinearRamp& ramp, int offset) noexcept
{
    const auto p = positionOf (ramp, offset);
    return p < ramp.moveSamples() && p % designStep == 0;
}


//==================================================================================================
void DesignGlideSet::addIfMoving (const LinearRamp& ramp) noexcept
{
    // Ramps beyond maxGlides are dropped. Only pointers are kept, so each ramp must outlive the
    // set's use until clear.
    if (ramp.isMoving() && count < maxGlides)
        ramps[(size_t) count++] = &ramp;
}

int DesignGlideSet::stretchFrom (int offset, int available) const noexcept
{
    // With no ramps the whole of available is returned.
    auto length = available;

    for (int i = 0; i < count; ++i)
        length = std::min (length, DesignPoints::stretchFrom (*ramps[(size_t) i], offset, available));

    return length;
}
