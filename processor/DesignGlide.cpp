#include "DesignGlide.h"

#include <algorithm>
#include <cmath>

int DesignGlide::stretchFrom (int offset, int available) const noexcept
{
    const auto p = line.samplesIntoMove() + offset;

    if (p >= line.moveSamples())
        return available;

    return std::min (available, stepEndOf (p) - p);
}

float DesignGlide::designValueFor (int offset) const noexcept
{
    const auto position = line.samplesIntoMove();
    const auto p = position + offset;
    return p >= line.moveSamples() ? line.target() : valueAt (stepEndOf (p) - position);
}

bool DesignGlide::stepStartsAt (int offset) const noexcept
{
    const auto p = line.samplesIntoMove() + offset;
    return p < line.moveSamples() && p % designStep == 0;
}


//==================================================================================================
void DesignGlideSet::addIfMoving (const DesignGlide& glide) noexcept
{
    if (glide.isMoving() && count < maxGlides)
        glides[(size_t) count++] = &glide;
}

int DesignGlideSet::stretchFrom (int offset, int available) const noexcept
{
    auto length = available;

    for (int i = 0; i < count; ++i)
        length = std::min (length, glides[(size_t) i]->stretchFrom (offset, available));

    return length;
}
