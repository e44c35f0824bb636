#pragma once

#include "PathCrossfade.h"

#include <juce_dsp/juce_dsp.h>

// The six static transfer curves of the saturation stage, in the order of SaturationMode.
// Every curve is plain 32-bit float arithmetic with the C library's single-precision tanh, sin and
// asin, so a curve gives the same bits wherever those give the same bits. They do not quite on
// every CPU: the library picks its sinf by CPU features, and its FMA and SSE2 variants differ by
// one ulp on a few inputs in a hundred million, so Tape and Wavefold can differ in the last bit
// between machines. All of them are real-time safe.

using SaturationCurve = float (*) (float);

float tubeCurve (float x);       // tanh (1.5x) above 0, tanh (0.9x) otherwise
float tapeCurve (float x);       // 0.05 sin (0.03x) + tanh (1.2x)
float transistorCurve (float x); // 0 inside |x| < 0.03, else tanh (2x) above 0, tanh (1.8x) below
float germaniumCurve (float x);  // tanh (2.5x) - 0.15 tanh (3x)
float diodeCurve (float x);      // tanh (3x)
float wavefoldCurve (float x);   // triangle of period 1: +1 at 0.25, -1 at 0.75

// The curve of a saturation mode index 0..5; an index outside that range is clamped into it.
SaturationCurve getSaturationCurve (int modeIndex);

// Replaces every sample x of every channel of the block by curve (preGain * x), computed as
// preGain times x, then the curve, with the curve of modeIndex chosen once for the block.
void applySaturationCurve (const juce::dsp::AudioBlock<float>& block, float preGain, int modeIndex) noexcept;

// The same with a pre-gain per host sample: the block is oversampled by 2^factorExponent, and the
// oversampled samples made from host sample s (s counted from the block's start) take the pre-gain
// preGainAt (s).
template <typename PreGainAt>
void applySaturationCurveFollowing (const juce::dsp::AudioBlock<float>& block, int factorExponent, int modeIndex,
                                    PreGainAt&& preGainAt) noexcept
{
    const auto curve = getSaturationCurve (modeIndex);
    const auto perHostSample = (size_t) 1 << factorExponent;
    const auto numHostSamples = block.getNumSamples() >> factorExponent;

    for (size_t s = 0; s < numHostSamples; ++s)
    {
        const auto preGain = preGainAt ((int) s);

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            auto* samples = block.getChannelPointer (channel) + s * perHostSample;

            for (size_t i = 0; i < perHostSample; ++i)
                samples[i] = curve (preGain * samples[i]);
        }
    }
}

// The same while one curve takes over from another: every sample x becomes the fade's blend of
// the outgoing and the incoming curve of the pre-gain times x. The oversampled samples made from
// host sample s of the slice (s counted from the slice's start, the slice starting
// firstHostSample samples into the fade's block) take the pre-gain preGainAt (s) and the incoming
// curve's gain of host sample firstHostSample + s.
template <typename PreGainAt>
void applySaturationCurveBlend (const juce::dsp::AudioBlock<float>& block, int factorExponent, int outgoingMode,
                                int incomingMode, const PathCrossfade& fade, int firstHostSample, PreGainAt&& preGainAt) noexcept
{
    const auto outgoing = getSaturationCurve (outgoingMode);
    const auto incoming = getSaturationCurve (incomingMode);
    const auto perHostSample = (size_t) 1 << factorExponent;
    const auto numHostSamples = block.getNumSamples() >> factorExponent;

    for (size_t s = 0; s < numHostSamples; ++s)
    {
        const auto preGain = preGainAt ((int) s);
        const auto g = fade.incomingGain (firstHostSample + (int) s);

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            auto* samples = block.getChannelPointer (channel) + s * perHostSample;

            for (size_t i = 0; i < perHostSample; ++i)
            {
                const auto x = preGain * samples[i];
                samples[i] = PathCrossfade::blend (outgoing (x), incoming (x), g);
            }
        }
    }
}
