#include "SaturationStage.h"
#include "RangeLimit.h"
#include "SharedTypes.h"

#include <cmath>
#include <utility>

void SaturationStage::prepare (double newSampleRate, int newMaxBlockSize, int newNumChannels)
{
    sampleRate = newSampleRate;
    maxBlockSize = newMaxBlockSize;
    numChannels = newNumChannels;

    oversampler4x.reset();
    oversampler4x = makeStageOversampler (numChannels, 2, maxBlockSize);
    oversampler16x.reset();
    oversampler16x = makeStageOversampler (numChannels, 4, maxBlockSize);

    for (auto& shelf : harmonicShelves)
        shelf.prepare (stageSpec (4.0 * sampleRate, 4 * maxBlockSize, numChannels));

    const auto latency = getLatencyInSamples();
    pathDelay.prepare (numChannels, latency);
    skipDelay.prepare (numChannels, latency);
    skipDelay.setDelay (latency);
    dcBlocker.prepare (sampleRate, numChannels);

    pathCopy.setSize (juce::jmax (0, numChannels), juce::jmax (0, maxBlockSize));
    prepareAllChannels (allChannels, numChannels, maxBlockSize);
    pathFade.prepare (sampleRate);
    glide.prepare (sampleRate);

    for (auto& curve : curves)
        curve.fade.prepare (sampleRate);

    reset();
}

void SaturationStage::clearStates()
{
    if (oversampler4x != nullptr)
        oversampler4x->reset();

    if (oversampler16x != nullptr)
        oversampler16x->reset();

    for (auto& shelf : harmonicShelves)
        shelf.reset();

    pathDelay.reset();
    skipDelay.reset();
    dcBlocker.reset();
}

void SaturationStage::reset()
{
    clearStates();

    cachedHarmonicReduction = -1.0f;
    cachedRateMultiplier = 0;
    otherShelfHarmonicReduction = -1.0f;
    otherShelfRateMultiplier = 0;
    shelfInUse = 0;
    shelfStepShelf = -1;

    pathFade.settle();
    glide.jumpTo (0.0f);
    highPathSelected = false;
    mode = 0;

    for (auto& curve : curves)
    {
        curve.mode = curve.outgoingMode = 0;
        curve.fade.settle();
    }

    stageRuns = lowRuns = highRuns = false;
    stageRan = lowRan = highRan = false;
    shelfRan = {};
}

bool SaturationStage::usesHighPath (int modeIndex) const noexcept
{
    return useHighOversampling || modeIndex == static_cast<int> (SaturationMode::Wavefold);
}

//==================================================================================================
void SaturationStage::process (juce::AudioBuffer<float>& band, float drive, float harmonicReduction, int modeIndex)
{
    beginBlock (true, modeIndex, harmonicReduction, false, false);
    shelfStretches.clear();

    if (shelfGlides())
        shelfStretches.addIfMoving (glide);

    LinearRamp still;
    still.jumpTo (drive);
    runBlock (band, still, nullptr);
    endBlock (band.getNumSamples());
}

void SaturationStage::skip (juce::AudioBuffer<float>& band) noexcept
{
    beginBlock (false, mode, glide.target(), false, false);
    skipBlock (band);
    endBlock (band.getNumSamples());
}

