#include "LaneBiquadCoefficients.h"
#include "StageBlocks.h"

#include "LaneTestSupport.h"

#include <array>
#include <vector>

using lane_test::sameSample;

namespace
{
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;
    constexpr double sampleRate = 48000.0;
    constexpr int maxBlockSize = 512;

    // Second-order designs of every kind the band chain runs, drawn at random.
    std::array<float, 6> randomDesign (juce::Random& random)
    {
        const auto frequency = static_cast<float> (20.0 + 20000.0 * random.nextDouble() * random.nextDouble());
        const auto q = 0.3f + 3.0f * random.nextFloat();
        const auto gain = juce::Decibels::decibelsToGain (-24.0f + 48.0f * random.nextFloat());

        switch (random.nextInt (5))
        {
            case 0:  return Design::makeLowShelf (sampleRate, frequency, q, gain);
            case 1:  return Design::makeHighShelf (sampleRate, frequency, q, gain);
            case 2:  return Design::makePeakFilter (sampleRate, frequency, q, gain);
            case 3:  return Design::makeHighPass (sampleRate, frequency, q);
            default: return Design::makeLowShelf (sampleRate, 1000.0, 0.707f, 1.0f); // unity
        }
    }

    // Noise in loud, quiet and silent stretches, so the states run through large values, through
    // JUCE's snapping of tiny states to zero and through exact silence.
    float nextInput (juce::Random& random, int stretch)
    {
        switch (stretch % 4)
        {
            case 0:  return 2.0f * random.nextFloat() - 1.0f;
            case 1:  return 1.0e-7f * (2.0f * random.nextFloat() - 1.0f);
            case 2:  return 0.0f;
            default: return 50.0f * (2.0f * random.nextFloat() - 1.0f);
        }
    }

    // The samples of the stereo pair in lanes 2 f and 2 f + 1 of the frames that differ from the
    // reference filters' output, over the first numSamples frames.
    int mismatchesOfPair (const juce::AudioBuffer<float>& reference, const std::vector<float>& frames, int f, int numSamples)
    {
        int mismatches = 0;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                mismatches += sameSample (reference.getSample (channel, i),
                                          frames[(size_t) (i * laneCount + 2 * f + channel)]) ? 0 : 1;

        return mismatches;
    }
}

class LaneBiquadTest : public lane_test::LaneKernelTest {};

// Four stereo filters as the stages hold them (one JUCE filter per channel, the two channels of a
// filter sharing one coefficient object) against the eight lanes of one LaneBiquad, over a long
// run of random block sizes with redesigns between blocks, silence, and an invalid sample.
TEST_P (LaneBiquadTest, EveryLaneMatchesJuceFiltersSampleForSample)
{
    juce::Random random (20261213);
    std::array<StageFilter, laneCount / 2> filters;
    LaneBiquad lanes;

    const auto design = [&] (int filterIndex)
    {
        *filters[(size_t) filterIndex].state = randomDesign (random);

        for (int channel = 0; channel < 2; ++channel)
            setLaneCoefficients (lanes, 2 * filterIndex + channel, *filters[(size_t) filterIndex].state);
    };

    for (int f = 0; f < (int) filters.size(); ++f)
    {
        design (f);
        filters[(size_t) f].prepare (stageSpec (sampleRate, maxBlockSize, 2));
    }

    juce::AudioBuffer<float> reference (2, maxBlockSize);
    std::vector<float> frames ((size_t) (maxBlockSize * laneCount));
    std::vector<float> input ((size_t) (maxBlockSize * laneCount));
    long compared = 0, exactZeros = 0, mismatches = 0;

    for (int block = 0; block < 600; ++block)
    {
        const auto numSamples = 1 + random.nextInt (maxBlockSize);
        const auto stretch = block / 25;

        for (auto& x : input)
            x = nextInput (random, stretch);

        if (block == 310)
            input[(size_t) (7 * laneCount + 3)] = std::numeric_limits<float>::quiet_NaN();

        if (block == 320)
            input[(size_t) (2 * laneCount + 5)] = std::numeric_limits<float>::infinity();

        if (block % 7 == 3)
            design (random.nextInt ((int) filters.size()));

        std::copy (input.begin(), input.begin() + numSamples * laneCount, frames.begin());
        kernels->processBiquad (lanes, frames.data(), numSamples);

        for (int f = 0; f < (int) filters.size(); ++f)
        {
            lane_test::copyPairInto (reference, input.data(), f, numSamples);

            auto subBlock = juce::dsp::AudioBlock<float> (reference).getSubBlock (0, (size_t) numSamples);
            filters[(size_t) f].process (juce::dsp::ProcessContextReplacing<float> (subBlock));

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < numSamples; ++i)
                {
                    const auto expected = reference.getSample (channel, i);
                    const auto actual = frames[(size_t) (i * laneCount + 2 * f + channel)];
                    mismatches += sameSample (expected, actual) ? 0 : 1;
                    exactZeros += (expected == 0.0f && actual == 0.0f) ? 1 : 0;
                    ++compared;

                    if (mismatches == 1 && ! sameSample (expected, actual))
                        ADD_FAILURE() << "first difference: block " << block << ", lane " << 2 * f + channel
                                      << ", sample " << i << ": " << expected << " vs " << actual;
                }
        }
    }

    EXPECT_EQ (mismatches, 0) << "of " << compared << " samples";
    // The silent stretches settled to exact zeros (the snapped states), in JUCE and in the lanes.
    EXPECT_GT (exactZeros, compared / 10);
}

