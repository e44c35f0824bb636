#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Blends the processed output with the dry signal without clicks. The mix moves sample by sample
// across each block from the previous block's value to this block's, and at a steady value is
// (x - d) x mix + d, with mix at 0.999 or above passing the processed signal unmixed. Bypass
// crossfades over 10 ms, with gains that sum to one, between the processed output and the dry
// signal.
//
// Real-time rules: plain values; nothing allocates, locks or waits.
class OutputBlend
{
public:
    // Starts at rest at the given mix and bypass state.
    void prepare (double sampleRate, float mix, bool bypassed) noexcept;

    // True once bypass is on and its crossfade has finished: the output is the dry signal alone.
    bool bypassComplete (bool bypass) const noexcept { return bypass && bypassGain >= 1.0f; }

    // Mixes channels 0..numChannels-1, samples 0..numSamples-1 of the processed buffer with dry.
    void applyMix (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& dry,
                   int numChannels, int numSamples, float mix) noexcept;

    // Moves the bypass crossfade towards the bypass state across the block.
    void applyBypass (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& dry,
                      int numChannels, int numSamples, bool bypass) noexcept;

    // For blocks that output the dry signal alone: the mix follows its value without a ramp.
    void holdMix (float mix) noexcept { previousMix = effectiveMix (mix); }

    // A mix at 0.999 or above (or not a number) counts as fully processed.
    static float effectiveMix (float mix) noexcept { return mix < 0.999f ? mix : 1.0f; }

    static constexpr double bypassFadeSeconds = 0.01;

    float previousMix = 1.0f;  // the mix the last block ended on
    float bypassGain = 0.0f;   // share of the dry signal in the bypass crossfade, 0..1
    float bypassStep = 1.0f;   // change of bypassGain per sample
};
