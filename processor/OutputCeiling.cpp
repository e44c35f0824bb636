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

    // Both ways share every step but the tanh itself, which is the lane kernel's or the library's
    // (bit for bit the same), so they give the same output.
    constexpr int chunk = 256;
    float x[chunk];
    float c[chunk];

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int start = 0; start < numSamples; start += chunk)
        {
            const auto length = std::min (chunk, numSamples - start);
            auto* s = samples + start;

            if (change == 0.0f)
            {
                for (int i = 0; i < length; ++i)
                    x[i] = s[i] / end;
            }
            else
            {
                for (int i = 0; i < length; ++i)
                {
                    c[i] = rampedGain (end, change, start + i, numSamples);
                    x[i] = s[i] / c[i];
                }
            }

            if (kernels != nullptr)
                kernels->tanh (x, x, (std::size_t) length);
            else
                for (int i = 0; i < length; ++i)
                    x[i] = std::tanh (x[i]);

            if (change == 0.0f)
            {
                for (int i = 0; i < length; ++i)
                    s[i] = x[i] * end;
            }
            else
            {
                for (int i = 0; i < length; ++i)
                    s[i] = x[i] * c[i];
            }
        }
    }
}
