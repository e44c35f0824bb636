#pragma once

#include "LaneKernels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Helpers for the lane kernel tests: running a test once per kernel set (SSE2 always, AVX2 where
// the CPU has it) and comparing lanes with the scalar code they repeat.
namespace lane_test
{
    enum class KernelSet { sse2, avx2 };

    inline std::string kernelSetName (const testing::TestParamInfo<KernelSet>& info)
    {
        return info.param == KernelSet::sse2 ? "SSE2" : "AVX2";
    }

    // A fixture parameterised on the kernel set: it selects the set through the plug-in's own
    // switch (SSE2 forced, or the CPU's choice), and skips the AVX2 runs on CPUs without AVX2.
    class LaneKernelTest : public testing::TestWithParam<KernelSet>
    {
    protected:
        void SetUp() override
        {
            if (GetParam() == KernelSet::avx2 && ! cpuHasAvx2())
                GTEST_SKIP() << "this CPU has no AVX2";

            forceSse2LaneKernels (GetParam() == KernelSet::sse2);
            kernels = &activeLaneKernels();
            ASSERT_STREQ (kernels->name, GetParam() == KernelSet::sse2 ? "SSE2" : "AVX2");
        }

        void TearDown() override
        {
            forceSse2LaneKernels (false);
        }

        const LaneKernels* kernels = nullptr;
    };

    inline std::uint32_t bitsOf (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

    inline float floatOfBits (std::uint32_t bits)
    {
        float x;
        std::memcpy (&x, &bits, sizeof (x));
        return x;
    }

    // Copies a stereo pair of lanes (lanes 2 pair and 2 pair + 1) of the first numSamples frames
    // into the first numSamples samples of the buffer's two channels, to run a scalar reference on.
    inline void copyPairInto (juce::AudioBuffer<float>& buffer, const float* frames, int pair, int numSamples)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, frames[(size_t) (i * laneCount + 2 * pair + channel)]);
    }

    // The inputs followed by each of them negated, so that a check covers both signs.
    inline std::vector<float> withBothSigns (std::vector<float> inputs)
    {
        const auto count = inputs.size();

        for (size_t i = 0; i < count; ++i)
            inputs.push_back (-inputs[i]);

        return inputs;
    }

    // The same sample: the same bits, or both not-a-number (the compiler may order the operands
    // of a commutative scalar operation either way, which only changes which NaN comes out).
    inline bool sameSample (float expected, float actual)
    {
        return bitsOf (expected) == bitsOf (actual) || (std::isnan (expected) && std::isnan (actual));
    }
}

#define TOLVANE_INSTANTIATE_FOR_KERNEL_SETS(fixture)                                               \
    INSTANTIATE_TEST_SUITE_P (KernelSets, fixture,                                                \
                              testing::Values (lane_test::KernelSet::sse2, lane_test::KernelSet::avx2), \
                              lane_test::kernelSetName)
