/*
 * Runs juce::dsp::Oversampling's polyphase half-band IIR chain for eight lanes. prepare designs
 * each 2x stage's allpass coefficients with the values the JUCE oversampler uses, gives each stage
 * its own frame buffer, and reads the latency and the compensating Thiran delay from a reference
 * JUCE oversampler. processSamplesUp runs the stages upward and returns the last, highest-rate
 * buffer. processSamplesDown must follow it, running the stages back down into the caller's frames
 * and then the Thiran delay. The states of lanes left out of the up call's mask are saved before
 * the pass and restored after it.
 */
#include "LaneOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace
{
    void copyAllpassCoefficients (const juce::dsp::FilterDesign<float>::IIRPolyphaseAllpassStructure& structure,
                                  float* coefficients, int& count)
    {
        // As juce::dsp::Oversampling's polyphase stage keeps them: the direct path's sections, then
        // the delayed path's without its leading pure delay.
        count = 0;

        for (int i = 0; i < structure.directPath.size(); ++i)
            coefficients[count++] = structure.directPath.getObjectPointer (i)->coefficients[0];

        for (int i = 1; i < structure.delayedPath.size(); ++i)
            coefficients[count++] = structure.delayedPath.getObjectPointer (i)->coefficients[0];
    }

    // The Thiran delay juce::dsp::Oversampling sets up for its integer latency, from the latency of
    // its filters: the fractional delay of its updateDelayLine, then DelayLine::setDelay with the
    // oversampler's maximum of 8 samples.
    void designThiranDelay (LaneThiranDelay& delay, bool& active, float uncompensatedLatency)
    {
        // For a latency of 5.3, fractionalDelay is about 1 - 0.3 = 0.7. For 5.8 it is about 0.2,
        // below 0.618, so it becomes 1.2. A whole-number latency gives 1, which becomes 0.
        auto fractionalDelay = 1.0f - (uncompensatedLatency - std::floor (uncompensatedLatency));

        if (fractionalDelay == 1.0f)
            fractionalDelay = 0.0f;
        else if (fractionalDelay < 0.618f)
            fractionalDelay += 1.0f;

        active = fractionalDelay > 0.0f;

        constexpr int maximumDelay = 8;
        const auto limited = juce::jlimit (0.0f, (float) maximumDelay, fractionalDelay);
        delay.ringSize = juce::jmax (4, maximumDelay + 1);
        delay.delayInt = static_cast<int> (std::floor (limited));
        delay.delayFrac = limited - (float) delay.delayInt;

        // This keeps the fractional part at 0.618 or above wherever a whole sample can be
        // borrowed: 1.2 gives delayInt 1 and delayFrac 0.2, which become 0 and 1.2.
        if (delay.delayFrac < 0.618f && delay.delayInt >= 1)
        {
            delay.delayFrac++;
            delay.delayInt--;
        }

        // The first-order allpass coefficient: delayFrac 0.7 gives 0.3 / 1.7, about 0.176, and 1.2
        // gives -0.2 / 2.2, about -0.091.
        delay.alpha = (1 - delay.delayFrac) / (1 + delay.delayFrac);
    }
}

void LaneOversampler::prepare (int factorExponent, int newMaxBlockSize)
{
    jassert (factorExponent >= 1 && factorExponent <= 4);
    // Debug builds assert on a bad exponent; release builds clamp it to 1..4, that is 2x to 16x.
    factorExponent = juce::jlimit (1, 4, factorExponent);
    maxBlockSize = juce::jmax (1, newMaxBlockSize);
    kernels = &activeLaneKernels();

    stages.assign ((size_t) factorExponent, LaneHalfBandStage {});
    heldStages.assign ((size_t) factorExponent, LaneHalfBandStage {});
    running = allLanes;
    stageFrames.assign ((size_t) factorExponent, {});

    using Design = juce::dsp::FilterDesign<float>;

    for (int n = 0; n < factorExponent; ++n)
    {
        // The values juce::dsp::Oversampling's constructor gives stage n at maximum quality.
        const auto transitionUp   = 0.10f * (n == 0 ? 0.5f : 1.0f);
        const auto transitionDown = 0.12f * (n == 0 ? 0.5f : 1.0f);
        const auto stopbandUp     = -90.0f + 10.0f * (float) n;
        const auto stopbandDown   = -75.0f + 10.0f * (float) n;

        auto& stage = stages[(size_t) n];
        copyAllpassCoefficients (Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionUp, stopbandUp),
                                 stage.upCoefficients, stage.numUpCoefficients);
        copyAllpassCoefficients (Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionDown, stopbandDown),
                                 stage.downCoefficients, stage.numDownCoefficients);

        // Stage n writes at 2^(n+1) times the base rate: with maxBlockSize 512 and n 1, that is
        // 2048 frames of eight floats.
        stageFrames[(size_t) n].assign ((size_t) (maxBlockSize << (n + 1)) * laneCount, 0.0f);
    }

    // The latencies come from a JUCE oversampler of the same configuration, read once with and
    // once without its integer-latency compensation.
    juce::dsp::Oversampling<float> reference (1, (size_t) factorExponent,
                                              juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                              true, true);
    reference.initProcessing (1);
    latencyInSamples = reference.getLatencyInSamples();
    // Without compensation the reported latency is the filters' own, possibly fractional one,
    // which designThiranDelay turns into the compensating delay; latencyInSamples keeps the
    // compensated figure.
    reference.setUsingIntegerLatency (false);
    designThiranDelay (delay, delayActive, reference.getLatencyInSamples());

    reset();
}