void SaturationStage::beginBlock (bool runs, int modeIndex, float harmonicReduction, bool takeOver, bool restart)
{
    const auto h = limitTo (harmonicReduction, 0.0f, 1.0f);
    const auto highPath = usesHighPath (modeIndex);

    if (restart)
    {
        stageRan = lowRan = highRan = false;
        shelfRan = {};
        pathFade.settle();
        highPathSelected = highPath;
    }

    if (highPath != highPathSelected)
    {
        if (runs && stageRan && ! takeOver)
        {
            // The path the band leaves has been running: it keeps running on its shelf and with its
            // curve while the new path starts on the other shelf, settles and takes over.
            pathFade.start (false);
            swapShelves();
        }
        else
        {
            // Nothing to fade from (the stage did not run), or the parameters' first values after a
            // reset: the shelf in use carries on, redesigned for the new path.
            pathFade.settle();
        }

        highPathSelected = highPath;
    }

    if (! runs)
        pathFade.settle();

    // A new harmonic reduction glides while the shelf is heard; otherwise it is simply taken.
    if (runs && stageRan && ! takeOver)
        glide.glideTo (h);
    else
        glide.jumpTo (h);

    mode = modeIndex;
    stageRuns = runs;

    const auto fading = runs && pathFade.isFading();
    highRuns = runs && (highPathSelected || fading);
    lowRuns = runs && (! highPathSelected || fading);

    followCurve (modeIndex, takeOver);
}

void SaturationStage::followCurve (int modeIndex, bool takeOver) noexcept
{
    for (const auto highPath : { false, true })
    {
        auto& curve = curves[(size_t) highPath];

        if (! runsPath (highPath))
        {
            curve.fade.settle();
            continue;
        }

        if (highPath != highPathSelected)
            continue;

        const auto heard = (highPath ? highRan : lowRan) && ! takeOver;

        if (! heard)
        {
            curve.mode = modeIndex;
            curve.fade.settle();
        }
        else if (modeIndex != curve.mode)
        {
            if (! curve.fade.isFading())
            {
                curve.outgoingMode = curve.mode;
                curve.mode = modeIndex;
                curve.fade.start (true);
            }
            else if (modeIndex == curve.outgoingMode)
            {
                // Back to the curve that is fading out: the fade turns round where it stands.
                std::swap (curve.mode, curve.outgoingMode);
                curve.fade.start (true);
            }
        }
    }
}

bool SaturationStage::pathStartsFromRest (bool highPath) const noexcept
{
    return highPath ? highRuns && ! highRan : lowRuns && ! lowRan;
}

bool SaturationStage::shelfStartsFromRest (int index) const noexcept
{
    const auto runsNow = index == shelfInUse ? stageRuns : isFadingPaths();
    return runsNow && ! shelfRan[(size_t) index];
}

void SaturationStage::endBlock (int numSamples) noexcept
{
    if (stageRuns)
    {
        pathFade.advance (numSamples);
        glide.advance (numSamples);
    }

    for (const auto highPath : { false, true })
        if (runsPath (highPath))
            curves[(size_t) highPath].fade.advance (numSamples);

    shelfRan[(size_t) shelfInUse] = stageRuns;
    shelfRan[(size_t) (1 - shelfInUse)] = lowRuns && highRuns;
    stageRan = stageRuns;
    lowRan = lowRuns;
    highRan = highRuns;
}

void SaturationStage::swapShelves() noexcept
{
    shelfInUse = 1 - shelfInUse;
    std::swap (cachedHarmonicReduction, otherShelfHarmonicReduction);
    std::swap (cachedRateMultiplier, otherShelfRateMultiplier);
}

//==================================================================================================
void SaturationStage::runBlock (juce::AudioBuffer<float>& band, const LinearRamp& drive, juce::AudioBuffer<float>* skipped)
{
    // Without the in-use path's oversampler (before prepare) the band is left as it is.
    if (oversamplerFor (highPathSelected) == nullptr)
        return;

    const auto block = preparedChannels (band, numChannels);

    if (skipped != nullptr)
    {
        skipped->makeCopyOf (band, true);
        skipDelay.process (preparedChannels (*skipped, numChannels));
    }
    else
    {
        skipDelay.push (block);
    }

    for (const auto highPath : { false, true })
    {
        if (pathStartsFromRest (highPath))
        {
            if (auto* oversampler = oversamplerFor (highPath))
                oversampler->reset();

            if (! highPath)
                pathDelay.reset();
        }
    }

    for (int index = 0; index < 2; ++index)
        if (shelfStartsFromRest (index))
            harmonicShelves[(size_t) index].reset();

    if (dcBlockerStartsFromRest())
        dcBlocker.reset();

    if (! isFadingPaths())
    {
        runPath (highPathSelected, block, drive);
    }
    else
    {
        // Both paths over the same input: the outgoing one over a copy, then blended in.
        pathCopy.makeCopyOf (band, true);
        const auto outgoing = preparedChannels (pathCopy, numChannels);

        runPath (! highPathSelected, outgoing, drive);
        runPath (highPathSelected, block, drive);

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            pathFade.blendInto (block.getChannelPointer (channel), outgoing.getChannelPointer (channel),
                                (int) block.getNumSamples(), true);
    }

    dcBlocker.process (block);
}

