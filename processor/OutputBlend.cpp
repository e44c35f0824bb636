/*
 * Keeps two LinearRamps: a timed ramp for the mix and a rate-set ramp for the bypass share. For
 * sample s, each is read at valueAt (s + 1), and each is advanced once after the whole block.
 * prepare() must run first, because it sets both ramps' timing and starting values.
 */
#include "OutputBlend.h"

#include <cmath>

void OutputBlend::prepare (double sampleRate, float mix, bool bypassed) noexcept
{
    mixRamp.setMoveTime (sampleRate, LinearRamp::controlMoveSeconds);
    mixRamp.jumpTo (effectiveMix (mix));
    // The rate is one full fade per bypassFadeSeconds, which is 1/480 per sample at 48 kHz; jmax
    // keeps the divisor at 1 or more when the sample rate is tiny or zero.
    bypassShare.setRate ((float) (1.0 / juce::jmax (1.0, sampleRate * bypassFadeSeconds)));
    bypassShare.jumpTo (bypassed ? 1.0f : 0.0f);
}

void OutputBlend::applyMix (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& dry,
                            int numChannels, int numSamples, float mix) noexcept
{
    mixRamp.moveTo (effectiveMix (mix));

    const auto moves = mixRamp.movesWithin (numSamples);
    const auto end = mixRamp.valueAt (numSamples);

    // At a steady mix of exactly 1 the processed buffer is left untouched, so the loop is skipped.
    if (moves || end < 1.0f)
    {
        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);
            const auto* d = dry.getReadPointer (channel);

            if (! moves)
            {
                for (int s = 0; s < numSamples; ++s)
                    samples[s] = (samples[s] - d[s]) * end + d[s];
            }
            else
            {
                for (int s = 0; s < numSamples; ++s)
                {
                    const auto m = mixRamp.valueAt (s + 1);
                    samples[s] = (samples[s] - d[s]) * m + d[s];
                }
            }
        }
    }

    mixRamp.advance (numSamples);
}

void OutputBlend::applyBypass (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& dry,
                               int numChannels, int numSamples, bool bypass) noexcept
{
    bypassShare.moveTo (bypass ? 1.0f : 0.0f);

    // With bypass off and at rest the processed signal passes as it is, and the ramp has nothing
    // to advance.
    if (! bypassShare.isMoving() && bypassShare.target() == 0.0f)
        return;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        const auto* d = dry.getReadPointer (channel);

        for (int s = 0; s < numSamples; ++s)
        {
            const auto g = bypassShare.valueAt (s + 1);
            samples[s] = samples[s] * (1.0f - g) + d[s] * g;
        }
    }

    bypassShare.advance (numSamples);
}
