#pragma once

#include "DcBlocker.h"
#include "LaneKernels.h"

// Loading a DcBlocker's coefficients into one lane of a LaneDcBlocker. Real-time safe: plain copies.

// The lane takes the blocker's b0 and a1; its previous input and output carry on.
inline void setLaneCoefficients (LaneDcBlocker& lanes, int lane, const DcBlocker& blocker) noexcept
{
    lanes.b0.lane[lane] = blocker.b0;
    lanes.a1.lane[lane] = blocker.a1;
}

// As DcBlocker::reset for one channel: the lane's previous input and output back to zero.
inline void resetLane (LaneDcBlocker& lanes, int lane) noexcept
{
    lanes.previousInput.lane[lane] = 0.0f;
    lanes.previousOutput.lane[lane] = 0.0f;
}
