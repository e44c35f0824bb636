#include "BandProcessor.h"

#include <cmath>

void BandProcessor::prepare (double sampleRate, int maxBlockSize, int numChannels)
{
    saturation.prepare (sampleRate, maxBlockSize, numChannels);
    tilt.prepare (sampleRate, maxBlockSize, numChannels);
    exciter.prepare (sampleRate, maxBlockSize, numChannels);
    ramps.reset (sampleRate);

    const auto spec = stageSpec (sampleRate, maxBlockSize, numChannels);
    lowPass.prepare (spec);
    highPass.prepare (spec);
    outgoingLowPass.prepare (spec);

    gateFade.prepare (sampleRate);
    gain.setMoveTime (sampleRate, LinearRamp::controlMoveSeconds);
    skipCopy.setSize (juce::jmax (0, numChannels), juce::jmax (0, maxBlockSize));
    edgeCopy.setSize (juce::jmax (0, numChannels), juce::jmax (0, maxBlockSize));
    forgetBlocks();
}

void BandProcessor::reset()
{
    saturation.reset();
    tilt.reset();
    exciter.reset();
    ramps.rest();
    lowPass.reset();
    highPass.reset();
    outgoingLowPass.reset();
    forgetBlocks();
}

void BandProcessor::forgetBlocks() noexcept
{
    ranLastBlock = false;
    startsAnew = false;
    valuesFromParameters = false;
    stagesOn = false;
    gateFade.settle();
    gain.jumpTo (1.0f);
    gainApplies = false;
    splitRole = SplitRole::steady;
    splitFade = nullptr;
    upperEdgeSwapped = upperEdgeRestarts = false;
}

void BandProcessor::swapUpperEdge() noexcept
{
    lowPass.swapWith (outgoingLowPass);
    upperEdgeSwapped = true;
}

void BandProcessor::clearStates()
{
    lowPass.reset();
    highPass.reset();
    saturation.clearStates();
    tilt.reset();
    exciter.reset();
}

//==================================================================================================
void BandProcessor::beginBlock (float lift, float gainDb)
{
    startsAnew = ! ranLastBlock;
    upperEdgeRestarts = upperEdgeSwapped;
    upperEdgeSwapped = false;

    // The harmonic reduction and the curve the ramps give before their first values from the
    // parameters are placeholders: the change to the parameters' values is taken as it comes.
    const auto takeOver = ! valuesFromParameters;
    valuesFromParameters = ramps.fromParameters;

    const auto gateOn = lift > 0.001f;

    if (startsAnew)
    {
        // Every state starts from rest (here the stages' own, in the band engine its lanes), and
        // the stages count as not having run.
        clearStates();
        stagesOn = gateOn;
        gateFade.settle();
        tilt.idle();
        exciter.beginBlock (false);
    }
    else if (gateOn != stagesOn)
    {
        // The skip path is always current; the stages start from rest unless a fade to them is
        // still under way (then they come back from where they are).
        stagesOn = gateOn;
        gateFade.start (! gateOn);
    }

    saturation.beginBlock (stagesRun(), ramps.modeIndex, ramps[RampSlot::HarmonicReduction].current(), takeOver,
                           startsAnew);

    // A new gain moves from where the gain stands; at rest it is applied as a constant, and not at
    // all within 0.01 dB of unity. A band starting anew takes it at once.
    gainApplies = std::abs (gainDb) > 0.01f;
    const auto factor = gainApplies ? juce::Decibels::decibelsToGain (gainDb) : 1.0f;

    if (startsAnew)
        gain.jumpTo (factor);
    else
        gain.moveTo (factor);
}

void BandProcessor::decideStages (float exciterEnabled, int numSamples) noexcept
{
    tiltFromRest = tilt.beginBlock (stagesRun());
    exciterActing = exciterMayRun (exciterEnabled)
                    && exciter.acts (ramps[RampSlot::ExciterAmount], ramps[RampSlot::ExciterOn].current(), numSamples);
    exciterFromRest = exciter.beginBlock (exciterActing);
}

