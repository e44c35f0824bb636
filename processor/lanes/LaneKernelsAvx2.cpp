// The AVX2 lane kernels: one 8-wide register per eight lanes. This file alone is compiled for
// AVX2 (without FMA, so no multiply-add is contracted) and holds nothing but the kernels, all in a
// namespace of their own; nothing here runs unless the CPU reports AVX2.

#include "LaneKernels.h"

#include <immintrin.h>

#if ! defined (__AVX2__) || defined (__FMA__)
 #error "LaneKernelsAvx2.cpp must be compiled with AVX2 and without FMA"
#endif

#define TOLVANE_LANE_KERNEL_UNIT 1

namespace lane_kernels_avx2
{
    #include "LaneVectors.h"
    #include "BiquadLaneKernel.h"
    #include "DcBlockerLaneKernel.h"
    #include "HalfBandLaneKernel.h"
    #include "ThiranDelayLaneKernel.h"
    #include "TanhLaneKernel.h"

    using F = Avx2Lanes;
    using I = Avx2IntLanes;

    #include "LaneKernelTable.h"

    constexpr LaneKernels kernels { "AVX2", processBiquad, processBiquadCascade, processBiquadCascadeMoving,
                                    processDcBlocker, upsampleHalfBand, downsampleHalfBand,
                                    processThiranDelay, tanhOf };
}

// Handed out by avx2LaneKernels() (LaneKernels.cpp) only on CPUs with AVX2.
const LaneKernels& avx2LaneKernelTable() noexcept;

const LaneKernels& avx2LaneKernelTable() noexcept
{
    return lane_kernels_avx2::kernels;
}
