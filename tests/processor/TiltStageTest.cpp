#include "TiltStage.h"

#include "FilterCoefficients.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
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
