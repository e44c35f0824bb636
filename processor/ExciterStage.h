#pragma once

#include "CompensationDelay.h"
#include "LinearRamp.h"
#include "PathCrossfade.h"
#include "StageBlocks.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

// Adds upper harmonics to a band: high-passes it at 3500 Hz, shapes that part with a cubic term at
// 4x the host rate and adds it, scaled by the amount, to the band as it entered the stage, delayed
// by the oversampler's latency so that both parts line up.
//
// Whether or not it acts, the band leaves the stage delayed by getLatencyInSamples(): while the
// exciter is idle (or skipped, through skip()) the band goes through that same clean delay, which
// therefore always holds the recent band and can switch at any block. The high-pass and the
// oversampler run only while the exciter acts; when it acts again after a block in which it did
// not, they start from rest, so they never play what they held when it stopped.
//
// The amount follows its ramp through the block: each host sample takes the amount the ramp has at
// it, both in the cubic term of the oversampled samples made from it and in the blend. The stage
// acts in a block when the amount is above 0.001 anywhere in it.
//
// Real-time rules: prepare() allocates (the oversampler anew, filter states, the copy buffers, the
// delay) and designs the high-pass once. process() and skip() allocate nothing, except that the
// copy buffer grows for a block longer than any before. reset() clears filter states, the delay
// and the copy buffer, keeps allocations.
class ExciterStage
{
public:
    void prepare (double sampleRate, int newMaxBlockSize, int newNumChannels);

    // Processes the band in place with the band's current exciter amount (0..1) and switch value;
    // while the switch is at or below 0 or the amount at or below 0.001 it only delays the band.
    // When a crossfade is given, the shaped part is added with the gain that fade gives its
    // incoming or its outgoing path (the exciter then fades in or out with the stages before it).
    void process (juce::AudioBuffer<float>& band, const LinearRamp& amount, float on,
                  const PathCrossfade* fade = nullptr, bool fadesIn = true);

    // The same at a constant amount.
    void process (juce::AudioBuffer<float>& band, float amount, float on,
                  const PathCrossfade* fade = nullptr, bool fadesIn = true);

    // The amount sample i of a block takes (0..1), i + 1 samples into the ramp.
    static float amountAt (const LinearRamp& amount, int sampleInBlock) noexcept;

    // The band when the exciter does not run: delayed by getLatencyInSamples(), nothing else.
    void skip (juce::AudioBuffer<float>& band) noexcept;

    // process() and skip() for a block whose start the band has already decided (acts() and
    // beginBlock()): the exciter acting, from rest when fromRest is true, or only delaying.
    void run (juce::AudioBuffer<float>& band, const LinearRamp& amount, bool fromRest, const PathCrossfade* fade,
              bool fadesIn);
    void delayOnly (juce::AudioBuffer<float>& band) noexcept;

    void reset();

    // True when process() would act with this amount and switch value.
    bool acts (float amount, float on) const noexcept { return oversampler != nullptr && on > 0.0f && amount > 0.001f; }

    // True when process() would act in a block of numSamples with this amount ramp and switch value.
    bool acts (const LinearRamp& amount, float on, int numSamples) const noexcept
    {
        return acts (amount.largestIn (numSamples), on);
    }

    // Notes whether the exciter acts in this block; true when it acts after a block in which it did
    // not, so its high-pass and oversampler must start from rest (process() clears them then; the
    // band engine, which runs the filters itself, clears its own).
    bool beginBlock (bool acting) noexcept;

    // The latency of the oversampler in whole host samples, truncated; 0 before prepare().
    int getLatencyInSamples() const;

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler; // the shaping runs at 4x the host rate
    StageFilter highPass;                                              // selects the part that is shaped
    juce::AudioBuffer<float> bandCopy;                            // the band as it entered the stage
    CompensationDelay cleanDelay;                                 // delays the clean band by the latency
    int numChannels = 0;
    int maxBlockSize = 0;

    static constexpr float highPassHz = 3500.0f;
    static constexpr float highPassQ = 0.707f;
    static constexpr int factorExponent = 2; // the shaping runs at 4x the host rate

private:
    bool actedLastBlock = false;
    juce::AudioBuffer<float> allChannels; // a block with fewer channels on its way through the oversampler
};
