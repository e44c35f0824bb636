#include "ExciterStage.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace signal_measure;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;
    constexpr int length = 40 * blockSize;
    constexpr int window = 9600;
    constexpr int start = length - window;

    // |H| of the 3500 Hz, Q 0.707 high-pass at a frequency, in double precision.
    double highPassMagnitude (double frequency)
    {
        return std::abs (highPass (sampleRate, 3500.0, 0.707).response (frequency, sampleRate));
    }
}

TEST (ExciterStage, InactiveCasesOnlyDelayTheBandAndLeaveTheCopyUntouched)
{
    struct Row { const char* name; bool prepared; float amount; float on; };
    const Row rows[] {
        { "not prepared", false, 1.0f, 1.0f },
        { "switch off", true, 1.0f, 0.0f },
        { "switch negative", true, 1.0f, -1.0f },
        { "amount 0.001", true, 0.001f, 1.0f },
        { "amount 0", true, 0.0f, 1.0f },
        { "amount negative", true, -0.5f, 1.0f },
    };

    const auto input = makeNoise (2, blockSize, 0.5f, 31);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);

        ExciterStage stage;

        if (row.prepared)
        {
            stage.prepare (sampleRate, blockSize, 2);
            stage.bandCopy.applyGain (0.0f);
            stage.bandCopy.addFrom (0, 0, input, 1, 0, blockSize, 0.25f); // a recognisable copy buffer
        }

        auto copyBefore = copyOf (stage.bandCopy);

        auto buffer = copyOf (input);
        stage.process (buffer, row.amount, row.on);

        // An idle exciter still delays the band as the acting one does (nothing before prepare).
        EXPECT_TRUE (bitIdentical (buffer, delayedBy (input, stage.getLatencyInSamples())));
        EXPECT_TRUE (bitIdentical (stage.bandCopy, copyBefore));

        // Skipping the stage delays the same way.
        ExciterStage skipped;

        if (row.prepared)
            skipped.prepare (sampleRate, blockSize, 2);

        auto viaSkip = copyOf (input);
        skipped.skip (viaSkip);
        EXPECT_TRUE (bitIdentical (viaSkip, buffer));
    }

    // Just above the threshold the exciter acts; its copy of the band is the band delayed like
    // the shaped part.
    ExciterStage stage;
    stage.prepare (sampleRate, blockSize, 2);
    auto buffer = copyOf (input);
    stage.process (buffer, 0.0011f, 1.0f);
    EXPECT_FALSE (bitIdentical (buffer, delayedBy (input, 6)));
    EXPECT_TRUE (bitIdentical (stage.bandCopy, delayedBy (input, 6)));
}

TEST (ExciterStage, AddsTheHighPassedBandWithItsCubicTermScaledByTheAmount)
{
    // For a band a sin (w n), the high-passed part is b sin (w n + phi) with b = a |H(f)|. The stage
    // adds amt (y + 1.2 amt y^3) for that part y: a fundamental of amt (b + 0.9 amt b^3) and a
    // third harmonic of 0.3 amt^2 b^3. Below the corner almost nothing is added.
    struct Row { double frequency; float amount; float clampedAmount; };
    const Row rows[] {
        { 5000.0, 1.0f, 1.0f },
        { 5000.0, 0.5f, 0.5f },
        { 5000.0, 2.0f, 1.0f },
        { 7000.0, 0.8f, 0.8f },
        { 200.0, 1.0f, 1.0f },
    };

    const double amplitude = 0.5;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.frequency) + " Hz, amount " + juce::String (row.amount));

        ExciterStage stage;
        stage.prepare (sampleRate, blockSize, 2);

        const auto input = makeSine (2, length, row.frequency, amplitude, sampleRate);
        auto output = copyOf (input);
        processInBlocks (output, blockSize, [&] (auto& block) { stage.process (block, row.amount, 1.0f); });

        // What the stage adds on top of the band, which leaves delayed by the latency.
        auto added = copyOf (output);
        const auto delayedInput = delayedBy (input, stage.getLatencyInSamples());
        for (int channel = 0; channel < 2; ++channel)
            added.addFrom (channel, 0, delayedInput, channel, 0, length, -1.0f);

        const double amt = row.clampedAmount;
        const auto b = amplitude * highPassMagnitude (row.frequency);
        const auto expectedFundamental = amt * (b + 0.9 * amt * b * b * b);
        const auto expectedThird = 0.3 * amt * amt * b * b * b;

        EXPECT_NEAR (amplitudeOf (added, 0, start, window, row.frequency, sampleRate) / expectedFundamental, 1.0, 0.005);

        if (row.frequency > 3500.0)
        {
            // New content above the corner: the third harmonic (15 and 21 kHz here).
            EXPECT_NEAR (amplitudeOf (added, 1, start, window, 3.0 * row.frequency, sampleRate) / expectedThird, 1.0, 0.01);
        }
        else
        {
            // Content below the corner keeps its level.
            const auto levelChangeDb = gainToDb (amplitudeOf (output, 0, start, window, row.frequency, sampleRate) / amplitude);
            EXPECT_LT (std::abs (levelChangeDb), 0.05);
        }
    }
}