void BandProcessor::endBlock (int numSamples) noexcept
{
    gateFade.advance (numSamples);
    saturation.endBlock (numSamples);
    ramps.advance (numSamples);
    gain.advance (numSamples);
    ranLastBlock = true;
}

void BandProcessor::process (juce::AudioBuffer<float>& band, int numProcessedChannels, int numSamples)
{
    if (upperEdgeStartsFromRest())
        lowPass.reset();

    split (band, numSamples);

    const auto& drive = ramps[RampSlot::Drive];
    const auto& tiltDb = ramps[RampSlot::Tilt];
    const auto& exciterAmount = ramps[RampSlot::ExciterAmount];

    // A stage that does not run still delays the band as it would have, so the band always
    // leaves with the same delay.
    if (stagesRun())
    {
        const auto fading = skipHeard();
        saturation.runBlock (band, drive, fading ? &skipCopy : nullptr);
        tilt.run (band, tiltDb, tiltFromRest);

        if (fading)
        {
            const auto block = preparedChannels (band, saturation.numChannels);
            const auto skipped = preparedChannels (skipCopy, saturation.numChannels);

            for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
                gateFade.blendInto (block.getChannelPointer (channel), skipped.getChannelPointer (channel), numSamples,
                                    stagesOn);
        }
    }
    else
    {
        saturation.skipBlock (band);
    }

    // The exciter runs with the stages, and fades in or out with them while the gate moves.
    if (exciterActing)
        exciter.run (band, exciterAmount, exciterFromRest, gateFade.isFading() ? &gateFade : nullptr, stagesOn);
    else
        exciter.delayOnly (band);

    if (gainMoves (numSamples))
    {
        for (int channel = 0; channel < numProcessedChannels; ++channel)
        {
            auto* samples = band.getWritePointer (channel);

            for (int i = 0; i < numSamples; ++i)
                samples[i] *= gainAt (i);
        }
    }
    else if (appliesGain())
    {
        for (int channel = 0; channel < numProcessedChannels; ++channel)
            juce::FloatVectorOperations::multiply (band.getWritePointer (channel), gain.valueAt (numSamples), numSamples);
    }

    if (splitRole == SplitRole::leaves)
        applySplitGain (band, numProcessedChannels, numSamples);
}

void BandProcessor::split (juce::AudioBuffer<float>& band, int numSamples)
{
    juce::dsp::AudioBlock<float> block (band.getArrayOfWritePointers(), (size_t) band.getNumChannels(), (size_t) numSamples);
    highPass.process (block);

    if (splitRole != SplitRole::upperEdgeChanges)
    {
        lowPass.process (block);
    }
    else
    {
        // Both upper edges over the band, the new one taking over.
        edgeCopy.makeCopyOf (band, true);
        juce::dsp::AudioBlock<float> outgoing (edgeCopy.getArrayOfWritePointers(), (size_t) band.getNumChannels(),
                                               (size_t) numSamples);
        lowPass.process (block);
        outgoingLowPass.process (outgoing);

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            splitFade->blendInto (block.getChannelPointer (channel), outgoing.getChannelPointer (channel), numSamples, true);
    }

    if (splitRole == SplitRole::arrives)
        applySplitGain (band, band.getNumChannels(), numSamples);
}

void BandProcessor::applySplitGain (juce::AudioBuffer<float>& band, int numChannels, int numSamples) const noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = band.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
            samples[i] *= splitGainAt (i);
    }
}

int BandProcessor::getLatencyInSamples() const
{
    return saturation.getLatencyInSamples() + exciter.getLatencyInSamples();
}

int BandProcessor::designLatency()
{
    SaturationStage saturationStage;
    ExciterStage exciterStage;
    saturationStage.prepare (44100.0, 1, 1);
    exciterStage.prepare (44100.0, 1, 1);
    return saturationStage.getLatencyInSamples() + exciterStage.getLatencyInSamples();
}
