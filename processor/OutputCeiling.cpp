#include "OutputCeiling.h"

#include "RangeLimit.h"

#include <algorithm>
#include <cmath>

namespace
{
    // c at sample s of a block of n samples moving by change towards end: the last sample
    // carries end itself.
    inline float rampedGain (float end, float change, int s, int n) noexcept
    {
        return end - change * ((float) (n - 1 - s) / (float) n);
    }
}

float OutputCeiling::gainFor (float ceilingDb) noexcept
{
    return juce::Decibels::decibelsToGain (limitTo (ceilingDb, -12.0f, -0.1f));
}

void OutputCeiling::prepare (float ceilingDb, bool inLanes) noexcept
{
    kernels = inLanes ? &activeLaneKernels() : nullptr;
    gain = gainFor (ceilingDb);
}

void OutputCeiling::process (juce::AudioBuffer<float>& buffer, int numSamples, float ceilingDb) noexcept
{
    const auto end = gainFor (ceilingDb);
    const auto change = end - gain;
    gain = end;

    if (numSamples <= 0)
        return;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        if (kernels != nullptr)
            applyLanes (samples, numSamples, end, change);
        else
            applyScalar (samples, numSamples, end, change);
    }
}

void OutputCeiling::applyScalar (float* samples, int n, float end, float change) noexcept
{
    if (change == 0.0f)
    {
        for (int s = 0; s < n; ++s)
            samples[s] = std::tanh (samples[s] / end) * end;

        return;
    }

    for (int s = 0; s < n; ++s)
    {
        const auto c = rampedGain (end, change, s, n);
        samples[s] = std::tanh (samples[s] / c) * c;
    }
}

void OutputCeiling::applyLanes (float* samples, int n, float end, float change) const noexcept
{
    constexpr int chunk = 256;
    float x[chunk];
    float c[chunk];

    for (int start = 0; start < n; start += chunk)
    {
        const auto length = std::min (chunk, n - start);
        auto* s = samples + start;

        if (change == 0.0f)
        {
            for (int i = 0; i < length; ++i)
                x[i] = s[i] / end;

            kernels->tanh (x, x, (std::size_t) length);

            for (int i = 0; i < length; ++i)
                s[i] = x[i] * end;

            continue;
        }

        for (int i = 0; i < length; ++i)
            c[i] = rampedGain (end, change, start + i, n);

        for (int i = 0; i < length; ++i)
            x[i] = s[i] / c[i];

        kernels->tanh (x, x, (std::size_t) length);

        for (int i = 0; i < length; ++i)
            s[i] = x[i] * c[i];
    }
}
