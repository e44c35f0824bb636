#include "PathCrossfade.h"

#include <algorithm>
#include <cmath>

void PathCrossfade::prepare (double sampleRate) noexcept
{
    const auto samples = std::isfinite (sampleRate) ? std::round (sampleRate * fadeSeconds) : 1.0;
    fadeLength = (int) std::clamp (samples, 1.0, 1.0e6);
    settle();
}

void PathCrossfade::start (bool incomingIsCurrent) noexcept
{
    if (isFading())
    {
        // The outgoing path comes back with the gain it has; one still in its pre-roll has not been
        // heard yet, so the path it was to replace simply stays.
        position = position <= 0 ? fadeLength : fadeLength - position;
        return;
    }

    position = incomingIsCurrent ? 0 : -preRollSamples;
}

float PathCrossfade::incomingGain (int sampleInBlock) const noexcept
{
    const auto k = std::clamp (position + sampleInBlock + 1, 0, fadeLength);
    return (float) k / (float) fadeLength;
}

void PathCrossfade::advance (int numSamples) noexcept
{
    if (isFading())
        position = std::min (fadeLength, position + std::max (0, numSamples));
}

void PathCrossfade::blendInto (float* samples, const float* other, int numSamples, bool samplesIncoming,
                               int stride) const noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        auto& sample = samples[i * stride];
        const auto otherSample = other[i * stride];
        const auto g = incomingGain (i);
        sample = samplesIncoming ? blend (otherSample, sample, g) : blend (sample, otherSample, g);
    }
}
