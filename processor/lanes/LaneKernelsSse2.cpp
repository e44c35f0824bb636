// The SSE2 lane kernels: baseline x86-64, two 4-wide registers per eight lanes.

#include "LaneKernels.h"

#include <immintrin.h>

#define TOLVANE_LANE_KERNEL_UNIT 1

namespace lane_kernels_sse2
{
    #include "LaneVectors.h"
    #include "BiquadLaneKernel.h"
    #include "DcBlockerLaneKernel.h"
    #include "HalfBandLaneKernel.h"
    #include "ThiranDelayLaneKernel.h"
    #include "TanhLaneKernel.h"

    using F = Sse2Lanes;
    using I = Sse2IntLanes;

    #include "LaneKernelTable.h"

    constexpr LaneKernels kernels { "SSE2", processBiquad, processBiquadCascade, processBiquadCascadeMoving,
                                    processDcBlocker, upsampleHalfBand, downsampleHalfBand,
                                    processThiranDelay, tanhOf };
}

// There is no CPU check here, since the SSE2 set needs only baseline x86-64; activeLaneKernels
// falls back to this table.
const LaneKernels& sse2LaneKernels() noexcept
{
    return lane_kernels_sse2::kernels;
}
