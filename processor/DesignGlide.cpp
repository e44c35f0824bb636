#include "DesignGlide.h"

#include <algorithm>
#include <cmath>

void DesignGlide::prepare (double sampleRate) noexcept
{
    const auto samples = std::isfinite (sampleRate) ? std::round (sampleRate * glideSeconds) : 1.0;
    length = (int) std::clamp (samples, 1.0, 1.0e7);
    jumpTo (to);
}

void DesignGlide::jumpTo (float v) noexcept
{
    from = v;
    to = v;
    position = length;
}

void DesignGlide::glideTo (float v) noexcept
{
    if (v == to)
        return;

    if (std::isnan (v) || std::isnan (to))
    {
        jumpTo (v);
        return;
    }

    from = valueAt (0);
    to = v;
    position = 0;
}

float DesignGlide::valueAt (int offset) const noexcept
{
    const auto p = position + offset;

    if (p >= length)
        return to;

    return from + (to - from) * ((float) p / (float) length);
}

void DesignGlide::advance (int numSamples) noexcept
{
    if (isMoving())
        position = std::min (length, position + std::max (0, numSamples));
}

int DesignGlide::stretchFrom (int offset, int available) const noexcept
{
    const auto p = position + offset;

    if (p >= length)
        return available;

    return std::min (available, stepEndOf (p) - p);
}

float DesignGlide::designValueFor (int offset) const noexcept
{
    const auto p = position + offset;
    return p >= length ? to : valueAt (stepEndOf (p) - position);
}

bool DesignGlide::stepStartsAt (int offset) const noexcept
{
    const auto p = position + offset;
    return p < length && p % designStep == 0;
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
