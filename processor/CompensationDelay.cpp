/*
 * Delays each channel by a whole number of samples through a circular buffer whose length is a
 * power of two, so indexes wrap with a mask. process and push both go through run, which stores
 * each input at the write position and, for process, reads back the sample `delay` positions
 * earlier. All channels start from one shared writeIndex, which advances once per block.
 */
#include "CompensationDelay.h"

void CompensationDelay::prepare (int newNumChannels, int newMaxDelay)
{
    numChannels = juce::jmax (0, newNumChannels);
    maxDelay = juce::jmax (0, newMaxDelay);
    // For maxDelay 100, capacity is 128; the +1 keeps a delay of maxDelay from reading the slot
    // just written.
    capacity = juce::nextPowerOfTwo (maxDelay + 1);
    storage.assign ((size_t) numChannels * (size_t) capacity, 0.0f);
    writeIndex = 0;
    delay = 0;
}

void CompensationDelay::reset() noexcept
{
    std::fill (storage.begin(), storage.end(), 0.0f);
    writeIndex = 0;
}

void CompensationDelay::setDelay (int samples) noexcept
{
    delay = juce::jlimit (0, maxDelay, samples);
}

void CompensationDelay::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    run (block, true);
}

void CompensationDelay::push (const juce::dsp::AudioBlock<float>& block) noexcept
{
    run (block, false);
}

void CompensationDelay::run (const juce::dsp::AudioBlock<float>& block, bool writeOutput) noexcept
{
    if (capacity == 0)
        return;

    const auto numSamples = (int) block.getNumSamples();
    const auto channels = juce::jmin ((int) block.getNumChannels(), numChannels);
    const auto mask = capacity - 1;

    for (int channel = 0; channel < channels; ++channel)
    {
        auto* samples = block.getChannelPointer ((size_t) channel);
        auto* line = storage.data() + (size_t) channel * (size_t) capacity;
        int w = writeIndex;

        for (int i = 0; i < numSamples; ++i)
        {
            // The write comes before the read, so a delay of 0 returns the input sample unchanged.
            line[w] = samples[i];

            if (writeOutput)
                samples[i] = line[(w - delay) & mask];

            w = (w + 1) & mask;
        }
    }

    writeIndex = (writeIndex + numSamples) & mask;
}
