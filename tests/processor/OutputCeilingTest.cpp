/*
 * Tests OutputCeiling, which scales and soft-limits a stereo block against a ceiling given in dB.
 * Each case calls prepare with a sample rate, a starting ceiling and whether to run in lanes, then
 * passes every block with its length and the ceiling now wanted. The checks cover the limited
 * output at rest, a straight-line glide of the gain over 20 ms after a new ceiling, hold() taking
 * a value with no glide, and bit-exact agreement between the lane and non-lane paths.
 */
#include "ChainTestSupport.h"
#include "LaneTestSupport.h"

#include "OutputCeiling.h"

using namespace chaintest;

namespace
{
    // A block whose every sample drives tanh into its limit: tanh (100 / c) is exactly 1 for any
    // ceiling, so the output shows c itself, sample by sample (negative in the second channel).
    juce::AudioBuffer<float> beyondTheCeiling (int numSamples)
    {
        juce::AudioBuffer<float> block (2, numSamples);

        for (int s = 0; s < numSamples; ++s)
        {
            // The mirrored signs let the glide test demand that channel 1 is exactly the negative
            // of channel 0 on every sample.
            block.setSample (0, s, 100.0f);
            block.setSample (1, s, -100.0f);
        }

        return block;
    }
}

TEST (OutputCeiling, AtRestEverySampleIsSoftLimitedBelowTheCeiling)
{
    for (const bool inLanes : { false, true })
    {
        for (const float ceilingDb : { -0.3f, -6.0f, -12.0f })
        {
            SCOPED_TRACE (testing::Message() << ceilingDb << " dB" << (inLanes ? ", in lanes" : ""));

            OutputCeiling ceiling;
            ceiling.prepare (48000.0, ceilingDb, inLanes);
            // Straight after prepare the gain already sits on the prepared ceiling, with no glide
            // in from any other value.
            EXPECT_FLOAT_EQ (ceiling.getGain(), (float) dbToGain (ceilingDb));

            const auto input = signal_measure::makeNoise (2, 1000, 3.0f, 9);
            auto output = signal_measure::copyOf (input);
            // The ceiling passed equals the prepared one, so nothing moves and every sample must
            // match ceilingOf to within 2e-7.
            ceiling.process (output, 1000, ceilingDb);

            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < 1000; ++s)
                    ASSERT_NEAR (output.getSample (c, s), ceilingOf (input.getSample (c, s), ceilingDb), 2.0e-7) << c << " " << s;
        }
    }
}

TEST (OutputCeiling, ANewCeilingMovesInEqualStepsOverTwentyMillisecondsWhateverTheBlocks)
{
    struct Move
    {
        float fromDb, toDb;
        double sampleRate;
        int blockSize;
    };

    // 20 ms: 960 samples at 48 kHz, 882 at 44.1 kHz, 1920 at 96 kHz.
    const Move moves[] { { -12.0f, -0.1f, 48000.0, 256 }, { -0.1f, -12.0f, 48000.0, 8 }, { -6.0f, -6.5f, 44100.0, 1 },
                         { -3.0f, -9.0f, 96000.0, 2048 }, { -3.0f, -9.0f, 48000.0, 4096 } };

    for (const bool inLanes : { false, true })
    {
        for (const auto& move : moves)
        {
            SCOPED_TRACE (testing::Message() << move.fromDb << " -> " << move.toDb << " dB at " << move.sampleRate
                                             << " Hz in blocks of " << move.blockSize << (inLanes ? ", in lanes" : ""));

            OutputCeiling ceiling;
            ceiling.prepare (move.sampleRate, move.fromDb, inLanes);

            const auto from = OutputCeiling::gainFor (move.fromDb), to = OutputCeiling::gainFor (move.toDb);
            // Glide length and per-sample step: -12 to -0.1 dB at 48 kHz gives 960 samples, each
            // adding (gainFor(-0.1) - gainFor(-12)) / 960; at 44.1 kHz the length is 882.
            const auto length = (int) std::round (move.sampleRate * 0.02);
            const auto step = (double) (to - from) / length;
            // Two blocks and 64 samples past the glide, so the held value is also checked across
            // block boundaries after landing.
            const auto total = length + 2 * move.blockSize + 64;

            for (int start = 0; start < total; start += move.blockSize)
            {
                auto block = beyondTheCeiling (move.blockSize);
                ceiling.process (block, move.blockSize, move.toDb);

                for (int s = 0; s < move.blockSize; ++s)
                {
                    // Counting from 1 means the first processed sample is already one step into
                    // the glide, and at 48 kHz sample 960 must equal the new gain exactly.
                    const auto k = start + s + 1; // samples into the move

                    if (k < length)
                        ASSERT_NEAR (block.getSample (0, s), from + step * k, 1.0e-6) << k;
                    else
                        ASSERT_EQ (block.getSample (0, s), to) << k << ": lands on the new ceiling and holds it";

                    ASSERT_EQ (block.getSample (1, s), -block.getSample (0, s)) << k;
                }
            }
        }
    }
}

TEST (OutputCeiling, HoldFollowsTheValueWithoutARamp)
{
    OutputCeiling ceiling;
    ceiling.prepare (48000.0, -0.3f, false);
    // Called straight after prepare at -0.3 dB, so the first of the 32 samples must already sit on
    // gainFor(-9), not one step along a glide.
    ceiling.hold (-9.0f);

    auto block = beyondTheCeiling (32);
    ceiling.process (block, 32, -9.0f);

    for (int s = 0; s < 32; ++s)
        ASSERT_EQ (block.getSample (0, s), OutputCeiling::gainFor (-9.0f)) << s;

    // Values outside the parameter's range are held to -12 .. -0.1 dB.
    EXPECT_EQ (OutputCeiling::gainFor (-40.0f), OutputCeiling::gainFor (-12.0f));
    EXPECT_EQ (OutputCeiling::gainFor (3.0f), OutputCeiling::gainFor (-0.1f));
}

//==================================================================================================
namespace
{
    // The fixture is parameterised over kernel sets by TOLVANE_INSTANTIATE_FOR_KERNEL_SETS, so the
    // comparison below runs once for each set.
    class OutputCeilingLanesTest : public lane_test::LaneKernelTest {};
}

TEST_P (OutputCeilingLanesTest, MovingOrNotTheLaneTanhGivesTheLibrarysBits)
{
    OutputCeiling lanes, library;
    lanes.prepare (48000.0, -0.3f, true);
    library.prepare (48000.0, -0.3f, false);

    juce::Random random (23);
    auto ceilingDb = -0.3f;

    for (int block = 0; block < 300; ++block)
    {
        // About one block in three draws a new ceiling in [-12, -0.1) dB, so the two paths are
        // compared both while gliding and at rest; block lengths of 1 to 600 put glide boundaries
        // at varied points within blocks.
        if (random.nextInt (3) == 0)
            ceilingDb = -12.0f + 11.9f * random.nextFloat();

        const auto n = 1 + random.nextInt (600);
        auto a = signal_measure::makeNoise (2, n, 4.0f * random.nextFloat(), 300 + block);
        auto b = signal_measure::copyOf (a);

        lanes.process (a, n, ceilingDb);
        library.process (b, n, ceilingDb);

        ASSERT_TRUE (identicalSamples (a, b)) << "block " << block;
    }
}

TOLVANE_INSTANTIATE_FOR_KERNEL_SETS (OutputCeilingLanesTest);
