#include "LaneOversampler.h"
#include "StageBlocks.h"

#include "LaneTestSupport.h"

#include <array>
#include <memory>
#include <vector>

using lane_test::sameSample;

namespace
{
    constexpr int maxBlockSize = 200;

    // The same shaping on both sides, so that the down-sampler sees a signal with upper harmonics,
    // as it does in the stages.
    float shaped (float x) { return ((x * 0.9f) * x) * x + x; }

    struct Mismatches
    {
        long up = 0, down = 0, compared = 0;
    };
}

class LaneOversamplerTest : public lane_test::LaneKernelTest {};

// Four stereo JUCE oversamplers configured as the saturation and exciter stages configure theirs
// (makeStageOversampler) against the eight lanes of one LaneOversampler of the same factor: the
// up-sampled blocks and the down-sampled results, sample for sample, over random block sizes, loud
// and silent stretches, a reset of two of the pairs' lanes alone (as a band starting anew clears
// its own) and a reset of all of them.
static void expectLanesMatchJuceOversamplers (const LaneKernels& kernels, int factorExponent)
{
    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, laneCount / 2> references;

    for (auto& reference : references)
        reference = makeStageOversampler (2, (size_t) factorExponent, maxBlockSize);

    LaneOversampler lanes;
    lanes.prepare (factorExponent, maxBlockSize);
    lanes.setKernels (kernels);

    ASSERT_EQ (lanes.getLatencyInSamples(), references[0]->getLatencyInSamples());
    ASSERT_EQ (lanes.getLatencyInSamples(), std::floor (lanes.getLatencyInSamples()));

    juce::Random random (factorExponent * 977);
    juce::AudioBuffer<float> reference (2, maxBlockSize);
    std::vector<float> frames ((size_t) (maxBlockSize * laneCount));
    Mismatches mismatches;
    long nonZeroOutputs = 0;
    const auto factor = 1 << factorExponent;

    for (int block = 0; block < 160; ++block)
    {
        const auto numSamples = 1 + random.nextInt (maxBlockSize);
        const auto level = (block / 20) % 3 == 2 ? 0.0f : ((block / 20) % 3 == 1 ? 8.0f : 0.7f);

        if (block == 45)
        {
            lanes.resetLanes (0x33u << 2); // pairs 1 and 3: lanes 2, 3, 6 and 7
            references[1]->reset();
            references[3]->reset();
        }

        if (block == 90)
        {
            lanes.reset();

            for (auto& r : references)
                r->reset();
        }

        for (int i = 0; i < numSamples * laneCount; ++i)
            frames[(size_t) i] = level * (2.0f * random.nextFloat() - 1.0f);

        auto* oversampled = lanes.processSamplesUp (frames.data(), numSamples);
        const std::vector<float> oversampledLanes (oversampled, oversampled + numSamples * factor * laneCount);

        for (int i = 0; i < numSamples * factor * laneCount; ++i)
            oversampled[i] = shaped (oversampled[i]);

        std::vector<float> laneOutput (frames.begin(), frames.begin() + numSamples * laneCount);
        lanes.processSamplesDown (laneOutput.data(), numSamples);

        for (int r = 0; r < (int) references.size(); ++r)
        {
            lane_test::copyPairInto (reference, frames.data(), r, numSamples);

            auto subBlock = juce::dsp::AudioBlock<float> (reference).getSubBlock (0, (size_t) numSamples);
            auto referenceOversampled = references[(size_t) r]->processSamplesUp (subBlock);
            EXPECT_EQ ((int) referenceOversampled.getNumSamples(), numSamples * factor);

            for (int channel = 0; channel < 2; ++channel)
            {
                auto* samples = referenceOversampled.getChannelPointer ((size_t) channel);

                for (int i = 0; i < numSamples * factor; ++i)
                {
                    mismatches.up += sameSample (samples[i], oversampledLanes[(size_t) (i * laneCount + 2 * r + channel)]) ? 0 : 1;
                    samples[i] = shaped (samples[i]);
                }
            }

            references[(size_t) r]->processSamplesDown (subBlock);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < numSamples; ++i)
                {
                    const auto expected = reference.getSample (channel, i);
                    mismatches.down += sameSample (expected, laneOutput[(size_t) (i * laneCount + 2 * r + channel)]) ? 0 : 1;
                    nonZeroOutputs += expected != 0.0f ? 1 : 0;
                    ++mismatches.compared;
                }
        }
    }

    EXPECT_EQ (mismatches.up, 0) << "up-sampled samples differ";
    EXPECT_EQ (mismatches.down, 0) << "of " << mismatches.compared << " down-sampled samples";
    EXPECT_GT (nonZeroOutputs, mismatches.compared / 2);
}

TEST_P (LaneOversamplerTest, FourTimesMatchesJuceOversamplersBitForBit)
{
    expectLanesMatchJuceOversamplers (*kernels, 2);
}

TEST_P (LaneOversamplerTest, SixteenTimesMatchesJuceOversamplersBitForBit)
{
    expectLanesMatchJuceOversamplers (*kernels, 4);
}

TEST_P (LaneOversamplerTest, TwoAndEightTimesMatchJuceOversamplersBitForBit)
{
    expectLanesMatchJuceOversamplers (*kernels, 1);
    expectLanesMatchJuceOversamplers (*kernels, 3);
}

// Like a JUCE oversampler before initProcessing, an unprepared one gives no block and changes nothing.
TEST (LaneOversampler, UnpreparedGivesNothingAndLeavesTheFramesAlone)
{
    LaneOversampler lanes;
    std::vector<float> frames (4 * laneCount, 0.25f);

    EXPECT_EQ (lanes.processSamplesUp (frames.data(), 4), nullptr);
    lanes.processSamplesDown (frames.data(), 4);

    for (const auto x : frames)
        EXPECT_EQ (x, 0.25f);
}

