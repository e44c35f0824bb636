#include "OutputBlend.h"

#include <cmath>

void OutputBlend::prepare (double sampleRate, float mix, bool bypassed) noexcept
{
    previousMix = effectiveMix (mix);
    bypassGain = bypassed ? 1.0f : 0.0f;
    bypassStep = (float) (1.0 / juce::jmax (1.0, sampleRate * bypassFadeSeconds));
}

void OutputBlend::applyMix (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& dry,
                            int numChannels, int numSamples, float mix) noexcept
{
    const auto start = previousMix;
    const auto end = effectiveMix (mix);
    previousMix = end;

    if (start >= 1.0f && end >= 1.0f)
        return;

    const auto change = end - start;
    const auto length = (float) numSamples;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        const auto* d = dry.getReadPointer (channel);

        if (change == 0.0f)
        {
            for (int s = 0; s < numSamples; ++s)
                samples[s] = (samples[s] - d[s]) * end + d[s];
        }
        else
        {
            for (int s = 0; s < numSamples; ++s)
            {
                const auto m = start + change * ((float) (s + 1) / length);
                samples[s] = (samples[s] - d[s]) * m + d[s];
            }
        }
    }
}

void OutputBlend::applyBypass (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& dry,
                               int numChannels, int numSamples, bool bypass) noexcept
{
    const auto target = bypass ? 1.0f : 0.0f;

    if (bypassGain == 0.0f && target == 0.0f)
        return;

    const auto step = bypass ? bypassStep : -bypassStep;
    auto endGain = bypassGain;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        const auto* d = dry.getReadPointer (channel);
        auto g = bypassGain;

        for (int s = 0; s < numSamples; ++s)
        {
            g = juce::jlimit (0.0f, 1.0f, g + step);
            samples[s] = samples[s] * (1.0f - g) + d[s] * g;
        }

        endGain = g;
    }

    bypassGain = endGain;
}
