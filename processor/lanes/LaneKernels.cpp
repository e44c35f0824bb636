/*
 * Chooses the kernel set at run time. The AVX2 table is handed out only when the CPU reports AVX2,
 * and a process-wide flag, read and written with relaxed atomics, lets tests force the SSE2 table
 * instead.
 */
#include "LaneKernels.h"

#include <atomic>

const LaneKernels& avx2LaneKernelTable() noexcept; // LaneKernelsAvx2.cpp

namespace
{
    std::atomic<bool> sse2Forced { false };
}

bool cpuHasAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}

const LaneKernels* avx2LaneKernels() noexcept
{
    return cpuHasAvx2() ? &avx2LaneKernelTable() : nullptr;
}

const LaneKernels& activeLaneKernels() noexcept
{
    if (! sse2Forced.load (std::memory_order_relaxed))
        if (const auto* avx2 = avx2LaneKernels())
            return *avx2;

    return sse2LaneKernels();
}

void forceSse2LaneKernels (bool shouldForce) noexcept
{
    sse2Forced.store (shouldForce, std::memory_order_relaxed);
}
