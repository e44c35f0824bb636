#include "ExciterStage.h"

#include "RangeLimit.h"
void ExciterStage::prepare (double sampleRate, int newMaxBlockSize, int newNumChannels)
{
    numChannels = newNumChannels;
    maxBlockSize = newMaxBlockSize;

    oversampler.reset();
    oversampler = makeStageOversampler (numChannels, 2, maxBlockSize);

    // The only design of the high-pass, written into its existing coefficient object.
    *highPass.state = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (sampleRate, highPassHz, highPassQ);
    highPass.prepare (stageSpec (sampleRate, maxBlockSize, numChannels));

    bandCopy.setSize (juce::jmax (0, numChannels), juce::jmax (0, maxBlockSize));
    bandCopy.clear();

    cleanDelay.prepare (numChannels, getLatencyInSamples());
    cleanDelay.setDelay (getLatencyInSamples());

    reset();
}

void ExciterStage::reset()
{
    if (oversampler != nullptr)
        oversampler->reset();

    highPass.reset();
    bandCopy.clear();
    cleanDelay.reset();
    actedLastBlock = false;
}

bool ExciterStage::beginBlock (bool acting) noexcept
{
    const auto fromRest = acting && ! actedLastBlock;
    actedLastBlock = acting;
    return fromRest;
}

void ExciterStage::skip (juce::AudioBuffer<float>& band) noexcept
{
    beginBlock (false);
    delayOnly (band);
}

void ExciterStage::delayOnly (juce::AudioBuffer<float>& band) noexcept
{
    cleanDelay.process (preparedChannels (band, numChannels));
}

void ExciterStage::process (juce::AudioBuffer<float>& band, float amount, float on, const PathCrossfade* fade, bool fadesIn)
{
    if (oversampler == nullptr)
        return;

    const auto acting = acts (amount, on);
    const auto fromRest = beginBlock (acting);

    if (acting)
        run (band, amount, fromRest, fade, fadesIn);
    else
        delayOnly (band);
}

void ExciterStage::run (juce::AudioBuffer<float>& band, float amount, bool fromRest, const PathCrossfade* fade,
                        bool fadesIn)
{
    if (fromRest)
    {
        oversampler->reset();
        highPass.reset();
    }

    const auto amt = limitTo (amount, 0.0f, 1.0f);

    // Reallocates only when the copy needs more storage than it already holds. The copy is
    // delayed like the shaped part, which the oversampler delays.
    bandCopy.makeCopyOf (band, true);
    cleanDelay.process (preparedChannels (bandCopy, numChannels));

    auto block = preparedChannels (band, numChannels);
    highPass.process (juce::dsp::ProcessContextReplacing<float> (block));

    const auto k = amt * 1.2f;

    processOversampled (*oversampler, block, oversamplingCapacity (maxBlockSize),
                        [k] (juce::dsp::AudioBlock<float>& oversampled, int)
                        {
                            const auto numSamples = oversampled.getNumSamples();

                            for (size_t channel = 0; channel < oversampled.getNumChannels(); ++channel)
                            {
                                auto* samples = oversampled.getChannelPointer (channel);

                                for (size_t i = 0; i < numSamples; ++i)
                                {
                                    const auto x = samples[i];
                                    samples[i] = ((x * k) * x) * x + x;
                                }
                            }
                        });

    // The shaped high part, scaled, on top of the band as it entered.
    const auto numSamples = band.getNumSamples();

    for (int channel = 0; channel < (int) block.getNumChannels(); ++channel)
    {
        auto* out = band.getWritePointer (channel);
        const auto* dry = bandCopy.getReadPointer (channel);

        if (fade == nullptr)
        {
            for (int i = 0; i < numSamples; ++i)
                out[i] = amt * out[i] + dry[i];
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
                out[i] = (amt * fade->gainOf (fadesIn, i)) * out[i] + dry[i];
        }
    }
}

int ExciterStage::getLatencyInSamples() const
{
    return oversampler != nullptr ? (int) oversampler->getLatencyInSamples() : 0;
}
