#include "BandProcessor.h"

#include <cmath>

void BandProcessor::prepare (double sampleRate, int maxBlockSize, int numChannels)
{
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) maxBlockSize, (juce::uint32) numChannels };
    lowPass.prepare (spec);
    highPass.prepare (spec);
}

void BandProcessor::reset()
{
    lowPass.reset();
    highPass.reset();
}

void BandProcessor::process (juce::AudioBuffer<float>& band, int numProcessedChannels, int numSamples, float gainDb) noexcept
{
    juce::dsp::AudioBlock<float> block (band.getArrayOfWritePointers(), (size_t) band.getNumChannels(), (size_t) numSamples);
    highPass.process (block);
    lowPass.process (block);

    if (std::abs (gainDb) > 0.01f)
    {
        const auto factor = juce::Decibels::decibelsToGain (gainDb);

        for (int channel = 0; channel < numProcessedChannels; ++channel)
            juce::FloatVectorOperations::multiply (band.getWritePointer (channel), factor, numSamples);
    }
}
