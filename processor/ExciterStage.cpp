/*
 * Runs the exciter. prepare builds the oversampler, designs the high-pass once, sizes the copy
 * buffer and sets the clean delay to the oversampler's latency, so it must come before process.
 * Each block, process decides through acts and beginBlock whether the stage acts and whether it
 * starts from rest. If it acts, run copies and delays the band, high-passes it, applies x + k·x³
 * at the oversampled rate and adds the scaled result to the delayed copy; otherwise delayOnly
 * passes the band through the same delay. actedLastBlock is the state carried between blocks for
 * that decision.
 */
#include "ExciterStage.h"

#include "RangeLimit.h"
void ExciterStage::prepare (double sampleRate, int newMaxBlockSize, int newNumChannels)
{
    numChannels = newNumChannels;
    maxBlockSize = newMaxBlockSize;

    // The old oversampler is released before the new one is built.
    oversampler.reset();
    oversampler = makeStageOversampler (numChannels, (size_t) factorExponent, maxBlockSize);

    // The only design of the high-pass, written into its existing coefficient object.
    *highPass.state = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (sampleRate, highPassHz, highPassQ);
    highPass.prepare (stageSpec (sampleRate, maxBlockSize, numChannels));

    bandCopy.setSize (juce::jmax (0, numChannels), juce::jmax (0, maxBlockSize));
    bandCopy.clear();
    prepareAllChannels (allChannels, numChannels, maxBlockSize);

    // Follows the oversampler's creation, because the delay length is the new oversampler's
    // latency.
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
    // True only on a change from idle to acting: idle then acting gives true, and acting twice
    // gives false.
    const auto fromRest = acting && ! actedLastBlock;
    actedLastBlock = acting;
    return fromRest;
}

void ExciterStage::skip (juce::AudioBuffer<float>& band) noexcept
{
    // Recorded as idle, so the next block that acts starts its filters from rest.
    beginBlock (false);
    delayOnly (band);
}

void ExciterStage::delayOnly (juce::AudioBuffer<float>& band) noexcept
{
    cleanDelay.process (preparedChannels (band, numChannels));
}

float ExciterStage::amountAt (const LinearRamp& amount, int sampleInBlock) noexcept
{
    // Sample i takes the ramp's value i + 1 samples in, so the block's last sample takes the value
    // at numSamples, the same as amt in run. The result is clamped to 0..1.
    return limitTo (amount.valueAt (sampleInBlock + 1), 0.0f, 1.0f);
}

void ExciterStage::process (juce::AudioBuffer<float>& band, float amount, float on, const PathCrossfade* fade, bool fadesIn)
{
    LinearRamp still;
    // A ramp that has jumped to the amount holds it through the block.
    still.jumpTo (amount);
    process (band, still, on, fade, fadesIn);
}

void ExciterStage::process (juce::AudioBuffer<float>& band, const LinearRamp& amount, float on, const PathCrossfade* fade,
                            bool fadesIn)
{
    // Before prepare, the band is left untouched, not even delayed.
    if (oversampler == nullptr)
        return;

    const auto numSamples = band.getNumSamples();
    const auto acting = acts (amount, on, numSamples);
    const auto fromRest = beginBlock (acting);

    if (acting)
        run (band, amount, fromRest, fade, fadesIn);
    else
        delayOnly (band);
}

void ExciterStage::run (juce::AudioBuffer<float>& band, const LinearRamp& amount, bool fromRest, const PathCrossfade* fade,
                        bool fadesIn)
{
    const auto numSamples = band.getNumSamples();

    if (fromRest)
    {
        oversampler->reset();
        highPass.reset();
    }

    // While the amount moves, the samples up to its landing take their own; the rest the target.
    const auto moving = amount.movesWithin (numSamples) ? amount.samplesMoving (numSamples) : 0;
    const auto amt = limitTo (amount.valueAt (numSamples), 0.0f, 1.0f);

    // Reallocates only when the copy needs more storage than it already holds. The copy is
    // delayed like the shaped part, which the oversampler delays.
    bandCopy.makeCopyOf (band, true);
    cleanDelay.process (preparedChannels (bandCopy, numChannels));

    auto block = preparedChannels (band, numChannels);
    // From here the band holds only its high part; the full band survives in bandCopy.
    highPass.process (juce::dsp::ProcessContextReplacing<float> (block));

    // The cubic term: while the amount moves, the oversampled samples made from host sample s take
    // the factor of s's amount.
    processOversampled (*oversampler, block, oversamplingCapacity (maxBlockSize), allChannels,
                        [&] (juce::dsp::AudioBlock<float>& oversampled, int sliceStart)
                        {
                            const auto numOversampled = oversampled.getNumSamples();
                            // With amount 0.5, k = 0.6, so x = 0.5 becomes 0.5 + 0.6 × 0.125 =
                            // 0.575.
                            const auto steadyFactor = amt * 1.2f;
                            // Host samples of this slice still moving, clamped to the slice, then
                            // scaled by 4. With moving = 10, sliceStart = 8 and 64 oversampled
                            // samples (16 host samples), 2 host samples give 8 oversampled ones.
                            const auto movingHere = (size_t) juce::jlimit (0, (int) (numOversampled >> factorExponent),
                                                                           moving - sliceStart) << factorExponent;

                            for (size_t channel = 0; channel < oversampled.getNumChannels(); ++channel)
                            {
                                auto* samples = oversampled.getChannelPointer (channel);

                                for (size_t i = 0; i < movingHere; ++i)
                                {
                                    // Shifting by factorExponent maps each of the four oversampled
                                    // samples back to the host sample they came from.
                                    const auto k = amountAt (amount, sliceStart + (int) (i >> factorExponent)) * 1.2f;
                                    const auto x = samples[i];
                                    samples[i] = ((x * k) * x) * x + x;
                                }

                                for (size_t i = movingHere; i < numOversampled; ++i)
                                {
                                    const auto x = samples[i];
                                    samples[i] = ((x * steadyFactor) * x) * x + x;
                                }
                            }
                        });

    // The shaped high part, scaled, on top of the band as it entered.
    for (int channel = 0; channel < (int) block.getNumChannels(); ++channel)
    {
        // out holds the shaped high part; adding dry, the delayed band as it entered, restores the
        // full band.
        auto* out = band.getWritePointer (channel);
        const auto* dry = bandCopy.getReadPointer (channel);

        if (fade == nullptr)
        {
            for (int i = 0; i < moving; ++i)
                out[i] = amountAt (amount, i) * out[i] + dry[i];

            for (int i = moving; i < numSamples; ++i)
                out[i] = amt * out[i] + dry[i];
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const auto a = i < moving ? amountAt (amount, i) : amt;
                // The fade scales only the shaped part; the dry band always passes at unity.
                out[i] = (a * fade->gainOf (fadesIn, i)) * out[i] + dry[i];
            }
        }
    }
}

int ExciterStage::getLatencyInSamples() const
{
    // The oversampler's latency may be fractional; the cast to int truncates it to whole samples.
    return oversampler != nullptr ? (int) oversampler->getLatencyInSamples() : 0;
}
