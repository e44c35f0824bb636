#include "DesignGlide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

TEST (DesignGlide, MovesInEqualStepsAndLandsExactlyAfter20Milliseconds)
{
    DesignGlide glide;
    glide.prepare (48000.0);
    glide.jumpTo (0.2f);
    EXPECT_FALSE (glide.isMoving());
    EXPECT_EQ (glide.valueAt (0), 0.2f);

    glide.glideTo (0.8f);
    EXPECT_TRUE (glide.isMoving());
    EXPECT_EQ (glide.target(), 0.8f);

    // Blocks of 64: equal steps of 0.6 x 64 / 960, the value exactly 0.8 once 960 samples are past.
    auto previous = glide.valueAt (0);
    EXPECT_EQ (previous, 0.2f);

    for (int block = 1; block <= 15; ++block)
    {
        const auto now = glide.valueAt (64);
        EXPECT_NEAR (now - previous, 0.6f * 64.0f / 960.0f, 1.0e-6f) << block;
        previous = now;
        glide.advance (64);
        EXPECT_EQ (glide.isMoving(), block < 15) << block;
    }

    EXPECT_EQ (glide.valueAt (0), 0.8f);
}

TEST (DesignGlide, ANewTargetOnTheWayStartsFromWhereTheValueStands)
{
    DesignGlide glide;
    glide.prepare (48000.0);
    glide.jumpTo (0.0f);
    glide.glideTo (1.0f);
    glide.advance (480);

    const auto halfway = glide.valueAt (0);
    EXPECT_NEAR (halfway, 0.5f, 1.0e-6f);

    glide.glideTo (0.0f);
    EXPECT_EQ (glide.valueAt (0), halfway);
    glide.advance (960);
    EXPECT_EQ (glide.valueAt (0), 0.0f);

    // The same value again changes nothing; a value that is not a number is taken at once.
    glide.glideTo (0.0f);
    EXPECT_FALSE (glide.isMoving());
    glide.glideTo (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE (glide.isMoving());
    EXPECT_TRUE (std::isnan (glide.valueAt (0)));
}

TEST (DesignGlide, DesignPointsAreCountedFromTheGlidesStartWhateverTheBlocks)
{
    // At 48 kHz a glide is 960 samples in 30 steps of 32. Whatever the blocks, the sample n
    // samples into the glide lies in the step ending at the next multiple of 32 above n; it is
    // designed for the value there, and a block's stretches end at those points.
    struct Sample
    {
        bool stepStarts;
        float designValue, fraction;
        int stretch; // from this sample, in a block long enough
    };

    const auto walk = [] (int blockLength)
    {
        DesignGlide glide;
        glide.prepare (48000.0);
        glide.jumpTo (0.0f);
        glide.glideTo (3.0f);

        std::vector<Sample> samples;

        for (int start = 0; start < 1000; start += blockLength)
        {
            for (int offset = 0; offset < blockLength; ++offset)
                samples.push_back ({ glide.stepStartsAt (offset), glide.designValueFor (offset),
                                     glide.stepFractionAfter (offset), glide.stretchFrom (offset, 4096) });

            glide.advance (blockLength);
        }

        return samples;
    };

    const auto bySample = walk (1);

    for (int n = 0; n < 1000; ++n)
    {
        SCOPED_TRACE (n);
        const auto& s = bySample[(size_t) n];
        const auto stepEnd = std::min (960, (n / 32 + 1) * 32);

        EXPECT_EQ (s.stepStarts, n < 960 && n % 32 == 0);
        EXPECT_NEAR (s.designValue, n < 960 ? 3.0f * (float) stepEnd / 960.0f : 3.0f, 1.0e-6f);
        EXPECT_EQ (s.stretch, n < 960 ? stepEnd - n : 4096);

        // The fraction of its step done after the sample: rising by 1/32 a sample, exactly 1 on
        // the step's last sample and at rest.
        EXPECT_NEAR (s.fraction, n < 960 ? (float) (n % 32 + 1) / 32.0f : 1.0f, 1.0e-7f);
        EXPECT_EQ (s.fraction == 1.0f, n >= 960 || n % 32 == 31);
    }

    // The last step is designed for the target itself, and the glide rests there afterwards.
    EXPECT_EQ (bySample[959].designValue, 3.0f);
    EXPECT_EQ (bySample[928].designValue, 3.0f);
    EXPECT_NE (bySample[927].designValue, 3.0f);

    for (const int blockLength : { 5, 32, 100, 512 })
    {
        const auto byBlock = walk (blockLength);

        for (int n = 0; n < 1000; ++n)
        {
            EXPECT_EQ (byBlock[(size_t) n].stepStarts, bySample[(size_t) n].stepStarts) << blockLength << ", " << n;
            EXPECT_EQ (byBlock[(size_t) n].designValue, bySample[(size_t) n].designValue) << blockLength << ", " << n;
            EXPECT_EQ (byBlock[(size_t) n].fraction, bySample[(size_t) n].fraction) << blockLength << ", " << n;
        }
    }
}

TEST (DesignGlide, ANewGlideCountsItsStepsFromItsOwnStart)
{
    // A new target 100 samples into a glide starts a new glide there, whose first step ends 32
    // samples later, not at the old glide's next design point.
    DesignGlide glide;
    glide.prepare (48000.0);
    glide.jumpTo (0.0f);
    glide.glideTo (1.0f);
    glide.advance (100);
    EXPECT_EQ (glide.stretchFrom (0, 4096), 28);

    glide.glideTo (-1.0f);
    EXPECT_TRUE (glide.stepStartsAt (0));
    EXPECT_EQ (glide.stretchFrom (0, 4096), 32);
    EXPECT_EQ (glide.stretchFrom (5, 10), 10);
    EXPECT_EQ (glide.getLength(), 960);
}

TEST (DesignGlideSet, StretchesEndAtTheNextDesignPointOfAnyMovingGlide)
{
    DesignGlide first, second, resting;

    for (auto* glide : { &first, &second, &resting })
    {
        glide->prepare (48000.0);
        glide->jumpTo (0.0f);
    }

    first.glideTo (1.0f);
    first.advance (10);  // next design point 22 samples on
    second.glideTo (1.0f);
    second.advance (25); // next design point 7 samples on

    DesignGlideSet set;
    EXPECT_TRUE (set.isEmpty());
    EXPECT_EQ (set.stretchFrom (0, 512), 512) << "no glide: the whole block";

    set.addIfMoving (resting);
    EXPECT_TRUE (set.isEmpty()) << "a glide at rest cuts nothing";

    set.addIfMoving (first);
    set.addIfMoving (second);

    // Cuts at 7 (second), 22 (first), 39 (second), 54 (first), ...
    std::vector<int> cuts;

    for (int offset = 0; offset < 60;)
    {
        offset += set.stretchFrom (offset, 60 - offset);
        cuts.push_back (offset);
    }

    EXPECT_EQ (cuts, (std::vector<int> { 7, 22, 39, 54, 60 }));

    set.clear();
    EXPECT_TRUE (set.isEmpty());
}