void SaturationStage::runPath (bool highPath, const juce::dsp::AudioBlock<float>& block, const LinearRamp& drive)
{
    auto* oversampler = oversamplerFor (highPath);

    if (oversampler == nullptr)
        return;

    const auto curveIndex = modeFor (highPath);
    const auto curveFading = curveFades (highPath);
    const auto& curveFade = getCurveFade (highPath);
    const auto shelfIndex = shelfIndexFor (highPath);
    const auto rateMultiplier = rateMultiplierFor (highPath);
    const auto factorExponent = highPath ? 4 : 2;

    const auto numSamples = (int) block.getNumSamples();
    const auto driveMoves = drive.movesWithin (numSamples);
    const auto movingSamples = drive.samplesMoving (numSamples);
    const auto steadyPreGain = preGainFor (drive.valueAt (numSamples));

    processOversampled (*oversampler, block, oversamplingCapacity (maxBlockSize), allChannels,
                        [&] (juce::dsp::AudioBlock<float>& oversampled, int sliceStart)
                        {
                            // While the drive moves, each host sample's oversampled samples take its
                            // pre-gain; once it has landed, the rest of the slice takes the target's.
                            const auto moving = driveMoves ? juce::jlimit (0, (int) (oversampled.getNumSamples() >> factorExponent),
                                                                           movingSamples - sliceStart)
                                                           : 0;

                            const auto preGainAt = [&] (int s)
                            {
                                return s < moving ? preGainFor (drive.valueAt (sliceStart + s + 1)) : steadyPreGain;
                            };

                            if (curveFading)
                            {
                                applySaturationCurveBlend (oversampled, factorExponent, outgoingModeFor (highPath), curveIndex,
                                                           curveFade, sliceStart, preGainAt);
                            }
                            else
                            {
                                // A slice the drive moves through to its end has no steady part.
                                const auto movingLength = (size_t) moving << factorExponent;

                                if (moving > 0)
                                    applySaturationCurveFollowing (oversampled.getSubBlock (0, movingLength), factorExponent,
                                                                   curveIndex, preGainAt);

                                if (movingLength < oversampled.getNumSamples())
                                    applySaturationCurve (oversampled.getSubBlock (movingLength), steadyPreGain, curveIndex);
                            }
                            runShelf (shelfIndex, rateMultiplier, oversampled, sliceStart, factorExponent);
                        });

    if (! highPath)
    {
        pathDelay.setDelay (pathTopUp (false));
        pathDelay.process (block);
    }
}

void SaturationStage::runShelf (int index, int rateMultiplier, juce::dsp::AudioBlock<float>& oversampled,
                                int sliceStart, int factorExponent)
{
    auto& shelf = harmonicShelves[(size_t) index];
    const auto follows = shelfFollowsGlide (index);
    const auto factor = 1 << factorExponent;
    const auto sliceLength = (int) (oversampled.getNumSamples() >> factorExponent);

    // The shelf in use follows the glide (at rest: the design for the harmonic reduction itself),
    // stretch by stretch; the outgoing path's shelf keeps the design it has.
    for (int start = 0; start < sliceLength;)
    {
        const auto offset = sliceStart + start;
        auto length = shelfStretches.stretchFrom (offset, sliceLength - start);

        // The driver's stretches hold this glide's design points whenever it moves; cutting at
        // them here as well keeps every stretch within one step whoever set the stretches.
        if (follows)
            length = juce::jmin (length, glide.stretchFrom (offset, sliceLength - start));

        auto stretch = oversampled.getSubBlock ((size_t) (start << factorExponent), (size_t) (length << factorExponent));

        if (follows && beginShelfStretch (offset, rateMultiplier, factor))
        {
            shelfStep.runPerSample (shelfSections(), stretch, shelfSampleAt (offset, factor));
            endShelfStretch (offset, length, factor);
        }
        else
        {
            shelf.process (juce::dsp::ProcessContextReplacing<float> (stretch));
        }

        start += length;
    }
}

