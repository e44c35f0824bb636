#include "TiltStage.h"

#include "FilterCoefficients.h"
#include "RampBank.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

using namespace signal_measure;
using filter_coefficients::Coefficients;
using filter_coefficients::coefficientsOf;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;
    constexpr int length = 40 * blockSize;  // 0.4 s
    constexpr int window = 9600;            // whole periods of every test frequency below
    constexpr int start = length - window;  // well after the shelves' transient

    // The level change in dB that the stage applies to a sine of the given frequency.
    double measuredGainDb (float tiltDb, double frequency)
    {
        TiltStage stage;
        stage.prepare (sampleRate, blockSize, 2);

        const auto input = makeSine (2, length, frequency, 0.5, sampleRate);
        auto output = copyOf (input);
        processInBlocks (output, blockSize, [&] (auto& block) { stage.process (block, tiltDb); });

        return gainToDb (amplitudeOf (output, 1, start, window, frequency, sampleRate)
                         / amplitudeOf (input, 1, start, window, frequency, sampleRate));
    }

    juce::AudioBuffer<float> processedNoise (float tiltDb)
    {
        TiltStage stage;
        stage.prepare (sampleRate, blockSize, 2);
        auto buffer = makeNoise (2, 4 * blockSize, 0.5f, 4);
        processInBlocks (buffer, blockSize, [&] (auto& block) { stage.process (block, tiltDb); });
        return buffer;
    }
}

TEST (TiltStage, PrepareInstallsUnityShelves)
{
    TiltStage stage;
    stage.prepare (sampleRate, blockSize, 2);

    EXPECT_EQ (coefficientsOf (stage.lowShelf),
               coefficientsOf (Coefficients::makeLowShelf (sampleRate, 1000.0f, 0.707f, 1.0f)));
    EXPECT_EQ (coefficientsOf (stage.highShelf),
               coefficientsOf (Coefficients::makeHighShelf (sampleRate, 1000.0f, 0.707f, 1.0f)));
    EXPECT_EQ (stage.cachedTiltDb, std::numeric_limits<float>::infinity());
}

TEST (TiltStage, SlopesAroundOneKilohertzByHalfTheClampedTiltEachWay)
{
    // Well below 1000 Hz the band moves by -t/2 dB, well above by +t/2 dB; at 1000 Hz both shelves
    // sit at half their gain in dB, so they cancel.
    struct Row { float tiltDb; double lowDb, highDb; };
    const Row rows[] {
        { 0.0f, 0.0, 0.0 },
        { 6.0f, -3.0, 3.0 },
        { -6.0f, 3.0, -3.0 },
        { 2.0f, -1.0, 1.0 },
        { 9.0f, -3.0, 3.0 },
        { -9.0f, 3.0, -3.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.tiltDb);
        EXPECT_NEAR (measuredGainDb (row.tiltDb, 20.0), row.lowDb, 0.05);
        EXPECT_NEAR (measuredGainDb (row.tiltDb, 20000.0), row.highDb, 0.05);
        EXPECT_NEAR (measuredGainDb (row.tiltDb, 1000.0), 0.0, 0.01);
    }

    EXPECT_NEAR (measuredGainDb (0.0f, 5000.0), 0.0, 1.0e-4);
}

TEST (TiltStage, TiltBeyondSixDecibelsActsAsSix)
{
    EXPECT_TRUE (bitIdentical (processedNoise (9.0f), processedNoise (6.0f)));
    EXPECT_TRUE (bitIdentical (processedNoise (-9.0f), processedNoise (-6.0f)));
    EXPECT_FALSE (bitIdentical (processedNoise (5.0f), processedNoise (6.0f)));

    TiltStage stage;
    stage.prepare (sampleRate, blockSize, 2);
    auto buffer = makeNoise (2, blockSize, 0.5f, 4);
    stage.process (buffer, 9.0f);
    EXPECT_EQ (stage.cachedTiltDb, 6.0f);
    stage.process (buffer, -40.0f);
    EXPECT_EQ (stage.cachedTiltDb, -6.0f);
}