// A design copied into a lane changes that lane alone, and its state carries on, as a JUCE
// filter's does when its coefficient object gets a new design.
TEST_P (LaneBiquadTest, RedesignCarriesTheStateOfThatLaneOn)
{
    LaneBiquad lanes;
    juce::dsp::IIR::Filter<float> reference (new juce::dsp::IIR::Coefficients<float> (
        Design::makePeakFilter (sampleRate, 1000.0, 0.7f, 4.0f)));

    for (int lane = 0; lane < laneCount; ++lane)
        setLaneCoefficients (lanes, lane, *reference.coefficients);

    std::vector<float> frames (64 * laneCount);
    float samples[64];

    const auto run = [&]
    {
        for (int i = 0; i < 64; ++i)
        {
            samples[i] = std::sin (0.3f * (float) i);

            for (int lane = 0; lane < laneCount; ++lane)
                frames[(size_t) (i * laneCount + lane)] = samples[i];
        }

        kernels->processBiquad (lanes, frames.data(), 64);
        float* channels[] { samples };
        juce::dsp::AudioBlock<float> block (channels, 1, 64);
        reference.process (juce::dsp::ProcessContextReplacing<float> (block));
    };

    run();
    *reference.coefficients = Design::makeHighShelf (sampleRate, 3000.0, 0.707f, 0.25f);
    setLaneCoefficients (lanes, 5, *reference.coefficients);
    run();

    int differentFromNeighbour = 0;

    for (int i = 0; i < 64; ++i)
    {
        EXPECT_TRUE (sameSample (samples[i], frames[(size_t) (i * laneCount + 5)])) << "sample " << i;
        differentFromNeighbour += frames[(size_t) (i * laneCount + 4)] != frames[(size_t) (i * laneCount + 5)] ? 1 : 0;
    }

    // The other lanes kept the peak design: after the first sample (0, where both give the shared
    // state) they differ from the redesigned lane.
    EXPECT_GE (differentFromNeighbour, 63);
}