// The lanes are independent: an impulse in one lane comes out of that lane alone.
TEST_P (LaneOversamplerTest, ImpulseStaysInItsLane)
{
    LaneOversampler lanes;
    lanes.prepare (4, 64);
    lanes.setKernels (*kernels);

    std::vector<float> frames (64 * laneCount, 0.0f);
    frames[3] = 1.0f;

    lanes.processSamplesUp (frames.data(), 64);
    lanes.processSamplesDown (frames.data(), 64);

    float energyInLane = 0.0f;

    for (int i = 0; i < 64; ++i)
    {
        for (int lane = 0; lane < laneCount; ++lane)
        {
            if (lane != 3)
            {
                EXPECT_EQ (frames[(size_t) (i * laneCount + lane)], 0.0f) << "lane " << lane << ", sample " << i;
            }
        }

        energyInLane += frames[(size_t) (i * laneCount + 3)] * frames[(size_t) (i * laneCount + 3)];
    }

    EXPECT_GT (energyInLane, 0.5f);
}

// A low sine leaves the oversampler delayed by the whole number of samples it reports.
TEST_P (LaneOversamplerTest, LowSineComesOutDelayedByTheReportedLatency)
{
    constexpr int blockSize = 128, numBlocks = 16;
    LaneOversampler lanes;
    lanes.prepare (2, blockSize);
    lanes.setKernels (*kernels);

    std::vector<float> input (blockSize * numBlocks), output (blockSize * numBlocks);
    std::vector<float> frames (blockSize * laneCount);

    for (int n = 0; n < (int) input.size(); ++n)
        input[(size_t) n] = 0.5f * std::sin (0.01f * (float) n);

    for (int b = 0; b < numBlocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
            for (int lane = 0; lane < laneCount; ++lane)
                frames[(size_t) (i * laneCount + lane)] = input[(size_t) (b * blockSize + i)];

        lanes.processSamplesUp (frames.data(), blockSize);
        lanes.processSamplesDown (frames.data(), blockSize);

        for (int i = 0; i < blockSize; ++i)
            output[(size_t) (b * blockSize + i)] = frames[(size_t) (i * laneCount + 6)];
    }

    int bestShift = -1;
    float bestError = 1.0e9f;

    for (int shift = 0; shift < 40; ++shift)
    {
        float error = 0.0f;

        for (int n = 1000; n < (int) input.size(); ++n)
            error = std::max (error, std::abs (output[(size_t) n] - input[(size_t) (n - shift)]));

        if (error < bestError)
        {
            bestError = error;
            bestShift = shift;
        }
    }

    EXPECT_EQ ((float) bestShift, lanes.getLatencyInSamples());
    EXPECT_LT (bestError, 0.002f);
}

// After loud material and enough silence every lane settles to rest (all states exactly +0); from
// then on the JUCE oversamplers give exact +0 samples for silence, as the lanes do, so skipping a
// lane at rest changes no sample.
TEST_P (LaneOversamplerTest, LanesSettleToRestAndSilenceAtRestGivesPositiveZeros)
{
    constexpr int blockSize = 64;
    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, laneCount / 2> references;

    for (auto& reference : references)
        reference = makeStageOversampler (2, 4, blockSize);

    LaneOversampler lanes;
    lanes.prepare (4, blockSize);
    lanes.setKernels (*kernels);

    juce::Random random (5);
    juce::AudioBuffer<float> reference (2, blockSize);
    std::vector<float> frames (blockSize * laneCount);

    const auto allAtRest = [&]
    {
        for (int lane = 0; lane < laneCount; ++lane)
            if (! lanes.laneIsAtRest (lane))
                return false;

        return true;
    };

    EXPECT_TRUE (allAtRest());

    // Returns the number of output samples, JUCE's and the lanes', that are not +0.
    const auto runBlock = [&] (float level)
    {
        for (auto& x : frames)
            x = level * (2.0f * random.nextFloat() - 1.0f);

        int notPositiveZero = 0;

        for (int r = 0; r < (int) references.size(); ++r)
        {
            lane_test::copyPairInto (reference, frames.data(), r, blockSize);

            juce::dsp::AudioBlock<float> block (reference);
            references[(size_t) r]->processSamplesUp (block);
            references[(size_t) r]->processSamplesDown (block);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    notPositiveZero += lane_test::bitsOf (reference.getSample (channel, i)) != 0 ? 1 : 0;
        }

        lanes.processSamplesUp (frames.data(), blockSize);
        lanes.processSamplesDown (frames.data(), blockSize);

        for (const auto x : frames)
            notPositiveZero += lane_test::bitsOf (x) != 0 ? 1 : 0;

        return notPositiveZero;
    };

    for (int block = 0; block < 20; ++block)
        runBlock (4.0f);

    EXPECT_FALSE (lanes.laneIsAtRest (0));

    int silentBlocks = 0;

    while (! allAtRest() && silentBlocks < 10000)
    {
        runBlock (0.0f);
        ++silentBlocks;
    }

    ASSERT_TRUE (allAtRest()) << "after " << silentBlocks << " silent blocks";

    for (int block = 0; block < 20; ++block)
        EXPECT_EQ (runBlock (0.0f), 0) << "silent block " << block << " at rest";

    EXPECT_TRUE (allAtRest());
}

TOLVANE_INSTANTIATE_FOR_KERNEL_SETS (LaneOversamplerTest);
