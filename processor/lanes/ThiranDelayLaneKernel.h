/*
 * Runs a Thiran fractional delay in place over interleaved eight-lane frames. Each frame is
 * written into the ring at position and read back delayInt and delayInt + 1 slots further on, and
 * then position steps backwards. The position and the last output are kept in the delay between
 * calls.
 */
#pragma once

// juce::dsp::DelayLine<float, Thiran>'s push and pop per sample, in lanes. Included by the kernel
// translation units only (see LaneVectors.h).

template <typename F>
void processThiranDelayLanes (LaneThiranDelay& delay, float* frames, int numFrames) noexcept
{
    const auto size = delay.ringSize;
    const auto alpha = F::broadcast (delay.alpha);
    const auto fracIsZero = delay.delayFrac == 0.0f;
    auto position = delay.position;
    auto last = F::load (delay.lastOutput.lane);

    for (int i = 0; i < numFrames; ++i)
    {
        auto* frame = frames + i * laneCount;
        F::load (frame).store (delay.ring[position].lane);

        auto index1 = position + delay.delayInt;
        auto index2 = index1 + 1;

        if (index2 >= size)
        {
            index1 %= size;
            index2 %= size;
        }

        const auto value1 = F::load (delay.ring[index1].lane);
        const auto value2 = F::load (delay.ring[index2].lane);
        const auto output = fracIsZero ? value1 : value2 + alpha * (value1 - last);
        last = output;
        output.store (frame);

        // Adding size before the % keeps the result non-negative: position 0 with size 8 becomes
        // 7.
        position = (position + size - 1) % size;
    }

    delay.position = position;
    last.store (delay.lastOutput.lane);
}