TEST (TiltStage, ShelvesAreRedesignedOnlyWhenTheClampedTiltChangesAndAfterReset)
{
    TiltStage stage;
    stage.prepare (sampleRate, blockSize, 2);

    auto* const lowObject = stage.lowShelf.state.get();
    auto* const lowStorage = stage.lowShelf.state->coefficients.begin();
    auto buffer = makeNoise (2, blockSize, 0.5f, 6);

    stage.process (buffer, 4.0f);
    EXPECT_EQ (stage.cachedTiltDb, 4.0f);
    EXPECT_EQ (coefficientsOf (stage.lowShelf),
               coefficientsOf (Coefficients::makeLowShelf (sampleRate, 1000.0f, 0.707f, juce::Decibels::decibelsToGain (-2.0f))));
    EXPECT_EQ (coefficientsOf (stage.highShelf),
               coefficientsOf (Coefficients::makeHighShelf (sampleRate, 1000.0f, 0.707f, juce::Decibels::decibelsToGain (2.0f))));
    EXPECT_EQ (stage.lowShelf.state.get(), lowObject);
    EXPECT_EQ (stage.lowShelf.state->coefficients.begin(), lowStorage);

    // Mark the designs: the same tilt again (or one clamping to the same value) designs nothing.
    stage.lowShelf.state->coefficients.getReference (0) *= 0.5f;
    stage.highShelf.state->coefficients.getReference (0) *= 0.5f;
    const auto markedLow = coefficientsOf (stage.lowShelf);
    const auto markedHigh = coefficientsOf (stage.highShelf);

    stage.process (buffer, 4.0f);
    EXPECT_EQ (coefficientsOf (stage.lowShelf), markedLow);
    EXPECT_EQ (coefficientsOf (stage.highShelf), markedHigh);

    // reset() keeps the designs but forgets the cache, so the next block designs again.
    stage.reset();
    EXPECT_EQ (stage.cachedTiltDb, std::numeric_limits<float>::infinity());
    EXPECT_EQ (coefficientsOf (stage.lowShelf), markedLow);

    stage.process (buffer, 4.0f);
    EXPECT_EQ (stage.cachedTiltDb, 4.0f);
    EXPECT_NE (coefficientsOf (stage.lowShelf), markedLow);
    EXPECT_NE (coefficientsOf (stage.highShelf), markedHigh);
}

TEST (TiltStage, IsInertUntilPrepared)
{
    TiltStage stage;
    const auto input = makeNoise (2, blockSize, 0.5f, 7);
    auto buffer = copyOf (input);

    stage.process (buffer, 6.0f);

    EXPECT_TRUE (bitIdentical (buffer, input));
    EXPECT_EQ (stage.cachedTiltDb, std::numeric_limits<float>::infinity());
}

