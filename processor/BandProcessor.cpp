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
}

void BandProcessor::reset()
{
    saturation.reset();
    tilt.reset();
    exciter.reset();
    ramps.rest();
    lowPass.reset();
    highPass.reset();
}

void BandProcessor::process (juce::AudioBuffer<float>& band, int numProcessedChannels, int numSamples,
                             float lift, float exciterEnabled, float gainDb)
{
    split (band, numSamples);

    const auto drive = ramps[RampSlot::Drive].current;
    const auto harmonicReduction = ramps[RampSlot::HarmonicReduction].current;
    const auto tiltDb = ramps[RampSlot::Tilt].current;
    const auto exciterAmount = ramps[RampSlot::ExciterAmount].current;
    const auto exciterOn = ramps[RampSlot::ExciterOn].current;

    // A stage that does not run still delays the band as it would have, so the band always
    // leaves with the same delay.
    if (lift > 0.001f)
    {
        saturation.process (band, drive, harmonicReduction, ramps.modeIndex);
        tilt.process (band, tiltDb);
    }
    else
    {
        saturation.skip (band);
    }

    if (exciterEnabled > 0.5f && lift > 0.001f)
        exciter.process (band, exciterAmount, exciterOn);
    else
        exciter.skip (band);

    if (std::abs (gainDb) > 0.01f)
    {
        const auto factor = juce::Decibels::decibelsToGain (gainDb);

        for (int channel = 0; channel < numProcessedChannels; ++channel)
            juce::FloatVectorOperations::multiply (band.getWritePointer (channel), factor, numSamples);
    }
}

void BandProcessor::split (juce::AudioBuffer<float>& band, int numSamples)
{
    juce::dsp::AudioBlock<float> block (band.getArrayOfWritePointers(), (size_t) band.getNumChannels(), (size_t) numSamples);
    highPass.process (block);
    lowPass.process (block);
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
