#include "DesignGlide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