void LaneOversampler::reset() noexcept
{
    for (auto& stage : stages)
    {
        std::fill (std::begin (stage.upStates), std::end (stage.upStates), LaneValues {});
        std::fill (std::begin (stage.downStates), std::end (stage.downStates), LaneValues {});
        stage.downDelay = {};
    }

    for (auto& frames : stageFrames)
        std::fill (frames.begin(), frames.end(), 0.0f);

    std::fill (std::begin (delay.ring), std::end (delay.ring), LaneValues {});
    delay.lastOutput = {};
    delay.position = 0;
}

void LaneOversampler::resetLanes (LaneMask lanes) noexcept
{
    // The delay's ring position is shared by all lanes; a ring of zeros reads the same at any
    // position, so the lane's past samples are simply cleared.
    for (int lane = 0; lane < laneCount; ++lane)
    {
        if (! containsLane (lanes, lane))
            continue;

        for (auto& stage : stages)
        {
            for (int k = 0; k < maxHalfBandCoefficients; ++k)
            {
                stage.upStates[k].lane[lane] = 0.0f;
                stage.downStates[k].lane[lane] = 0.0f;
            }

            stage.downDelay.lane[lane] = 0.0f;
        }

        for (auto& past : delay.ring)
            past.lane[lane] = 0.0f;

        delay.lastOutput.lane[lane] = 0.0f;
    }
}

float* LaneOversampler::processSamplesUp (const float* frames, int numFrames, LaneMask runningLanes) noexcept
{
    if (stages.empty())
        return nullptr;

    jassert (numFrames <= maxBlockSize);

    // Masking with allLanes drops bits above lane 7, so a mask with extra bits still counts as all
    // lanes.
    running = runningLanes & allLanes;

    if (running != allLanes)
        holdStates();

    const auto* in = frames;

    for (size_t n = 0; n < stages.size(); ++n)
    {
        auto* out = stageFrames[n].data();
        // numFrames << n is stage n's input length: with numFrames 64, the third stage reads 256
        // frames and writes 512.
        kernels->upsampleHalfBand (stages[n], in, out, numFrames << n);
        in = out;
    }

    return stageFrames.back().data();
}

void LaneOversampler::processSamplesDown (float* frames, int numFrames) noexcept
{
    if (stages.empty())
        return;

    jassert (numFrames <= maxBlockSize);

    // The stages run from the highest rate down, each writing over the buffer below it that
    // processSamplesUp filled. n is unsigned, so the loop stops at 1 and stage 0 runs after it.
    for (auto n = stages.size() - 1; n > 0; --n)
        kernels->downsampleHalfBand (stages[n], stageFrames[n].data(), stageFrames[n - 1].data(), numFrames << n);

    kernels->downsampleHalfBand (stages.front(), stageFrames.front().data(), frames, numFrames);

    if (delayActive)
        kernels->processThiranDelay (delay, frames, numFrames);

    // running still holds the up call's mask, so up and down calls come in pairs. Setting it back
    // to allLanes means an unpaired down call restores nothing.
    if (running != allLanes)
        restoreHeldLanes();

    running = allLanes;
}

void LaneOversampler::holdStates() noexcept
{
    std::copy (stages.begin(), stages.end(), heldStages.begin());
    heldDelay = delay;
}

void LaneOversampler::restoreHeldLanes() noexcept
{
    for (int lane = 0; lane < laneCount; ++lane)
    {
        if (containsLane (running, lane))
            continue;

        for (size_t n = 0; n < stages.size(); ++n)
        {
            auto& stage = stages[n];
            const auto& held = heldStages[n];

            for (int k = 0; k < maxHalfBandCoefficients; ++k)
            {
                stage.upStates[k].lane[lane] = held.upStates[k].lane[lane];
                stage.downStates[k].lane[lane] = held.downStates[k].lane[lane];
            }

            stage.downDelay.lane[lane] = held.downDelay.lane[lane];
        }

        // The ring's position is shared by all lanes and has moved on: the held lane's past
        // samples go back in at the same distances from the new position.
        const auto size = delay.ringSize;

        // With ringSize 9, held position 3 and current position 7, held entries 3, 4 and 5 go to
        // 7, 8 and 0, so each past sample keeps its offset from the position.
        for (int k = 0; k < size; ++k)
            delay.ring[(delay.position + k) % size].lane[lane] = heldDelay.ring[(heldDelay.position + k) % size].lane[lane];

        delay.lastOutput.lane[lane] = heldDelay.lastOutput.lane[lane];
    }
}

bool LaneOversampler::laneIsAtRest (int lane) const noexcept
{
    jassert (juce::isPositiveAndBelow (lane, laneCount));

    // Only the states each stage's design uses are checked, and the first one that is not exactly
    // +0 (a -0 or a denormal included) gives false.
    for (const auto& stage : stages)
    {
        for (int n = 0; n < stage.numUpCoefficients; ++n)
            if (! isPositiveZero (stage.upStates[n].lane[lane]))
                return false;

        for (int n = 0; n < stage.numDownCoefficients; ++n)
            if (! isPositiveZero (stage.downStates[n].lane[lane]))
                return false;

        if (! isPositiveZero (stage.downDelay.lane[lane]))
            return false;
    }

    for (const auto& past : delay.ring)
        if (! isPositiveZero (past.lane[lane]))
            return false;

    return isPositiveZero (delay.lastOutput.lane[lane]);
}
