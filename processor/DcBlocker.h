#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// A first-order high-pass with its corner far below the audio band: it removes the DC that the
// asymmetric saturation curves make and leaves everything from 20 Hz up within 0.07 dB. It is
// designed by the bilinear transform for the sample rate, and computed as
// y[n] = b0 (x[n] - x[n-1]) - a1 y[n-1], so a constant input is cancelled exactly and the output
// settles to exactly zero (the transposed form leaves a rounding offset that the pole, this close
// to 1, magnifies by 3000).
//
// Real-time rules: prepare allocates (the per-channel state); process and reset allocate nothing.
class DcBlocker
{
public:
    void prepare (double sampleRate, int numChannels);
    void reset() noexcept;

    // Filters the block's first prepared channels in place.
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    // The -3 dB point. (A first-order corner at 5 Hz would already take 0.26 dB at 20 Hz.)
    static constexpr double cornerHz = 2.5;

    float b0 = 1.0f;
    float a1 = 0.0f;

private:
    std::vector<float> previousInput, previousOutput;
};
