/*
 * Keeps, for each of the eight lanes, its own circular stream of past samples inside one shared
 * buffer, with lane k's stream starting at storage[k * capacity]. prepare sizes that buffer; until
 * it runs, capacity is 0 and the calls that move samples return at once. Each call then walks only
 * the lanes in its mask, each lane with its own write position. process and push share one loop,
 * which differs only in whether the delayed sample is written back into the frame.
 */
#include "LaneDelay.h"

#include <juce_core/juce_core.h>

#include <algorithm>

void LaneDelay::prepare (int newMaxDelay)
{
    maxDelay = juce::jmax (0, newMaxDelay);
    // The capacity is a power of two so the position can wrap with a mask instead of a modulo, and
    // the +1 leaves room for the current sample plus one maxDelay back: maxDelay 100 gives 128,
    // maxDelay 0 gives 1.
    capacity = juce::nextPowerOfTwo (maxDelay + 1);
    storage.assign ((size_t) laneCount * (size_t) capacity, 0.0f);
    std::fill (std::begin (writeIndex), std::end (writeIndex), 0);
    std::fill (std::begin (delays), std::end (delays), 0);
}

void LaneDelay::reset() noexcept
{
    std::fill (storage.begin(), storage.end(), 0.0f);
    std::fill (std::begin (writeIndex), std::end (writeIndex), 0);
}

void LaneDelay::resetLanes (LaneMask lanes) noexcept
{
    if (capacity == 0)
        return;

    for (int lane = 0; lane < laneCount; ++lane)
    {
        if (! containsLane (lanes, lane))
            continue;

        auto* line = storage.data() + (size_t) lane * (size_t) capacity;
        std::fill (line, line + capacity, 0.0f);
        writeIndex[lane] = 0;
    }
}

void LaneDelay::setDelay (int lane, int samples) noexcept
{
    jassert (juce::isPositiveAndBelow (lane, laneCount));
    delays[lane] = juce::jlimit (0, maxDelay, samples);
}

void LaneDelay::process (float* frames, int numFrames, LaneMask lanes) noexcept
{
    run<true> (frames, numFrames, lanes);
}

void LaneDelay::push (const float* frames, int numFrames, LaneMask lanes) noexcept
{
    // Nothing is written when writeOutput is false.
    run<false> (const_cast<float*> (frames), numFrames, lanes);
}

template <bool writeOutput>
void LaneDelay::run (float* frames, int numFrames, LaneMask lanes) noexcept
{
    if (capacity == 0)
        return;

    const auto mask = capacity - 1;

    for (int lane = 0; lane < laneCount; ++lane)
    {
        if (! containsLane (lanes, lane))
            continue;

        auto* line = storage.data() + (size_t) lane * (size_t) capacity;
        const auto delay = delays[lane];
        auto w = writeIndex[lane];

        for (int i = 0; i < numFrames; ++i)
        {
            auto& sample = frames[i * laneCount + lane];
            // The sample is stored before the read, so a delay of 0 reads back the very sample
            // just written, since (w - 0) & mask is w.
            line[w] = sample;

            // w - delay can go negative, and the mask wraps it only because capacity is a power of
            // two: w 2, delay 5 and capacity 8 give (-3) & 7 = 5.
            if constexpr (writeOutput)
                sample = line[(w - delay) & mask];

            w = (w + 1) & mask;
        }

        writeIndex[lane] = w;
    }
}

bool LaneDelay::laneIsAtRest (int lane) const noexcept
{
    jassert (juce::isPositiveAndBelow (lane, laneCount));
    const auto* line = storage.data() + (size_t) lane * (size_t) capacity;

    return std::all_of (line, line + capacity, isPositiveZero);
}

void LaneDelay::skipAhead (int numFrames, LaneMask lanes) noexcept
{
    if (capacity == 0)
        return;

    // The sum is taken unsigned, so a huge numFrames wraps instead of overflowing a signed int;
    // the mask then keeps the position within 0..capacity - 1.
    for (int lane = 0; lane < laneCount; ++lane)
        if (containsLane (lanes, lane))
            writeIndex[lane] = (int) (((unsigned int) writeIndex[lane] + (unsigned int) numFrames) & (unsigned int) (capacity - 1));
}
