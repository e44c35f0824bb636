#include "LaneTestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

using lane_test::bitsOf;
using lane_test::floatOfBits;

namespace
{
    // The C library's own single-precision tanh, called through the plain C entry point so that
    // nothing is folded at compile time.
    float libraryTanh (float x)
    {
        volatile float input = x;
        return ::tanhf (input);
    }

    // Both results carry the same bits (not-a-number included: the kernel repeats the library's
    // 1/x + 1 for it).
    ::testing::AssertionResult sameTanh (float x, float expected, float actual)
    {
        if (bitsOf (expected) == bitsOf (actual))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << std::hexfloat << "tanh (" << x << ") [bits 0x" << std::hex
                                             << bitsOf (x) << "]: library " << expected << ", lanes " << actual;
    }

    // Inputs at and next to every limit the library's branches test, both signs: its own limits on
    // |x| and the limits of expm1f, which it calls with 2|x|.
    std::vector<float> edgeCases()
    {
        std::vector<float> inputs { 0.0f, FLT_MIN, FLT_MAX, FLT_EPSILON, FLT_TRUE_MIN, floatOfBits (0x007fffff),
                                    std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::quiet_NaN(),
                                    floatOfBits (0x7fa00001),  // signalling NaN with a payload
                                    floatOfBits (0x7fc12345),  // quiet NaN with a payload
                                    0.5f, 1.0f, 9.0f, 22.0f, 44.0f, 88.0f };

        const std::uint32_t tanhLimits[] { 0x24000000, 0x3f800000, 0x41b00000 };
        // expm1f's limits on its argument, 0.5 ln 2, 1.5 ln 2, 2^-25 and 27 ln 2, as limits on |x|.
        const std::uint32_t expm1Limits[] { 0x3eb17218, 0x3F851592, 0x33000000, 0x4195b844 };

        const auto around = [&] (std::uint32_t bits)
        {
            for (std::uint32_t d = 0; d < 5; ++d)
            {
                inputs.push_back (floatOfBits (bits + d));
                inputs.push_back (floatOfBits (bits - d));
            }
        };

        for (auto limit : tanhLimits)
            around (limit);

        for (auto limit : expm1Limits)
            around (bitsOf (0.5f * floatOfBits (limit)));

        // Where expm1f's reduction k changes branch (k = 1, 2, 22, 23, 56, 57): 2|x| = (k +- 0.5) ln 2.
        for (int k : { 1, 2, 3, 22, 23, 24, 56, 57, 58 })
            around (bitsOf ((float) (0.5 * (k - 0.5) * 0.69314718055994530942)));

        return lane_test::withBothSigns (std::move (inputs));
    }
}

class LaneTanhTest : public lane_test::LaneKernelTest {};

TEST_P (LaneTanhTest, MatchesTheLibraryAtEveryBranchLimitAndSpecialValue)
{
    auto inputs = edgeCases();
    std::vector<float> outputs (inputs.size());
    kernels->tanh (inputs.data(), outputs.data(), inputs.size());

    for (size_t i = 0; i < inputs.size(); ++i)
        EXPECT_TRUE (sameTanh (inputs[i], libraryTanh (inputs[i]), outputs[i]));

    // The special values themselves, as the closed form has them.
    const float special[] { 0.0f, -0.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
    float specialOut[4];
    kernels->tanh (special, specialOut, 4);
    EXPECT_EQ (bitsOf (specialOut[0]), bitsOf (0.0f));
    EXPECT_EQ (bitsOf (specialOut[1]), bitsOf (-0.0f));
    EXPECT_EQ (specialOut[2], 1.0f);
    EXPECT_EQ (specialOut[3], -1.0f);
}

namespace
{
    // Every stride-th bit pattern through the kernels and the library; returns how many differ.
    std::uint64_t compareOverStride (const LaneKernels& kernels, std::uint64_t stride, std::uint64_t& compared)
    {
        constexpr size_t chunk = 4096;
        std::vector<float> inputs (chunk), outputs (chunk);
        std::uint64_t mismatches = 0;

        for (std::uint64_t start = 0; start <= 0xffffffffull; start += stride * chunk)
        {
            size_t count = 0;

            for (std::uint64_t bits = start; count < chunk && bits <= 0xffffffffull; bits += stride)
                inputs[count++] = floatOfBits ((std::uint32_t) bits);

            kernels.tanh (inputs.data(), outputs.data(), count);

            for (size_t i = 0; i < count; ++i)
            {
                const auto expected = ::tanhf (inputs[i]);

                if (bitsOf (expected) != bitsOf (outputs[i]) && mismatches++ < 10)
                    ADD_FAILURE() << sameTanh (inputs[i], expected, outputs[i]).message();
            }

            compared += count;
        }

        return mismatches;
    }
}

// Every 19th bit pattern: about 226 million inputs, covering every exponent of both signs with
// thousands of mantissas each, denormals and NaNs included.
TEST_P (LaneTanhTest, MatchesTheLibraryOverAStrideOfAllBitPatterns)
{
    std::uint64_t compared = 0;
    EXPECT_EQ (compareOverStride (*kernels, 19, compared), 0u) << "of " << compared << " inputs";
    EXPECT_GT (compared, 200000000u);
}

// processBlock runs with denormals flushed to zero and read as zero; the kernels and the library
// still agree then (every 61st bit pattern, and the branch limits).
TEST_P (LaneTanhTest, MatchesTheLibraryWithDenormalsFlushed)
{
    const juce::ScopedNoDenormals noDenormals;

    std::uint64_t compared = 0;
    EXPECT_EQ (compareOverStride (*kernels, 61, compared), 0u) << "of " << compared << " inputs";
    EXPECT_GT (compared, 70000000u);

    auto inputs = edgeCases();
    std::vector<float> outputs (inputs.size());
    kernels->tanh (inputs.data(), outputs.data(), inputs.size());

    for (size_t i = 0; i < inputs.size(); ++i)
        EXPECT_TRUE (sameTanh (inputs[i], libraryTanh (inputs[i]), outputs[i]));
}

// Lengths that leave a partial group of lanes, in place and out of place.
TEST_P (LaneTanhTest, HandlesEveryLengthInPlace)
{
    for (size_t length = 0; length < 3 * laneCount; ++length)
    {
        std::vector<float> values (length);

        for (size_t i = 0; i < length; ++i)
            values[i] = 0.37f * (float) i - 2.9f;

        const auto original = values;
        kernels->tanh (values.data(), values.data(), length);

        for (size_t i = 0; i < length; ++i)
            EXPECT_TRUE (sameTanh (original[i], libraryTanh (original[i]), values[i])) << "length " << length;
    }
}

TOLVANE_INSTANTIATE_FOR_KERNEL_SETS (LaneTanhTest);
