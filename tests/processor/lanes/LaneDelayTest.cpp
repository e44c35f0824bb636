#include "CompensationDelay.h"
#include "LaneDelay.h"

#include "LaneTestSupport.h"

#include <array>
#include <vector>

using lane_test::sameSample;

// Four stereo compensation delays against the eight lanes of one LaneDelay, each pair of lanes
// with its own delay that changes between blocks, over random block sizes (some longer than the
// storage), through a reset of two pairs' lanes alone and a reset of all of them.
TEST (LaneDelay, EveryLaneMatchesTheCompensationDelaySampleForSample)
{
    constexpr int maxDelay = 21;
    constexpr int maxBlockSize = 70;
    std::array<CompensationDelay, laneCount / 2> delays;
    LaneDelay lanes;
    lanes.prepare (maxDelay);

    for (auto& delay : delays)
        delay.prepare (2, maxDelay);

    juce::Random random (11);
    juce::AudioBuffer<float> reference (2, maxBlockSize);
    std::vector<float> frames ((size_t) (maxBlockSize * laneCount));
    long compared = 0, mismatches = 0, delayedSamples = 0;

    for (int block = 0; block < 500; ++block)
    {
        const auto numSamples = 1 + random.nextInt (maxBlockSize);

        for (int b = 0; b < (int) delays.size(); ++b)
        {
            const auto delay = block % 10 == 0 ? random.nextInt (maxDelay + 5) - 2 : delays[(size_t) b].getDelay();
            delays[(size_t) b].setDelay (delay);
            lanes.setDelay (2 * b, delay);
            lanes.setDelay (2 * b + 1, delay);
            ASSERT_EQ (lanes.getDelay (2 * b), delays[(size_t) b].getDelay());
        }

        for (auto& x : frames)
            x = 2.0f * random.nextFloat() - 1.0f;

        const std::vector<float> input (frames);
        lanes.process (frames.data(), numSamples);

        for (int b = 0; b < (int) delays.size(); ++b)
        {
            reference.setSize (2, numSamples, false, false, true);

            lane_test::copyPairInto (reference, input.data(), b, numSamples);

            delays[(size_t) b].process (juce::dsp::AudioBlock<float> (reference));

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < numSamples; ++i)
                {
                    const auto index = (size_t) (i * laneCount + 2 * b + channel);
                    mismatches += sameSample (reference.getSample (channel, i), frames[index]) ? 0 : 1;
                    delayedSamples += frames[index] != input[index] ? 1 : 0;
                    ++compared;
                }
        }

        if (block == 120)
        {
            lanes.resetLanes (0x33u); // pairs 0 and 2: lanes 0, 1, 4 and 5
            delays[0].reset();
            delays[2].reset();
        }

        if (block == 250)
        {
            lanes.reset();

            for (auto& delay : delays)
                delay.reset();
        }
    }

    EXPECT_EQ (mismatches, 0) << "of " << compared << " samples";
    EXPECT_GT (delayedSamples, compared / 2);
}