// Sections in series in one pass against JUCE filters run one after the other (as the tilt runs
// its two shelves and the equalisers their three sections), for chains of one to five sections.
TEST_P (LaneBiquadTest, CascadeMatchesJuceFiltersInSeries)
{
    juce::Random random (77);

    for (const int numSections : { 1, 2, 3, 5 })
    {
        std::vector<std::array<StageFilter, laneCount / 2>> filters ((size_t) numSections);
        std::vector<LaneBiquad> sections ((size_t) numSections);

        const auto design = [&] (int section, int filterIndex)
        {
            auto& filter = filters[(size_t) section][(size_t) filterIndex];
            *filter.state = randomDesign (random);

            for (int channel = 0; channel < 2; ++channel)
                setLaneCoefficients (sections[(size_t) section], 2 * filterIndex + channel, *filter.state);
        };

        for (int s = 0; s < numSections; ++s)
            for (int f = 0; f < laneCount / 2; ++f)
            {
                design (s, f);
                filters[(size_t) s][(size_t) f].prepare (stageSpec (sampleRate, maxBlockSize, 2));
            }

        juce::AudioBuffer<float> reference (2, maxBlockSize);
        std::vector<float> frames ((size_t) (maxBlockSize * laneCount));
        long mismatches = 0, compared = 0;

        for (int block = 0; block < 120; ++block)
        {
            const auto numSamples = 1 + random.nextInt (maxBlockSize);

            for (int i = 0; i < numSamples * laneCount; ++i)
                frames[(size_t) i] = nextInput (random, block / 10);

            if (block % 5 == 2)
                design (random.nextInt (numSections), random.nextInt (laneCount / 2));

            const auto input = frames;
            kernels->processBiquadCascade (sections.data(), numSections, frames.data(), numSamples);

            for (int f = 0; f < laneCount / 2; ++f)
            {
                lane_test::copyPairInto (reference, input.data(), f, numSamples);

                auto subBlock = juce::dsp::AudioBlock<float> (reference).getSubBlock (0, (size_t) numSamples);

                for (int s = 0; s < numSections; ++s)
                    filters[(size_t) s][(size_t) f].process (juce::dsp::ProcessContextReplacing<float> (subBlock));

                mismatches += mismatchesOfPair (reference, frames, f, numSamples);
                compared += 2 * numSamples;
            }
        }

        EXPECT_EQ (mismatches, 0) << numSections << " sections, " << compared << " samples";
    }
}

// Sections in series whose coefficients move through a step (CoefficientStep) in some lanes while
// they hold still in others, against JUCE filters run as the stages run them: one sample at a time
// on each sample's coefficients where they move, the whole block at once where they hold still.
// Steps are joined at any sample, so the lanes' counts within their steps differ.
TEST_P (LaneBiquadTest, MovingCascadeMatchesJuceFiltersGivenEachSamplesCoefficients)
{
    juce::Random random (4242);

    for (const int numSections : { 1, 2, 3 })
    {
        std::vector<std::array<StageFilter, laneCount / 2>> filters ((size_t) numSections);
        std::vector<LaneBiquad> sections ((size_t) numSections);
        std::vector<LaneBiquadWay> ways ((size_t) numSections);

        for (auto& row : filters)
            for (auto& filter : row)
            {
                *filter.state = randomDesign (random);
                filter.prepare (stageSpec (sampleRate, maxBlockSize, 2));
            }

        const auto sectionsOf = [&] (int f)
        {
            CoefficientStep::Sections list {};

            for (int n = 0; n < numSections; ++n)
                list[(size_t) n] = &filters[(size_t) n][(size_t) f];

            return list;
        };

        juce::AudioBuffer<float> reference (2, maxBlockSize);
        std::vector<float> frames ((size_t) (maxBlockSize * laneCount));
        long mismatches = 0, compared = 0, movingSamples = 0;

        for (int block = 0; block < 160; ++block)
        {
            const auto numSamples = 1 + random.nextInt (96);

            for (int i = 0; i < numSamples * laneCount; ++i)
                frames[(size_t) i] = nextInput (random, block / 10);

            const auto input = frames;
            LaneStepClock clock;
            std::array<CoefficientStep, laneCount / 2> steps;
            std::array<int, laneCount / 2> firstSample {};
            std::array<bool, laneCount / 2> moving {};

            for (int f = 0; f < laneCount / 2; ++f)
            {
                moving[(size_t) f] = random.nextInt (3) != 0;

                if (moving[(size_t) f])
                {
                    // A step towards new designs, joined part way, covering the whole block.
                    const auto from = CoefficientStep::inForce (sectionsOf (f), numSections);

                    for (int n = 0; n < numSections; ++n)
                        *filters[(size_t) n][(size_t) f].state = randomDesign (random);

                    const auto first = random.nextInt (4096);
                    firstSample[(size_t) f] = first + random.nextInt (64);
                    steps[(size_t) f].begin (sectionsOf (f), numSections, from, first,
                                             firstSample[(size_t) f] + numSamples + random.nextInt (4));

                    for (int channel = 0; channel < 2; ++channel)
                        setLaneStep (sections.data(), ways.data(), clock, 2 * f + channel, steps[(size_t) f],
                                     firstSample[(size_t) f]);
                }
                else
                {
                    for (int channel = 0; channel < 2; ++channel)
                    {
                        for (int n = 0; n < numSections; ++n)
                            setLaneCoefficients (sections[(size_t) n], 2 * f + channel, *filters[(size_t) n][(size_t) f].state);

                        holdLaneStill (ways.data(), numSections, clock, 2 * f + channel);
                    }
                }
            }

            kernels->processBiquadCascadeMoving (sections.data(), ways.data(), numSections, clock, frames.data(), numSamples);

            for (int f = 0; f < laneCount / 2; ++f)
            {
                lane_test::copyPairInto (reference, input.data(), f, numSamples);
                auto subBlock = juce::dsp::AudioBlock<float> (reference).getSubBlock (0, (size_t) numSamples);

                if (moving[(size_t) f])
                {
                    steps[(size_t) f].runPerSample (sectionsOf (f), subBlock, firstSample[(size_t) f]);
                    movingSamples += numSamples;
                }
                else
                {
                    for (int n = 0; n < numSections; ++n)
                        filters[(size_t) n][(size_t) f].process (juce::dsp::ProcessContextReplacing<float> (subBlock));
                }

                mismatches += mismatchesOfPair (reference, frames, f, numSamples);
                compared += 2 * numSamples;
            }
        }

        EXPECT_EQ (mismatches, 0) << numSections << " sections, " << compared << " samples";
        EXPECT_GT (movingSamples, compared / 4);
    }
}

