#include "ExciterStage.h"
#include "LaneBiquadCoefficients.h"
#include "LaneDcBlockerCoefficients.h"
#include "LaneDelay.h"
#include "LaneOversampler.h"
#include "LaneSaturationCurves.h"
#include "RangeLimit.h"
#include "SaturationStage.h"
#include "SharedTypes.h"
#include "TiltStage.h"

#include "LaneTestSupport.h"

#include <array>
#include <vector>

using lane_test::sameSample;

// The kernels put together as a band engine will put them together, against the real band stages:
// four stereo bands in the eight lanes, each band with settings of its own that change from block
// to block, compared sample for sample with four real stage objects.
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int maxBlockSize = 128;
    constexpr int numBands = laneCount / 2;

    struct Bands
    {
        std::array<juce::AudioBuffer<float>, numBands> buffers;
        std::vector<float> frames;

        // Fresh noise of the given level in every band, and the same samples in the frames.
        void fill (juce::Random& random, int numSamples, float level)
        {
            frames.assign ((size_t) (numSamples * laneCount), 0.0f);

            for (int b = 0; b < numBands; ++b)
            {
                buffers[(size_t) b].setSize (2, numSamples, false, false, true);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < numSamples; ++i)
                    {
                        const auto x = level * (2.0f * random.nextFloat() - 1.0f);
                        buffers[(size_t) b].setSample (c, i, x);
                        frames[(size_t) (i * laneCount + 2 * b + c)] = x;
                    }
            }
        }

        long mismatches() const
        {
            long count = 0;

            for (int b = 0; b < numBands; ++b)
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < buffers[(size_t) b].getNumSamples(); ++i)
                        count += sameSample (buffers[(size_t) b].getSample (c, i),
                                             frames[(size_t) (i * laneCount + 2 * b + c)]) ? 0 : 1;

            return count;
        }
    };

    void setBandCoefficients (LaneBiquad& lanes, int band, const juce::dsp::IIR::Coefficients<float>& coefficients)
    {
        setLaneCoefficients (lanes, 2 * band, coefficients);
        setLaneCoefficients (lanes, 2 * band + 1, coefficients);
    }

    float levelOfBlock (int block) { return block % 9 == 8 ? 0.0f : (block % 3 == 0 ? 2.0f : 0.4f); }
}

class LaneStageCompositionTest : public lane_test::LaneKernelTest
{
protected:
    // Four saturation stages on one path against the up-sampler, the per-lane curves, the harmonic
    // shelf, the down-sampler, the delay that tops the path up to the stage's latency and the DC
    // blocker in lanes.
    void expectSaturationMatches (bool highPath)
    {
        // Each band holds its curve (a new one would crossfade), a different curve in every pass.
        for (int pass = 0; pass < numSaturationModes; ++pass)
            expectSaturationMatches (highPath, pass);
    }

    void expectSaturationMatches (bool highPath, int curveOffset)
    {
        SCOPED_TRACE (testing::Message() << "curve offset " << curveOffset);
        std::array<SaturationStage, numBands> stages;

        for (auto& stage : stages)
        {
            stage.prepare (sampleRate, maxBlockSize, 2);
            stage.useHighOversampling = highPath;
        }

        LaneOversampler oversampler;
        oversampler.prepare (highPath ? 4 : 2, maxBlockSize);
        oversampler.setKernels (*kernels);
        const auto factor = highPath ? 16 : 4;
        LaneBiquad shelf;

        // Every band leaves the stage delayed by the stage's latency, whichever path it took.
        const auto pathTopUp = stages[0].getLatencyInSamples() - (int) oversampler.getLatencyInSamples();
        ASSERT_GE (pathTopUp, 0);
        LaneDelay pathDelay;
        pathDelay.prepare (stages[0].getLatencyInSamples());
        LaneDcBlocker dcBlocker;

        for (int lane = 0; lane < laneCount; ++lane)
        {
            pathDelay.setDelay (lane, pathTopUp);
            setLaneCoefficients (dcBlocker, lane, stages[(size_t) (lane / 2)].dcBlocker);
        }

        juce::Random random ((highPath ? 16 : 4) + curveOffset);
        Bands bands;
        long mismatches = 0, compared = 0;

        // A harmonic reduction per band (a new one would glide, redesigning the shelf in stretches
        // within the block), clamped at both ends in two of the bands.
        const float reductions[numBands] { -0.1f, 0.35f, 0.8f, 1.1f };

        for (int block = 0; block < 40; ++block)
        {
            const auto numSamples = 1 + random.nextInt (maxBlockSize);
            bands.fill (random, numSamples, levelOfBlock (block));

            float preGains[laneCount];
            int modes[laneCount];

            for (int b = 0; b < numBands; ++b)
            {
                const auto drive = -0.2f + 2.5f * random.nextFloat();
                const auto reduction = reductions[b];
                const auto mode = (b + curveOffset) % (highPath ? numSaturationModes : numSaturationModes - 1);

                stages[(size_t) b].process (bands.buffers[(size_t) b], drive, reduction, mode);

                // The shelf as the stage designed it for this block; its states carry on in the lanes.
                setBandCoefficients (shelf, b, *stages[(size_t) b].harmonicShelf().state);
                preGains[2 * b] = preGains[2 * b + 1] = limitTo (drive, 0.0f, 2.0f) * 2.0f + 1.0f;
                modes[2 * b] = modes[2 * b + 1] = mode;
            }

            auto* oversampled = oversampler.processSamplesUp (bands.frames.data(), numSamples);
            applySaturationCurveFrames (*kernels, oversampled, numSamples * factor, preGains, modes);
            kernels->processBiquad (shelf, oversampled, numSamples * factor);
            oversampler.processSamplesDown (bands.frames.data(), numSamples);
            pathDelay.process (bands.frames.data(), numSamples);
            kernels->processDcBlocker (dcBlocker, bands.frames.data(), numSamples);

            mismatches += bands.mismatches();
            compared += numSamples * laneCount;
        }

        EXPECT_EQ (mismatches, 0) << "of " << compared << " samples";
    }
};

