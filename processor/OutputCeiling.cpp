/*
 * Applies the soft ceiling to each channel in chunks of 256 samples: each sample is divided by c,
 * passed through tanh, and multiplied by c again. c comes from one LinearRamp, so every channel
 * reads the same ramp positions, and advance() runs only after the last channel.
 */
#include "OutputCeiling.h"

#include "RangeLimit.h"

#include <algorithm>
#include <cmath>

float OutputCeiling::gainFor (float ceilingDb) noexcept
{
    // The ceiling is clamped before it is converted, so -0.3 dB gives a gain of about 0.966.
    return juce::Decibels::decibelsToGain (limitTo (ceilingDb, -12.0f, -0.1f));
}

void OutputCeiling::prepare (double sampleRate, float ceilingDb, bool inLanes) noexcept
{
    kernels = inLanes ? &activeLaneKernels() : nullptr;
    gain.setMoveTime (sampleRate, LinearRamp::controlMoveSeconds);
    gain.jumpTo (gainFor (ceilingDb));
}

void OutputCeiling::process (juce::AudioBuffer<float>& buffer, int numSamples, float ceilingDb) noexcept
{
    gain.moveTo (gainFor (ceilingDb));
    const auto moves = gain.movesWithin (numSamples);
    const auto end = gain.valueAt (numSamples);

    // Both ways share every step but the tanh itself, which is the lane kernel's or the library's
    // (bit for bit the same), so they give the same output.
    constexpr int chunk = 256;
    // The scratch arrays on the stack hold one chunk, so a block of any length needs no
    // allocation; c keeps each sample's moving gain for the multiply after the tanh.
    float x[chunk];
    float c[chunk];

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int start = 0; start < numSamples; start += chunk)
        {
            // The last chunk may be short: 600 samples run as 256, 256 and 88.
            const auto length = std::min (chunk, numSamples - start);
            auto* s = samples + start;

            if (! moves)
            {
                for (int i = 0; i < length; ++i)
                    x[i] = s[i] / end;
            }
            else
            {
                for (int i = 0; i < length; ++i)
                {
                    // Offsets count from the block's start, not the chunk's, so the line runs on
                    // unbroken from one chunk to the next.
                    c[i] = gain.valueAt (start + i + 1);
                    x[i] = s[i] / c[i];
                }
            }

            if (kernels != nullptr)
                kernels->tanh (x, x, (std::size_t) length);
            else
                for (int i = 0; i < length; ++i)
                    x[i] = std::tanh (x[i]);

            if (! moves)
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

    gain.advance (numSamples);
}
