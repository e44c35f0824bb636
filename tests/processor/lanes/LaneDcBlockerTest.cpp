/*
 * Checks each lane of a LaneDcBlocker, given coefficients copied from a prepared scalar DcBlocker,
 * against that blocker run on a two-channel buffer. Frames interleave laneCount floats per sample,
 * lane 2 b + channel holding that channel of pair b, and the scalar outputs are written back into
 * the same layout so the two compare index by index.
 */
#include "DcBlocker.h"
#include "LaneDcBlockerCoefficients.h"

#include "LaneTestSupport.h"

#include <array>
#include <limits>
#include <vector>

using lane_test::sameSample;

class LaneDcBlockerTest : public lane_test::LaneKernelTest {};

// Four stereo DC blockers at four sample rates against the eight lanes of one LaneDcBlocker, over
// random block sizes of offset noise, silence, huge and invalid samples.
TEST_P (LaneDcBlockerTest, EveryLaneMatchesTheScalarBlockerSampleForSample)
{
    constexpr int maxBlockSize = 300;
    const std::array<double, laneCount / 2> sampleRates { 44100.0, 48000.0, 96000.0, 192000.0 };
    std::array<DcBlocker, laneCount / 2> blockers;
    LaneDcBlocker lanes;

    for (int b = 0; b < (int) blockers.size(); ++b)
    {
        blockers[(size_t) b].prepare (sampleRates[(size_t) b], 2);

        // Copied after prepare, so the lanes take the coefficients each blocker holds for its own
        // sample rate.
        for (int channel = 0; channel < 2; ++channel)
            setLaneCoefficients (lanes, 2 * b + channel, blockers[(size_t) b]);
    }

    juce::Random random (25);
    juce::AudioBuffer<float> reference (2, maxBlockSize);
    std::vector<float> frames ((size_t) (maxBlockSize * laneCount));
    long compared = 0, mismatches = 0;

    for (int block = 0; block < 400; ++block)
    {
        const auto numSamples = 1 + random.nextInt (maxBlockSize);
        // Every fifth block is exact silence; of the rest, those at multiples of seven are scaled
        // to 1.0e6. Block 14, say, stays silent, because the silence test comes first.
        const auto offset = block % 5 == 4 ? 0.0f : 0.5f * random.nextFloat();
        const auto level = block % 5 == 4 ? 0.0f : (block % 7 == 0 ? 1.0e6f : 1.0f);

        for (int i = 0; i < numSamples; ++i)
            for (int lane = 0; lane < laneCount; ++lane)
                frames[(size_t) (i * laneCount + lane)] = offset + level * (2.0f * random.nextFloat() - 1.0f);

        // Index 3 is lane 3 of the first frame, the second channel of pair 1. Block 201 still runs
        // on whatever state the NaN left behind.
        if (block == 200)
            frames[3] = std::numeric_limits<float>::quiet_NaN();

        // Starts as a copy of the input, because the lanes then overwrite frames in place.
        std::vector<float> expected (frames.begin(), frames.begin() + numSamples * laneCount);

        for (int b = 0; b < (int) blockers.size(); ++b)
        {
            // Keeps the allocation but gives the buffer exactly numSamples, so the block passed to
            // process covers only this block's samples.
            reference.setSize (2, numSamples, false, false, true);

            lane_test::copyPairInto (reference, expected.data(), b, numSamples);

            juce::dsp::AudioBlock<float> referenceBlock (reference);
            blockers[(size_t) b].process (referenceBlock);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    expected[(size_t) (i * laneCount + 2 * b + channel)] = reference.getSample (channel, i);
        }

        kernels->processDcBlocker (lanes, frames.data(), numSamples);

        for (int i = 0; i < numSamples * laneCount; ++i)
        {
            mismatches += sameSample (expected[(size_t) i], frames[(size_t) i]) ? 0 : 1;
            ++compared;
        }

        // After the invalid sample, every lane starts afresh as the scalar blockers would after a reset.
        if (block == 201)
            for (int b = 0; b < (int) blockers.size(); ++b)
            {
                blockers[(size_t) b].reset();
                resetLane (lanes, 2 * b);
                resetLane (lanes, 2 * b + 1);
            }
    }

    EXPECT_EQ (mismatches, 0) << "of " << compared << " samples";
}

TOLVANE_INSTANTIATE_FOR_KERNEL_SETS (LaneDcBlockerTest);