bool SaturationStage::beginShelfStretch (int offset, int rateMultiplier, int factor)
{
    const auto& ramp = glide.ramp();

    if (! DesignPoints::isMovingAt (ramp, offset))
    {
        shelfStepShelf = -1;
        updateHarmonicShelf (glide.target(), rateMultiplier);
        return false;
    }

    const auto position = DesignPoints::positionOf (ramp, offset);
    const auto sample = position * factor;

    if (DesignPoints::stepStartsAt (ramp, offset) || shelfStepShelf != shelfInUse || shelfStepFactor != factor
        || shelfStepRateMultiplier != rateMultiplier || ! shelfStep.covers (sample))
    {
        const auto from = CoefficientStep::inForce (shelfSections(), 1);
        const auto h = DesignPoints::designValueFor (ramp, offset);
        updateHarmonicShelf (h, rateMultiplier);
        shelfStep.begin (shelfSections(), 1, from, sample, DesignPoints::stepEndOf (ramp, position) * factor);
        shelfStepHarmonicReduction = h;
        shelfStepRateMultiplier = rateMultiplier;
        shelfStepShelf = shelfInUse;
        shelfStepFactor = factor;

        // Until the step's last sample has run, the shelf holds no design.
        if (shelfStep.moves())
        {
            cachedHarmonicReduction = -1.0f;
            cachedRateMultiplier = 0;
        }
    }

    return shelfStep.moves();
}

void SaturationStage::endShelfStretch (int offset, int length, int factor) noexcept
{
    const auto last = shelfSampleAt (offset + length, factor) - 1;
    shelfStep.settleAfter (shelfSections(), last);

    if (shelfStep.endsWith (last))
    {
        cachedHarmonicReduction = shelfStepHarmonicReduction;
        cachedRateMultiplier = shelfStepRateMultiplier;
    }
}

int SaturationStage::pathTopUp (bool highPath) const noexcept
{
    return getLatencyInSamples() - wholeSamplesOf (oversamplerFor (highPath));
}

void SaturationStage::skipBlock (juce::AudioBuffer<float>& band) noexcept
{
    skipDelay.process (preparedChannels (band, numChannels));
}

void SaturationStage::updateHarmonicShelf (float harmonicReduction, int rateMultiplier)
{
    // A harmonic reduction that is not a number names no design (the gain formula would turn it
    // into a shelf with a double pole on the unit circle): the last good shelf stays.
    if (std::isnan (harmonicReduction)
        || (harmonicReduction == cachedHarmonicReduction && rateMultiplier == cachedRateMultiplier))
        return;

    const auto gainDb = -3.0f - harmonicReduction * 21.0f;
    const auto from = CoefficientStep::inForce (shelfSections(), 1);

    // Designed for 2x (low path) or 4x (high path) the host rate, whatever rate the shelf runs at.
    // The design is written into the shared coefficient object the filters already hold, so their
    // states carry on and nothing is allocated; one that is not finite is not kept.
    *harmonicShelf().state = juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (
        rateMultiplier * sampleRate, shelfCornerHz, shelfQ, juce::Decibels::decibelsToGain (gainDb));
    CoefficientStep::keepFiniteDesign (shelfSections(), 1, from);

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