// A filter that has settled after loud material is at rest (states exactly +0), and from then on
// JUCE's filters give exact +0 samples for silence of either sign, so a lane at rest can be skipped.
TEST_P (LaneBiquadTest, SettledLanesAreAtRestAndGivePositiveZerosForSilence)
{
    juce::Random random (99);
    std::array<StageFilter, laneCount / 2> filters;
    LaneBiquad lanes;

    for (int f = 0; f < (int) filters.size(); ++f)
    {
        *filters[(size_t) f].state = randomDesign (random);
        filters[(size_t) f].prepare (stageSpec (sampleRate, 64, 2));

        for (int channel = 0; channel < 2; ++channel)
            setLaneCoefficients (lanes, 2 * f + channel, *filters[(size_t) f].state);
    }

    juce::AudioBuffer<float> reference (2, 64);
    std::vector<float> frames (64 * laneCount);

    // Returns the number of samples (JUCE's and the lanes') that are not +0.
    const auto runBlock = [&] (float level, float zero)
    {
        for (auto& x : frames)
            x = level == 0.0f ? zero : level * (2.0f * random.nextFloat() - 1.0f);

        int notPositiveZero = 0;

        for (int f = 0; f < (int) filters.size(); ++f)
        {
            lane_test::copyPairInto (reference, frames.data(), f, 64);

            juce::dsp::AudioBlock<float> block (reference);
            filters[(size_t) f].process (juce::dsp::ProcessContextReplacing<float> (block));

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 64; ++i)
                    notPositiveZero += lane_test::bitsOf (reference.getSample (channel, i)) != 0 ? 1 : 0;
        }

        kernels->processBiquad (lanes, frames.data(), 64);

        for (const auto x : frames)
            notPositiveZero += lane_test::bitsOf (x) != 0 ? 1 : 0;

        return notPositiveZero;
    };

    const auto allAtRest = [&]
    {
        for (int lane = 0; lane < laneCount; ++lane)
            if (! laneIsAtRest (lanes, lane))
                return false;

        return true;
    };

    for (int block = 0; block < 10; ++block)
        runBlock (3.0f, 0.0f);

    EXPECT_FALSE (allAtRest());

    int silentBlocks = 0;

    while (! allAtRest() && silentBlocks < 10000)
    {
        runBlock (0.0f, 0.0f);
        ++silentBlocks;
    }

    ASSERT_TRUE (allAtRest()) << "after " << silentBlocks << " silent blocks";

    for (int block = 0; block < 10; ++block)
        EXPECT_EQ (runBlock (0.0f, block % 2 == 0 ? 0.0f : -0.0f), 0) << "silent block " << block;

    EXPECT_TRUE (allAtRest());
}

TOLVANE_INSTANTIATE_FOR_KERNEL_SETS (LaneBiquadTest);
