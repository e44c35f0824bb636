#include "PathCrossfade.h"

#include <gtest/gtest.h>

#include <vector>

// The crossfade's gains, read as a host plays them: block by block, each block asking for the
// gain of each of its samples and then moving the fade on.
namespace
{
    constexpr double sampleRate = 48000.0;

    // The incoming path's gain for the next numSamples samples, in blocks of the given size.
    std::vector<float> gainsInBlocks (PathCrossfade& fade, int numSamples, int blockSize)
    {
        std::vector<float> gains;

        for (int start = 0; start < numSamples; start += blockSize)
        {
            const auto n = std::min (blockSize, numSamples - start);

            for (int i = 0; i < n; ++i)
                gains.push_back (fade.incomingGain (i));

            fade.advance (n);
        }

        return gains;
    }
}

TEST (PathCrossfade, AnIncomingPathFromRestSettlesUnheardThenTakesOverInFiveMilliseconds)
{
    // 5 ms at 48 kHz: 240 samples after a pre-roll of 32, whatever the block size.
    for (const int blockSize : { 1, 7, 64, 100, 512 })
    {
        SCOPED_TRACE (blockSize);

        PathCrossfade fade;
        fade.prepare (sampleRate);
        EXPECT_FALSE (fade.isFading());
        EXPECT_EQ (fade.getFadeLength(), 240);

        fade.start (false);
        const auto gains = gainsInBlocks (fade, 400, blockSize);

        for (int n = 0; n < PathCrossfade::preRollSamples; ++n)
            ASSERT_EQ (gains[(size_t) n], 0.0f) << n;

        // A straight line without steps: every sample adds the same share, and the last one
        // lands exactly on the incoming path alone.
        for (int n = PathCrossfade::preRollSamples; n < PathCrossfade::preRollSamples + 240; ++n)
            ASSERT_NEAR (gains[(size_t) n] - gains[(size_t) n - 1], 1.0f / 240.0f, 1.0e-6f) << n;

        EXPECT_EQ (gains[PathCrossfade::preRollSamples + 239], 1.0f);
        EXPECT_FALSE (fade.isFading());
    }
}

TEST (PathCrossfade, ACurrentIncomingPathTakesOverAtOnceAndTheBlendEndsExact)
{
    PathCrossfade fade;
    fade.prepare (sampleRate);
    fade.start (true);

    const auto gains = gainsInBlocks (fade, 240, 240);
    EXPECT_NEAR (gains.front(), 1.0f / 240.0f, 1.0e-7f);
    EXPECT_EQ (gains.back(), 1.0f);

    // At the ends the blend is each path exactly.
    EXPECT_EQ (PathCrossfade::blend (0.3f, -0.7f, 0.0f), 0.3f);
    EXPECT_EQ (PathCrossfade::blend (0.3f, -0.7f, 1.0f), -0.7f);
    EXPECT_EQ (fade.gainOf (false, 0), 0.0f);
}

TEST (PathCrossfade, ASwitchBackDuringTheFadeReversesItFromWhereItStands)
{
    // Old path 1, new path 0: the output first falls, then the switch back turns it round without a
    // jump and it climbs back to the old path alone.
    PathCrossfade fade;
    fade.prepare (sampleRate);
    fade.start (false);
    const auto before = gainsInBlocks (fade, 100, 50);
    const auto outputBefore = PathCrossfade::blend (1.0f, 0.0f, before.back());
    ASSERT_LT (outputBefore, 1.0f);

    fade.start (true); // back: the old path is now the incoming one, and it never stopped
    const auto after = gainsInBlocks (fade, 300, 50);
    const auto firstAfter = PathCrossfade::blend (0.0f, 1.0f, after.front());

    EXPECT_NEAR (firstAfter - outputBefore, 1.0f / 240.0f, 1.0e-6f);
    EXPECT_EQ (after.back(), 1.0f);
    EXPECT_FALSE (fade.isFading());

    // A switch back while the new path is still settling unheard: the old path simply stays.
    fade.start (false);
    gainsInBlocks (fade, 10, 10);
    fade.start (true);
    EXPECT_FALSE (fade.isFading());
    EXPECT_EQ (fade.incomingGain (0), 1.0f);
}
