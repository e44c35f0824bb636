#pragma once

#include "LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Blends the processed output with the dry signal without clicks. A new mix moves there sample by
// sample in a straight line over LinearRamp::controlMoveSeconds, whatever the block length, and at
// a steady value is (x - d) x mix + d, with mix at 0.999 or above passing the processed signal
// unmixed. Bypass crossfades over 10 ms, with gains that sum to one, between the processed output
// and the dry signal: its share moves at one full fade per 10 ms, and a switch back during the
// fade turns it around where it stands.
//
// Real-time rules: plain values; nothing allocates, locks or waits.
class OutputBlend
{
public:
    // Starts at rest at the given mix and bypass state.
    void prepare (double sampleRate, float mix, bool bypassed) noexcept;

    // True once bypass is on and its crossfade has finished: the output is the dry signal alone.
    bool bypassComplete (bool bypass) const noexcept { return bypass && bypassShare.current() >= 1.0f; }

    // Mixes channels 0..numChannels-1, samples 0..numSamples-1 of the processed buffer with dry.
    void applyMix (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& dry,
                   int numChannels, int numSamples, float mix) noexcept;

    // Moves the bypass crossfade towards the bypass state across the block.
    void applyBypass (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& dry,
                      int numChannels, int numSamples, bool bypass) noexcept;

    // For blocks that output the dry signal alone: the mix follows its value without a ramp.
    void holdMix (float mix) noexcept { mixRamp.jumpTo (effectiveMix (mix)); }

    // A mix at 0.999 or above (or not a number) counts as fully processed.
    static float effectiveMix (float mix) noexcept { return mix < 0.999f ? mix : 1.0f; }

    static constexpr double bypassFadeSeconds = 0.01;

    // The mix the last block ended on, and the dry signal's share in the bypass crossfade (0..1).
    float getMix() const noexcept { return mixRamp.current(); }
    float getBypassShare() const noexcept { return bypassShare.current(); }

private:
    LinearRamp mixRamp;
    LinearRamp bypassShare;
};
