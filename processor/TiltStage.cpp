#include "TiltStage.h"

#include <cmath>

namespace
{
    float clampedTilt (float tiltDb) noexcept
    {
        return tiltDb < -TiltStage::maxTiltDb ? -TiltStage::maxTiltDb : juce::jmin (tiltDb, TiltStage::maxTiltDb);
    }
}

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
    stepCurrent = false;
    ranLastBlock = false;
}

bool TiltStage::beginBlock (bool runs) noexcept
{
    const auto fromRest = runs && ! ranLastBlock;
    ranLastBlock = runs;

    // A step the stage left part way is joined anew where the stage runs again.
    if (! runs || fromRest)
        stepCurrent = false;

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
    // On its own, the stage's stretches are cut at its own design points.
    stretches.clear();
    stretches.addIfMoving (tiltDb);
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

    if (numSamples == 0 && ! tiltDb.isMoving())
        updateShelves (tiltDb.target());

    for (int start = 0; start < numSamples;)
    {
        // The driver's stretches hold this ramp's design points whenever it moves; cutting at them
        // here as well keeps every stretch within one step whoever set the stretches.
        const auto length = juce::jmin (stretches.stretchFrom (start, numSamples - start),
                                        DesignPoints::stretchFrom (tiltDb, start, numSamples - start));
        auto stretch = block.getSubBlock ((size_t) start, (size_t) length);

        if (beginStretch (tiltDb, start))
        {
            step.runPerSample (sections(), stretch, DesignPoints::positionOf (tiltDb, start));
            endStretch (tiltDb, start, length);
        }
        else
        {
            const juce::dsp::ProcessContextReplacing<float> context (stretch);
            lowShelf.process (context);
            highShelf.process (context);
        }

        start += length;
    }
}

bool TiltStage::beginStretch (const LinearRamp& tiltDb, int offset)
{
    if (! DesignPoints::isMovingAt (tiltDb, offset))
    {
        stepCurrent = false;
        updateShelves (tiltDb.target());
        return false;
    }

    const auto position = DesignPoints::positionOf (tiltDb, offset);

    if (DesignPoints::stepStartsAt (tiltDb, offset) || ! stepCurrent || ! step.covers (position))
    {
        const auto from = CoefficientStep::inForce (sections(), 2);
        const auto t = clampedTilt (DesignPoints::designValueFor (tiltDb, offset));
        updateShelves (t);
        step.begin (sections(), 2, from, position, DesignPoints::stepEndOf (tiltDb, position));
        stepTiltDb = t;
        stepCurrent = true;

        // Until the step's last sample has run, the shelves hold no design.
        if (step.moves())
            cachedTiltDb = std::numeric_limits<float>::infinity();
    }

    return step.moves();
}

void TiltStage::endStretch (const LinearRamp& tiltDb, int offset, int length) noexcept
{
    const auto last = DesignPoints::positionOf (tiltDb, offset + length - 1);
    step.settleAfter (sections(), last);

    if (step.endsWith (last))
        cachedTiltDb = stepTiltDb;
}

void TiltStage::updateShelves (float tiltDb)
{
    const auto t = clampedTilt (tiltDb);

    // A tilt that is not a number names no design (the gain formula would turn it into shelves
    // with a double pole on the unit circle): the last good shelves stay.
    if (std::isnan (t))
        return;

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
    // and nothing is allocated; a design that is not finite leaves the last good one in force.
    const auto from = CoefficientStep::inForce (sections(), 2);

    using Design = juce::dsp::IIR::ArrayCoefficients<float>;
    *lowShelf.state  = Design::makeLowShelf  (sampleRate, cornerHz, shelfQ, lowGainFactor);
    *highShelf.state = Design::makeHighShelf (sampleRate, cornerHz, shelfQ, highGainFactor);

    CoefficientStep::keepFiniteDesign (sections(), 2, from);
}
