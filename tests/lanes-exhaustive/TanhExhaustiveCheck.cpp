// Compares the lane tanh with the C library's tanhf on every one of the 2^32 float bit patterns,
// for the SSE2 kernels and, where the CPU has AVX2, the AVX2 kernels. Run by hand (a few minutes
// on two threads); prints the count of differing results per kernel set and exits non-zero on any.
//
//   cmake --build build --target tolvane_tanh_exhaustive && build/tests/tolvane_tanh_exhaustive

#include "LaneKernels.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
    std::uint32_t bitsOf (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

    // Checks the bit patterns [first, last] and returns the number of differing results.
    std::uint64_t checkRange (const LaneKernels& kernels, std::uint64_t first, std::uint64_t last)
    {
        constexpr size_t chunk = 1 << 14;
        std::vector<float> inputs (chunk), outputs (chunk);
        std::uint64_t mismatches = 0;

        for (auto start = first; start <= last; start += chunk)
        {
            size_t count = 0;

            for (auto bits = start; count < chunk && bits <= last; ++bits)
            {
                const auto pattern = (std::uint32_t) bits;
                std::memcpy (&inputs[count++], &pattern, sizeof (float));
            }

            kernels.tanh (inputs.data(), outputs.data(), count);

            for (size_t i = 0; i < count; ++i)
                if (bitsOf (::tanhf (inputs[i])) != bitsOf (outputs[i]))
                    if (mismatches++ < 5)
                        std::printf ("  differs at 0x%08x: library %a, lanes %a\n", bitsOf (inputs[i]),
                                     (double) ::tanhf (inputs[i]), (double) outputs[i]);
        }

        return mismatches;
    }
}

int main()
{
    std::vector<const LaneKernels*> sets { &sse2LaneKernels() };

    if (const auto* avx2 = avx2LaneKernels())
        sets.push_back (avx2);
    else
        std::printf ("this CPU has no AVX2: checking the SSE2 kernels only\n");

    int failures = 0;

    for (const auto* kernels : sets)
    {
        const auto started = std::chrono::steady_clock::now();
        constexpr std::uint64_t half = 0x80000000ull;
        std::uint64_t mismatches[2] {};

        std::thread second ([&] { mismatches[1] = checkRange (*kernels, half, 0xffffffffull); });
        mismatches[0] = checkRange (*kernels, 0, half - 1);
        second.join();

        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        const auto total = mismatches[0] + mismatches[1];
        std::printf ("%s: 4294967296 inputs, %llu differ from tanhf (%.0f s)\n", kernels->name,
                     (unsigned long long) total, seconds);
        failures += total != 0 ? 1 : 0;
    }

    return failures == 0 ? 0 : 1;
}
