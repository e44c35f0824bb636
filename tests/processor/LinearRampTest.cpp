#include "LinearRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // Every sample's value over totalSamples, the ramp driven in blocks of blockSize: sample i of a
    // block takes valueAt (i + 1), and the ramp moves on after each block.
    std::vector<float> samplesOf (LinearRamp ramp, int totalSamples, int blockSize)
    {
        std::vector<float> values;

        for (int start = 0; start < totalSamples; start += blockSize)
        {
            const auto n = std::min (blockSize, totalSamples - start);

            for (int i = 0; i < n; ++i)
                values.push_back (ramp.valueAt (i + 1));

            ramp.advance (n);
        }

        return values;
    }

    LinearRamp timed (double sampleRate, double seconds, float from, float to)
    {
        LinearRamp ramp;
        ramp.setMoveTime (sampleRate, seconds);
        ramp.jumpTo (from);
        ramp.moveTo (to);
        return ramp;
    }

    LinearRamp rated (float rate, float from, float to)
    {
        LinearRamp ramp;
        ramp.setRate (rate);
        ramp.jumpTo (from);
        ramp.moveTo (to);
        return ramp;
    }
}

TEST (LinearRamp, MovesInAStraightLineAndLandsExactlyWhateverTheBlocks)
{
    struct Row
    {
        const char* name;
        LinearRamp ramp;
        float from, to;
        int landingSample; // the first sample that carries the new value, counted from 1
        double step;       // the line's step per sample
    };

    const Row rows[] {
        { "20 ms at 48 kHz, 0 to 1", timed (48000.0, 0.02, 0.0f, 1.0f), 0.0f, 1.0f, 960, 1.0 / 960.0 },
        { "20 ms at 44.1 kHz, 2 down to 0.5", timed (44100.0, 0.02, 2.0f, 0.5f), 2.0f, 0.5f, 882, -1.5 / 882.0 },
        { "a quarter per sample, 0 to 1", rated (0.25f, 0.0f, 1.0f), 0.0f, 1.0f, 4, 0.25 },
        { "a quarter per sample, 0 to 1.1 (the last step is short)", rated (0.25f, 0.0f, 1.1f), 0.0f, 1.1f, 5, 0.25 },
        { "one unit per 50 ms at 48 kHz, 9 down to -9", rated (1.0f / 2400.0f, 9.0f, -9.0f), 9.0f, -9.0f, 43200,
          -1.0 / 2400.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto total = row.landingSample + 100;
        const auto reference = samplesOf (row.ramp, total, 1);

        // The line: equal steps until it lands, then the new value exactly; never beyond it.
        for (int k = 1; k <= total; ++k)
        {
            const auto value = reference[(size_t) k - 1];

            if (k < row.landingSample)
            {
                EXPECT_NE (value, row.to) << k;
                ASSERT_NEAR (value, row.from + row.step * k, 2.0e-6 * (std::abs (row.from) + std::abs (row.to) + 1.0)) << k;
            }
            else
            {
                ASSERT_EQ (value, row.to) << k;
            }
        }

        // The same values whatever blocks the samples come in.
        for (const int blockSize : { 7, 64, 512, 4096 })
            EXPECT_EQ (samplesOf (row.ramp, total, blockSize), reference) << blockSize;
    }
}

TEST (LinearRamp, ANewValueStartsFromWhereTheValueStands)
{
    // A quarter of the way to 1 (240 of 960 samples), the ramp is sent back to 0: the next sample
    // is one step of the new move below where it stood, and the new move lasts the full 20 ms.
    auto ramp = timed (48000.0, 0.02, 0.0f, 1.0f);
    ramp.advance (240);
    EXPECT_FLOAT_EQ (ramp.current(), 0.25f);

    ramp.moveTo (0.0f);
    EXPECT_FLOAT_EQ (ramp.valueAt (1), 0.25f - 0.25f / 960.0f);
    EXPECT_TRUE (ramp.isMoving());
    ramp.advance (959);
    EXPECT_GT (ramp.current(), 0.0f);
    ramp.advance (1);
    EXPECT_EQ (ramp.current(), 0.0f);
    EXPECT_FALSE (ramp.isMoving());

    // The value it already moves to changes nothing; nor does the value it rests at.
    auto moving = timed (48000.0, 0.02, 0.0f, 1.0f);
    moving.advance (100);
    const auto before = moving.valueAt (1);
    moving.moveTo (1.0f);
    EXPECT_EQ (moving.valueAt (1), before);

    // A value that is not a number is taken at once.
    moving.moveTo (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE (moving.isMoving());
    EXPECT_TRUE (std::isnan (moving.valueAt (1)));
    moving.moveTo (0.5f);
    EXPECT_EQ (moving.valueAt (1), 0.5f);
}

TEST (LinearRamp, TellsWhetherABlockMovesAndItsLargestValue)
{
    struct Row
    {
        const char* name;
        int advanceBy, blockSize;
        bool moves;
        float largest;
    };

    // Down from 1 to 0 at a quarter per sample: samples 1..4 take 0.75, 0.5, 0.25, 0.
    const Row rows[] {
        { "the whole move in one block", 0, 8, true, 0.75f },
        { "its first sample alone", 0, 1, false, 0.75f },
        { "the last two samples", 2, 2, true, 0.25f },
        { "the landing sample alone", 3, 1, false, 0.0f },
        { "after landing", 4, 8, false, 0.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto ramp = rated (0.25f, 1.0f, 0.0f);
        ramp.advance (row.advanceBy);
        EXPECT_EQ (ramp.movesWithin (row.blockSize), row.moves);
        EXPECT_EQ (ramp.largestIn (row.blockSize), row.largest);

        // A block that does not move takes its last sample's value throughout.
        for (int i = 0; i < row.blockSize && ! row.moves; ++i)
            EXPECT_EQ (ramp.valueAt (i + 1), ramp.valueAt (row.blockSize));
    }

    // A rate of zero or below, or not a number, makes every move a jump.
    for (const auto rate : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        auto ramp = rated (rate, 0.0f, 1.0f);
        EXPECT_FALSE (ramp.isMoving());
        EXPECT_EQ (ramp.valueAt (1), 1.0f);
    }
}
