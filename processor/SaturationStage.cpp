#include "SaturationStage.h"
#include "RangeLimit.h"
#include "SharedTypes.h"

void SaturationStage::prepare (double newSampleRate, int newMaxBlockSize, int newNumChannels)
{
    sampleRate = newSampleRate;
    maxBlockSize = newMaxBlockSize;
    numChannels = newNumChannels;

    oversampler4x.reset();
    oversampler4x = makeStageOversampler (numChannels, 2, maxBlockSize);
    oversampler16x.reset();
    oversampler16x = makeStageOversampler (numChannels, 4, maxBlockSize);

    harmonicShelf.prepare (stageSpec (4.0 * sampleRate, 4 * maxBlockSize, numChannels));

    const auto latency = getLatencyInSamples();
    pathDelay.prepare (numChannels, latency);
    skipDelay.prepare (numChannels, latency);
    skipDelay.setDelay (latency);
    dcBlocker.prepare (sampleRate, numChannels);

    reset();
}

void SaturationStage::reset()
{
    if (oversampler4x != nullptr)
        oversampler4x->reset();

    if (oversampler16x != nullptr)
        oversampler16x->reset();

    harmonicShelf.reset();
    pathDelay.reset();
    skipDelay.reset();
    dcBlocker.reset();
    cachedHarmonicReduction = -1.0f;
    cachedRateMultiplier = 0;
}

bool SaturationStage::usesHighPath (int modeIndex) const noexcept
{
    return useHighOversampling || modeIndex == static_cast<int> (SaturationMode::Wavefold);
}

void SaturationStage::process (juce::AudioBuffer<float>& band, float drive, float harmonicReduction, int modeIndex)
{
    const auto highPath = usesHighPath (modeIndex);
    auto* oversampler = highPath ? oversampler16x.get() : oversampler4x.get();

    if (oversampler == nullptr)
        return;

    const auto rateMultiplier = highPath ? 4 : 2;
    const auto d = limitTo (drive, 0.0f, 2.0f);
    const auto h = limitTo (harmonicReduction, 0.0f, 1.0f);
    const auto preGain = d * 2.0f + 1.0f;

    updateHarmonicShelf (h, rateMultiplier);

    const auto block = preparedChannels (band, numChannels);
    skipDelay.push (block);

    processOversampled (*oversampler, block, oversamplingCapacity (maxBlockSize),
                        [&] (juce::dsp::AudioBlock<float>& oversampled)
                        {
                            applySaturationCurve (oversampled, preGain, modeIndex);
                            harmonicShelf.process (juce::dsp::ProcessContextReplacing<float> (oversampled));
                        });

    pathDelay.setDelay (pathTopUp (highPath));
    pathDelay.process (block);
    dcBlocker.process (block);
}

int SaturationStage::pathTopUp (bool highPath) const noexcept
{
    return getLatencyInSamples() - wholeSamplesOf (highPath ? oversampler16x.get() : oversampler4x.get());
}

void SaturationStage::skip (juce::AudioBuffer<float>& band) noexcept
{
    skipDelay.process (preparedChannels (band, numChannels));
}

void SaturationStage::updateHarmonicShelf (float harmonicReduction, int rateMultiplier)
{
    // Exact comparison: a NaN never equals the cache, so it is always designed.
    if (harmonicReduction == cachedHarmonicReduction && rateMultiplier == cachedRateMultiplier)
        return;

    const auto gainDb = -3.0f - harmonicReduction * 21.0f;

    // Designed for 2x (low path) or 4x (high path) the host rate, whatever rate the shelf runs at.
    // The design is written into the shared coefficient object the filters already hold, so their
    // states carry on and nothing is allocated.
    *harmonicShelf.state = juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (
        rateMultiplier * sampleRate, shelfCornerHz, shelfQ, juce::Decibels::decibelsToGain (gainDb));

    cachedHarmonicReduction = harmonicReduction;
    cachedRateMultiplier = rateMultiplier;
}

int SaturationStage::wholeSamplesOf (const juce::dsp::Oversampling<float>* oversampler) noexcept
{
    return oversampler != nullptr ? (int) oversampler->getLatencyInSamples() : 0;
}

int SaturationStage::getLatencyInSamples() const
{
    return oversampler16x != nullptr ? wholeSamplesOf (oversampler16x.get()) : wholeSamplesOf (oversampler4x.get());
}
