/*
 * Designs the one-pole high-pass from cornerHz and the sample rate by the bilinear transform, then
 * filters each channel in place. The last input and output of each channel are kept between
 * blocks, so the filter runs on across block boundaries.
 */
#include "DcBlocker.h"

#include <cmath>

void DcBlocker::prepare (double sampleRate, int numChannels)
{
    // Prewarps the corner. At 48 kHz, k is about 1.636e-4, so b0 is about 0.99984 and a1 about
    // -0.99967.
    const auto k = std::tan (juce::MathConstants<double>::pi * cornerHz / sampleRate);
    b0 = (float) (1.0 / (1.0 + k));
    a1 = (float) ((k - 1.0) / (k + 1.0));

    previousInput.assign ((size_t) juce::jmax (0, numChannels), 0.0f);
    previousOutput.assign ((size_t) juce::jmax (0, numChannels), 0.0f);
}

void DcBlocker::reset() noexcept
{
    std::fill (previousInput.begin(), previousInput.end(), 0.0f);
    std::fill (previousOutput.begin(), previousOutput.end(), 0.0f);
}

void DcBlocker::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    // Channels beyond those prepared are left untouched.
    const auto channels = juce::jmin (block.getNumChannels(), previousInput.size());
    const auto numSamples = block.getNumSamples();

    for (size_t channel = 0; channel < channels; ++channel)
    {
        auto* samples = block.getChannelPointer (channel);
        auto x1 = previousInput[channel];
        auto y1 = previousOutput[channel];

        for (size_t i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            // Taking the input difference first makes a constant input give exactly 0 there,
            // leaving only the decaying feedback term.
            const auto y = b0 * (x - x1) - a1 * y1;
            x1 = x;
            y1 = y;
            samples[i] = y;
        }

        previousInput[channel] = x1;
        previousOutput[channel] = y1;
    }
}
