/*
 * Checks a whole-sample delay line against signal_measure's delayedBy reference: each delay is
 * prepared with a channel count and a longest delay, set, then fed blocks through process or push.
 * The tests cover independence from block size, push storing history without touching its block,
 * setDelay clamping to the prepared range, reset clearing history, and unprepared or extra
 * channels passing through unchanged.
 */
#include "CompensationDelay.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

using namespace signal_measure;

namespace
{
    // Runs the buffer through the delay in blocks of the given size.
    juce::AudioBuffer<float> runInBlocks (CompensationDelay& delay, const juce::AudioBuffer<float>& input, int blockSize)
    {
        auto output = copyOf (input);
        // Each slice is delayed in place, so the line must carry samples across calls for the
        // result to match one delay over the whole buffer.
        processInBlocks (output, blockSize, [&] (auto& block) { delay.process (juce::dsp::AudioBlock<float> (block)); });
        return output;
    }
}

TEST (CompensationDelay, DelaysEveryChannelByWholeSamplesWhateverTheBlockSize)
{
    const auto input = makeNoise (2, 1000, 0.5f, 7);

    for (const int delaySamples : { 0, 1, 6, 12, 31 })
    {
        for (const int blockSize : { 1, 5, 64, 1000 })
        {
            SCOPED_TRACE (testing::Message() << delaySamples << " samples, blocks of " << blockSize);

            CompensationDelay delay;
            // Prepared for 31, the largest delay tried, so no case gets clamped.
            delay.prepare (2, 31);
            delay.setDelay (delaySamples);
            EXPECT_EQ (delay.getDelay(), delaySamples);

            EXPECT_TRUE (bitIdentical (runInBlocks (delay, input, blockSize), delayedBy (input, delaySamples)));
        }
    }
}

TEST (CompensationDelay, PushKeepsTheLineCurrentWithoutChangingTheBlock)
{
    const auto input = makeNoise (2, 512, 0.5f, 8);

    CompensationDelay delay;
    delay.prepare (2, 12);
    delay.setDelay (12);

    // The first half only passes through push, the second half is delayed: it starts with the
    // last 12 samples of the first half.
    auto first = copyOf (input);
    // This buffer refers to first's own memory, covering samples 0 to 255, so the delay's work on
    // it lands in first.
    juce::AudioBuffer<float> firstHalf (first.getArrayOfWritePointers(), 2, 0, 256);
    delay.push (juce::dsp::AudioBlock<float> (firstHalf));
    // Push must leave its block as it was, so the whole buffer still equals the input.
    EXPECT_TRUE (bitIdentical (first, input));

    juce::AudioBuffer<float> secondHalf (first.getArrayOfWritePointers(), 2, 256, 256);
    delay.process (juce::dsp::AudioBlock<float> (secondHalf));

    const auto expected = delayedBy (input, 12);

    for (int c = 0; c < 2; ++c)
        for (int s = 256; s < 512; ++s)
            ASSERT_EQ (first.getSample (c, s), expected.getSample (c, s)) << c << " " << s;
}

TEST (CompensationDelay, ResetClearsTheStoredSamplesAndLimitsHoldTheDelay)
{
    CompensationDelay delay;
    delay.prepare (1, 8);

    // Clamped to the prepared maximum of 8; below, -3 becomes 0.
    delay.setDelay (20);
    EXPECT_EQ (delay.getDelay(), 8);
    delay.setDelay (-3);
    EXPECT_EQ (delay.getDelay(), 0);
    delay.setDelay (8);

    auto noise = makeNoise (1, 64, 1.0f, 9);
    delay.process (juce::dsp::AudioBlock<float> (noise));
    delay.reset();

    // After reset the line starts from silence again.
    auto ones = juce::AudioBuffer<float> (1, 16);
    for (int s = 0; s < 16; ++s)
        ones.setSample (0, s, 1.0f);

    delay.process (juce::dsp::AudioBlock<float> (ones));

    // Delay 8 from a cleared line gives 8 zeros, then the ones; without reset the first 8 would be
    // the noise's last samples.
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ (ones.getSample (0, s), s < 8 ? 0.0f : 1.0f) << s;

    // Unprepared, it leaves the block alone; channels beyond the prepared ones pass unchanged.
    CompensationDelay unprepared;
    auto untouched = makeNoise (2, 32, 1.0f, 10);
    const auto original = copyOf (untouched);
    unprepared.setDelay (4);
    unprepared.process (juce::dsp::AudioBlock<float> (untouched));
    EXPECT_TRUE (bitIdentical (untouched, original));

    // Prepared for one channel, so channel 0 is delayed and only channel 1 is compared bit for
    // bit.
    delay.process (juce::dsp::AudioBlock<float> (untouched));
    EXPECT_EQ (std::memcmp (untouched.getReadPointer (1), original.getReadPointer (1), 32 * sizeof (float)), 0);
}