TEST (TiltStage, FollowsItsRampWithoutTicksAndGivesTheSameOutputWhateverTheBlocks)
{
    // The tilt's ramp (1 dB per 50 ms) rests at -9 dB (acting as -6), starts towards +9 dB, and
    // part way there is given a new target of -2 dB, as the analysis gives the ramp new targets
    // while music plays. The shelves follow the design points counted from each move's start and
    // move their coefficients a little every sample, so a low tone through them keeps nothing above
    // 4 kHz but the bends where a move starts, turns round or ends, more than 90 dB below the tone
    // (shelves whose design jumps every 32 samples tick about 70 dB below it, their moves 30 dB
    // further down); and the output is the
    // same, bit for bit, whatever blocks the moves are cut into.
    constexpr int firstMove = 28672, secondMove = 2 * firstMove, total = secondMove + 24576; // events at multiples of 7 and 4096
    constexpr double amplitude = 0.5;

    for (const auto toneHz : { 40.0, 100.0 })
    {
        juce::AudioBuffer<float> bySample;
        double largestResidual = 0.0;

        for (const int blockLength : { 1, 7, 8, 64, 512, 4096 })
        {
            SCOPED_TRACE (testing::Message() << toneHz << " Hz, blocks of " << blockLength);

            TiltStage stage;
            stage.prepare (sampleRate, blockLength, 2);
            LinearRamp tilt;
            tilt.setRate (RampBank::rateFor (sampleRate));
            tilt.jumpTo (-9.0f);

            auto output = makeSine (2, total, toneHz, amplitude, sampleRate);
            int done = 0;

            processInBlocks (output, blockLength, [&] (juce::AudioBuffer<float>& block)
            {
                if (done == firstMove)
                    tilt.moveTo (9.0f);

                if (done == secondMove)
                    tilt.moveTo (-2.0f);

                stage.process (block, tilt);
                tilt.advance (block.getNumSamples());
                done += block.getNumSamples();
            });

            const auto residual = largestAbove (output, 0, 4000.0, sampleRate, 4800, total);
            largestResidual = std::max (largestResidual, residual);
            EXPECT_LT (gainToDb (residual / amplitude), -80.0);

            if (blockLength == 1)
            {
                bySample = copyOf (output);

                // The moves did act: the tone's level goes from that of a -6 dB tilt (where -9 dB
                // acts) to that of -2 dB, as the shelves' closed forms give it.
                const auto levelAt = [&] (double t)
                {
                    const auto low = lowShelf (sampleRate, 1000.0, 0.707f, std::pow (10.0, -t / 40.0));
                    const auto high = highShelf (sampleRate, 1000.0, 0.707f, std::pow (10.0, t / 40.0));
                    return gainToDb (std::abs (low.response (toneHz, sampleRate) * high.response (toneHz, sampleRate)));
                };

                const auto before = amplitudeOf (output, 0, firstMove - window, window, toneHz, sampleRate);
                const auto after = amplitudeOf (output, 0, total - window, window, toneHz, sampleRate);
                EXPECT_NEAR (gainToDb (after / before), levelAt (-2.0) - levelAt (-6.0), 0.01);
            }
            else
            {
                EXPECT_TRUE (bitIdentical (output, bySample)) << "largest difference " << largestDifference (output, bySample);
            }
        }

        std::printf ("  %3.0f Hz: above 4 kHz at most %.1f dB below the tone\n", toneHz, -gainToDb (largestResidual / amplitude));
    }
}

TEST (TiltStage, ATiltThatIsNotANumberLeavesTheLastGoodShelvesInForce)
{
    TiltStage stage;
    stage.prepare (sampleRate, blockSize, 2);
    auto buffer = makeNoise (2, blockSize, 0.5f, 8);
    stage.process (buffer, 4.0f);

    const auto low = coefficientsOf (stage.lowShelf);
    const auto high = coefficientsOf (stage.highShelf);

    for (int block = 0; block < 3; ++block)
    {
        buffer = makeNoise (2, blockSize, 0.5f, 9 + block);
        stage.process (buffer, std::numeric_limits<float>::quiet_NaN());

        EXPECT_EQ (coefficientsOf (stage.lowShelf), low);
        EXPECT_EQ (coefficientsOf (stage.highShelf), high);
        EXPECT_GT (buffer.getMagnitude (0, blockSize), 0.1f);
        EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, blockSize)) && std::isfinite (buffer.getRMSLevel (1, 0, blockSize)));
    }

    // A tilt again designs again, from the good shelves on.
    stage.process (buffer, 2.0f);
    EXPECT_EQ (coefficientsOf (stage.lowShelf),
               coefficientsOf (Coefficients::makeLowShelf (sampleRate, 1000.0f, 0.707f, juce::Decibels::decibelsToGain (-1.0f))));
}