TEST_P (LaneStageCompositionTest, SaturationOnTheFourTimesPathMatchesTheStages)
{
    expectSaturationMatches (false);
}

TEST_P (LaneStageCompositionTest, SaturationOnTheSixteenTimesPathMatchesTheStages)
{
    expectSaturationMatches (true);
}

// As processBlock runs them: denormals flushed to zero and read as zero.
TEST_P (LaneStageCompositionTest, SaturationMatchesTheStagesWithDenormalsFlushed)
{
    const juce::ScopedNoDenormals noDenormals;
    expectSaturationMatches (false);
    expectSaturationMatches (true);
}

// Four tilt stages against their two shelves in one two-section cascade.
TEST_P (LaneStageCompositionTest, TiltMatchesTheStages)
{
    std::array<TiltStage, numBands> stages;

    for (auto& stage : stages)
        stage.prepare (sampleRate, maxBlockSize, 2);

    LaneBiquad shelves[2];
    juce::Random random (2);
    Bands bands;
    long mismatches = 0;

    for (int block = 0; block < 200; ++block)
    {
        const auto numSamples = 1 + random.nextInt (maxBlockSize);
        bands.fill (random, numSamples, levelOfBlock (block));

        for (int b = 0; b < numBands; ++b)
        {
            stages[(size_t) b].process (bands.buffers[(size_t) b], -9.5f + 19.0f * random.nextFloat());
            setBandCoefficients (shelves[0], b, *stages[(size_t) b].lowShelf.state);
            setBandCoefficients (shelves[1], b, *stages[(size_t) b].highShelf.state);
        }

        kernels->processBiquadCascade (shelves, 2, bands.frames.data(), numSamples);
        mismatches += bands.mismatches();
    }

    EXPECT_EQ (mismatches, 0);
}

// Four exciter stages against the high-pass, the 4x up-sampler, the cubic with a factor per lane,
// the down-sampler and the blend with the band as it entered, delayed to meet the shaped part, in
// lanes.
TEST_P (LaneStageCompositionTest, ExciterMatchesTheStages)
{
    std::array<ExciterStage, numBands> stages;

    for (auto& stage : stages)
        stage.prepare (sampleRate, maxBlockSize, 2);

    LaneBiquad highPass;

    for (int b = 0; b < numBands; ++b)
        setBandCoefficients (highPass, b, *stages[(size_t) b].highPass.state);

    LaneOversampler oversampler;
    oversampler.prepare (2, maxBlockSize);
    oversampler.setKernels (*kernels);

    const auto latency = (int) oversampler.getLatencyInSamples();
    ASSERT_GT (latency, 0);
    ASSERT_EQ (latency, stages[0].getLatencyInSamples());
    LaneDelay cleanDelay;
    cleanDelay.prepare (latency);

    for (int lane = 0; lane < laneCount; ++lane)
        cleanDelay.setDelay (lane, latency);

    juce::Random random (3);
    Bands bands;
    long mismatches = 0;

    for (int block = 0; block < 150; ++block)
    {
        const auto numSamples = 1 + random.nextInt (maxBlockSize);
        bands.fill (random, numSamples, levelOfBlock (block));
        float amounts[laneCount], factors[laneCount];

        for (int b = 0; b < numBands; ++b)
        {
            const auto amount = 0.01f + 1.2f * random.nextFloat();
            stages[(size_t) b].process (bands.buffers[(size_t) b], amount, 1.0f);
            amounts[2 * b] = amounts[2 * b + 1] = limitTo (amount, 0.0f, 1.0f);
            factors[2 * b] = factors[2 * b + 1] = amounts[2 * b] * 1.2f;
        }

        auto dry = bands.frames;
        cleanDelay.process (dry.data(), numSamples);
        kernels->processBiquad (highPass, bands.frames.data(), numSamples);
        auto* oversampled = oversampler.processSamplesUp (bands.frames.data(), numSamples);

        for (int i = 0; i < numSamples * 4 * laneCount; ++i)
        {
            const auto x = oversampled[i];
            const auto k = factors[i % laneCount];
            oversampled[i] = ((x * k) * x) * x + x;
        }

        oversampler.processSamplesDown (bands.frames.data(), numSamples);

        for (int i = 0; i < numSamples * laneCount; ++i)
            bands.frames[(size_t) i] = amounts[i % laneCount] * bands.frames[(size_t) i] + dry[(size_t) i];

        mismatches += bands.mismatches();
    }

    EXPECT_EQ (mismatches, 0);
}

TOLVANE_INSTANTIATE_FOR_KERNEL_SETS (LaneStageCompositionTest);