TEST (ExciterStage, ResetClearsTheCopyAndTheFilterStates)
{
    const auto input = makeNoise (2, blockSize, 0.6f, 41);

    ExciterStage fresh;
    fresh.prepare (sampleRate, blockSize, 2);
    auto expected = copyOf (input);
    fresh.process (expected, 0.7f, 1.0f);

    ExciterStage used;
    used.prepare (sampleRate, blockSize, 2);
    auto other = makeNoise (2, blockSize, 0.9f, 42);
    used.process (other, 1.0f, 1.0f);
    used.reset();

    for (int channel = 0; channel < used.bandCopy.getNumChannels(); ++channel)
        for (int i = 0; i < used.bandCopy.getNumSamples(); ++i)
            ASSERT_EQ (used.bandCopy.getSample (channel, i), 0.0f);

    auto actual = copyOf (input);
    used.process (actual, 0.7f, 1.0f);
    EXPECT_TRUE (bitIdentical (actual, expected));
}

TEST (ExciterStage, LatencyIsTheOversamplers)
{
    ExciterStage stage;
    EXPECT_EQ (stage.getLatencyInSamples(), 0);

    // JUCE's 4x half-band polyphase IIR oversampler at maximum quality with integer latency
    // delays by 6 whole host samples.
    stage.prepare (sampleRate, blockSize, 2);
    EXPECT_EQ (stage.getLatencyInSamples(), 6);

    // The acting exciter's output (band plus shaped part) is noise arriving exactly that late.
    const auto input = makeNoise (2, length, 0.5f, 11);
    auto output = copyOf (input);
    processInBlocks (output, blockSize, [&] (auto& block) { stage.process (block, 1.0f, 1.0f); });

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (lagOfPeakCorrelation (input, output, channel, 48), 6) << channel;
}

TEST (ExciterStage, OversizedBlocksAreProcessedSafelyAndGrowTheCopy)
{
    const auto input = makeNoise (2, 200, 0.8f, 51);

    ExciterStage small, large;
    small.prepare (sampleRate, 64, 2);
    large.prepare (sampleRate, 256, 2);

    auto viaSmall = copyOf (input);
    auto viaLarge = copyOf (input);
    small.process (viaSmall, 0.9f, 1.0f);
    large.process (viaLarge, 0.9f, 1.0f);

    EXPECT_TRUE (bitIdentical (viaSmall, viaLarge));
    EXPECT_EQ (small.bandCopy.getNumSamples(), 200);
    EXPECT_TRUE (bitIdentical (small.bandCopy, delayedBy (input, small.getLatencyInSamples())));
}

TEST (ExciterStage, ShapedPartLinesUpWithTheBandSoTheLiftIsSmooth)
{
    // A quiet sine (the cubic term negligible) gains amt |1 + H(f)| at the output when the shaped
    // part (the high-passed band, through the oversampler) arrives together with the band copy.
    // Were the copy not delayed, the two would comb: dips below 0 dB at 5 and 12 kHz.
    const double amplitude = 0.01;
    const auto lift = [&] (double frequency)
    {
        ExciterStage stage;
        stage.prepare (sampleRate, blockSize, 2);
        auto buffer = makeSine (2, length, frequency, amplitude, sampleRate);
        processInBlocks (buffer, blockSize, [&] (auto& block) { stage.process (block, 1.0f, 1.0f); });
        return gainToDb (amplitudeOf (buffer, 0, start, window, frequency, sampleRate) / amplitude);
    };

    for (const double frequency : { 1000.0, 3000.0, 5000.0, 8000.0, 10000.0 })
    {
        const auto expectedDb = gainToDb (std::abs (1.0 + highPass (sampleRate, 3500.0, 0.707).response (frequency, sampleRate)));
        EXPECT_NEAR (lift (frequency), expectedDb, 0.3) << frequency;
    }

    // Above 10 kHz the oversampler's half-band filters are no longer a pure delay, but the lift
    // stays a lift.
    for (const double frequency : { 12000.0, 15000.0, 18000.0 })
        EXPECT_GT (lift (frequency), 1.0) << frequency;
}
