#include "TiltStage.h"

void TiltStage::prepare (double newSampleRate, int maxBlockSize, int newNumChannels)
{
    sampleRate = newSampleRate;
    numChannels = newNumChannels;

    designShelves (1.0f, 1.0f);

    const auto spec = stageSpec (sampleRate, maxBlockSize, numChannels);
    lowShelf.prepare (spec);
    highShelf.prepare (spec);

    reset();
}

void TiltStage::reset()
{
    lowShelf.reset();
    highShelf.reset();
    cachedTiltDb = std::numeric_limits<float>::infinity();
    ranLastBlock = false;
}

bool TiltStage::beginBlock (bool runs) noexcept
{
    const auto fromRest = runs && ! ranLastBlock;
    ranLastBlock = runs;
    return fromRest;
}

void TiltStage::process (juce::AudioBuffer<float>& band, float tiltDb)
{
    LinearRamp still;
    still.jumpTo (tiltDb);
    process (band, still);
}

void TiltStage::process (juce::AudioBuffer<float>& band, const LinearRamp& tiltDb)
{
    run (band, tiltDb, beginBlock (true));
}

void TiltStage::run (juce::AudioBuffer<float>& band, const LinearRamp& tiltDb, bool fromRest)
{
    if (fromRest)
    {
        lowShelf.reset();
        highShelf.reset();
    }

    auto block = preparedChannels (band, numChannels);

    if (block.getNumChannels() == 0)
        return;

    const auto numSamples = (int) block.getNumSamples();

    if (numSamples == 0)
        updateShelves (tiltDb.current());

    for (int start = 0; start < numSamples;)
    {
        const auto length = stretchAt (start, numSamples);
        updateShelves (tiltDb.valueAt (start + length));

        auto stretch = block.getSubBlock ((size_t) start, (size_t) length);
        const juce::dsp::ProcessContextReplacing<float> context (stretch);
        lowShelf.process (context);
        highShelf.process (context);
        start += length;
    }
}

void TiltStage::updateShelves (float tiltDb)
{
    const auto t = tiltDb < -maxTiltDb ? -maxTiltDb : juce::jmin (tiltDb, maxTiltDb);

    // Exact comparison: a NaN never equals the cache, so it is always designed.
    if (t != cachedTiltDb)
    {
        cachedTiltDb = t;
        designShelves (juce::Decibels::decibelsToGain (-t * 0.5f),
                       juce::Decibels::decibelsToGain (t * 0.5f));
    }
}

void TiltStage::designShelves (float lowGainFactor, float highGainFactor)
{
    // Written into the coefficient objects the filters already share, so their states carry on
    // and nothing is allocated.
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;
    *lowShelf.state  = Design::makeLowShelf  (sampleRate, cornerHz, shelfQ, lowGainFactor);
    *highShelf.state = Design::makeHighShelf (sampleRate, cornerHz, shelfQ, highGainFactor);
}
