#pragma once

// DcBlocker's first-order loop in lanes: y = b0 (x - x1) - a1 y1, the operations in the scalar
// order. Included by the kernel translation units only (see LaneVectors.h).

template <typename F>
void processDcBlockerLanes (LaneDcBlocker& blocker, float* frames, int numFrames) noexcept
{
    const auto b0 = F::load (blocker.b0.lane);
    const auto a1 = F::load (blocker.a1.lane);
    auto x1 = F::load (blocker.previousInput.lane);
    auto y1 = F::load (blocker.previousOutput.lane);

    for (int i = 0; i < numFrames; ++i)
    {
        auto* frame = frames + i * laneCount;
        const auto x = F::load (frame);
        const auto y = (b0 * (x - x1)) - (a1 * y1);
        x1 = x;
        y1 = y;
        y.store (frame);
    }

    x1.store (blocker.previousInput.lane);
    y1.store (blocker.previousOutput.lane);
}
