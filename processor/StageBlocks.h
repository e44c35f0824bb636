#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>

// Types and helpers shared by the band stages. Only makeStageOversampler allocates (prepare
// time); the others are real-time safe.

// A second-order IIR section per channel, all channels sharing one coefficient object.
using StageFilter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>,
                                                   juce::dsp::IIR::Coefficients<float>>;

// The block over the first numChannels channels of the buffer (all of them when it has fewer), so
// a stage never hands a filter or an oversampler a channel it was not prepared for.
inline juce::dsp::AudioBlock<float> preparedChannels (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const auto channels = juce::jlimit (0, buffer.getNumChannels(), numChannels);
    return juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) channels);
}

// Up-samples the block, hands the oversampled block to processOversampledBlock together with the
// slice's first host sample within the block, and down-samples the result back into the block in
// place. The block is taken in slices of at most maxSlice host samples (the size the oversampler
// was initialised for), so a block longer than announced never runs past the oversampler's
// buffers; the oversampler streams, so slicing does not change the output.
//
// allChannels holds as many channels as the oversampler was made for, and maxSlice samples. A
// block with fewer channels (outside the host contract: the buses are stereo) goes through it, the
// missing channels silent, so the oversampler is always handed the channel count it was made for;
// the oversampler treats each channel on its own, so the block's channels come out as they would
// from a block of all channels.
template <typename Callback>
void processOversampled (juce::dsp::Oversampling<float>& oversampler, const juce::dsp::AudioBlock<float>& block,
                         int maxSlice, juce::AudioBuffer<float>& allChannels, Callback&& processOversampledBlock)
{
    const auto numSamples = block.getNumSamples();
    const auto sliceLength = (size_t) juce::jmax (1, maxSlice);
    const auto missesChannels = block.getNumChannels() < (size_t) allChannels.getNumChannels();

    for (size_t start = 0; start < numSamples; start += sliceLength)
    {
        auto slice = block.getSubBlock (start, juce::jmin (sliceLength, numSamples - start));

        if (! missesChannels)
        {
            auto oversampled = oversampler.processSamplesUp (slice);
            processOversampledBlock (oversampled, (int) start);
            oversampler.processSamplesDown (slice);
            continue;
        }

        auto whole = juce::dsp::AudioBlock<float> (allChannels).getSubBlock (0, slice.getNumSamples());
        auto own = whole.getSubsetChannelBlock (0, slice.getNumChannels());
        whole.clear();
        own.copyFrom (slice);

        auto oversampled = oversampler.processSamplesUp (whole);
        processOversampledBlock (oversampled, (int) start);
        oversampler.processSamplesDown (whole);
        slice.copyFrom (own);
    }
}

// The sample count an oversampler is initialised for: the announced block size, at least 1.
inline int oversamplingCapacity (int maxBlockSize) noexcept
{
    return juce::jmax (1, maxBlockSize);
}

// Sizes the buffer processOversampled() takes a block with fewer channels through: the stage's
// channel count, and the slice length its oversamplers are initialised for.
inline void prepareAllChannels (juce::AudioBuffer<float>& allChannels, int numChannels, int maxBlockSize)
{
    allChannels.setSize (juce::jmax (0, numChannels), oversamplingCapacity (maxBlockSize));
    allChannels.clear();
}

// A stage's oversampler: 2^factorExponent times the host rate through half-band polyphase IIR
// stages at maximum quality, with integer latency, initialised for maxBlockSize host samples.
inline std::unique_ptr<juce::dsp::Oversampling<float>> makeStageOversampler (int numChannels, size_t factorExponent,
                                                                             int maxBlockSize)
{
    auto oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        (size_t) juce::jmax (0, numChannels), factorExponent,
        juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
        true,   // maximum quality
        true);  // integer latency

    oversampler->initProcessing ((size_t) oversamplingCapacity (maxBlockSize));
    return oversampler;
}

// The sample rate, block size and channel count a stage prepares its filters with.
inline juce::dsp::ProcessSpec stageSpec (double sampleRate, int maxBlockSize, int numChannels) noexcept
{
    return { sampleRate, (juce::uint32) juce::jmax (0, maxBlockSize), (juce::uint32) juce::jmax (0, numChannels) };
}
