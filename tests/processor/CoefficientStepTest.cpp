#include "CoefficientStep.h"

#include "FilterCoefficients.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using filter_coefficients::coefficientsOf;

namespace
{
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;
    constexpr double sampleRate = 48000.0;

    struct TwoShelves
    {
        StageFilter low, high;

        TwoShelves (float lowGain, float highGain)
        {
            *low.state = Design::makeLowShelf (sampleRate, 1000.0f, 0.707f, lowGain);
            *high.state = Design::makeHighShelf (sampleRate, 1000.0f, 0.707f, highGain);

            for (auto* filter : { &low, &high })
                filter->prepare (stageSpec (sampleRate, 64, 2));
        }

        CoefficientStep::Sections sections() { return { &low, &high, nullptr }; }
    };

    std::vector<float> both (const TwoShelves& shelves)
    {
        auto c = coefficientsOf (shelves.low);
        const auto h = coefficientsOf (shelves.high);
        c.insert (c.end(), h.begin(), h.end());
        return c;
    }
}

TEST (CoefficientStep, MovesInEqualPartsFromWhereItStartsAndLandsExactlyOnTheDesign)
{
    // A step over samples 64..95 of a move from the shelves at 0 dB to a 3 dB tilt.
    TwoShelves shelves (1.0f, 1.0f);
    const auto start = both (shelves);
    const auto from = CoefficientStep::inForce (shelves.sections(), 2);

    *shelves.low.state = Design::makeLowShelf (sampleRate, 1000.0f, 0.707f, juce::Decibels::decibelsToGain (-1.5f));
    *shelves.high.state = Design::makeHighShelf (sampleRate, 1000.0f, 0.707f, juce::Decibels::decibelsToGain (1.5f));
    const auto design = both (shelves);

    CoefficientStep step;
    step.begin (shelves.sections(), 2, from, 64, 96);

    // Until its samples run, the coefficients in force are where the step starts.
    EXPECT_TRUE (step.moves());
    EXPECT_EQ (both (shelves), start);
    EXPECT_TRUE (step.covers (64) && step.covers (95) && ! step.covers (63) && ! step.covers (96));

    CoefficientStep::Coefficients c {};

    for (int sample = 64; sample < 96; ++sample)
    {
        step.coefficientsOf (sample, c);
        const auto share = (double) (sample - 63) / 32.0;

        for (size_t k = 0; k < 10; ++k)
            EXPECT_NEAR (c[k], start[k] + (design[k] - start[k]) * share, 1.0e-6) << sample << ", " << k;
    }

    // The last sample is on the design itself, bit for bit, and settling there installs it.
    step.coefficientsOf (95, c);
    EXPECT_EQ (std::vector<float> (c.begin(), c.begin() + 10), design);
    EXPECT_TRUE (step.endsWith (95));
    step.settleAfter (shelves.sections(), 95);
    EXPECT_EQ (both (shelves), design);

    // Joined part way (at sample 80), the step takes the rest of the way in equal parts.
    TwoShelves joined (1.0f, 1.0f);
    *joined.low.state = Design::makeLowShelf (sampleRate, 1000.0f, 0.707f, juce::Decibels::decibelsToGain (-1.5f));
    *joined.high.state = Design::makeHighShelf (sampleRate, 1000.0f, 0.707f, juce::Decibels::decibelsToGain (1.5f));
    CoefficientStep late;
    late.begin (joined.sections(), 2, from, 80, 96);
    late.coefficientsOf (87, c);

    for (size_t k = 0; k < 10; ++k)
        EXPECT_NEAR (c[k], start[k] + (design[k] - start[k]) * 0.5, 1.0e-6) << k;

    late.coefficientsOf (95, c);
    EXPECT_EQ (std::vector<float> (c.begin(), c.begin() + 10), design);
}

TEST (CoefficientStep, RunsTheSectionsSampleBySampleOnEachSamplesCoefficients)
{
    // The same step run one sample at a time, in one stretch or cut into two, gives the same
    // output as JUCE filters given each sample's coefficients by hand.
    const auto input = signal_measure::makeNoise (2, 32, 0.5f, 3);

    const auto run = [&] (int cut)
    {
        TwoShelves shelves (1.0f, 1.0f);
        const auto from = CoefficientStep::inForce (shelves.sections(), 2);
        *shelves.low.state = Design::makeLowShelf (sampleRate, 1000.0f, 0.707f, 0.5f);
        *shelves.high.state = Design::makeHighShelf (sampleRate, 1000.0f, 0.707f, 2.0f);

        CoefficientStep step;
        step.begin (shelves.sections(), 2, from, 0, 32);

        auto buffer = signal_measure::copyOf (input);
        juce::dsp::AudioBlock<float> block (buffer);
        step.runPerSample (shelves.sections(), block.getSubBlock (0, (size_t) cut), 0);
        step.settleAfter (shelves.sections(), cut - 1);
        step.runPerSample (shelves.sections(), block.getSubBlock ((size_t) cut), cut);
        return buffer;
    };

    // The reference: JUCE filters given, sample by sample, the coefficients the step names for
    // each sample (their path is checked in closed form above).
    TwoShelves reference (1.0f, 1.0f);
    const auto from = CoefficientStep::inForce (reference.sections(), 2);
    *reference.low.state = Design::makeLowShelf (sampleRate, 1000.0f, 0.707f, 0.5f);
    *reference.high.state = Design::makeHighShelf (sampleRate, 1000.0f, 0.707f, 2.0f);
    CoefficientStep step;
    step.begin (reference.sections(), 2, from, 0, 32);
    auto expected = signal_measure::copyOf (input);

    for (int i = 0; i < 32; ++i)
    {
        CoefficientStep::Coefficients c {};
        step.coefficientsOf (i, c);
        CoefficientStep::install (reference.sections(), 2, c);

        auto sample = juce::dsp::AudioBlock<float> (expected).getSubBlock ((size_t) i, 1);
        reference.low.process (juce::dsp::ProcessContextReplacing<float> (sample));
        reference.high.process (juce::dsp::ProcessContextReplacing<float> (sample));
    }

    for (const int cut : { 1, 7, 31 })
        EXPECT_TRUE (signal_measure::bitIdentical (run (cut), expected)) << cut;
}

TEST (CoefficientStep, ADesignThatIsNotFiniteOrTooFarAwayLeavesTheLastGoodCoefficientsInForce)
{
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3.0e38f })
    {
        SCOPED_TRACE (bad);
        TwoShelves shelves (0.5f, 2.0f);
        const auto good = both (shelves);
        const auto from = CoefficientStep::inForce (shelves.sections(), 2);

        // A design written into the shelves: the finite check puts the good one back unless it is
        // finite; a step towards it holds the good one whenever the way is not finite.
        shelves.high.state->coefficients.getReference (1) = bad;
        shelves.low.state->coefficients.getReference (3) = -bad;
        const auto kept = CoefficientStep::keepFiniteDesign (shelves.sections(), 2, from);
        EXPECT_EQ (kept, std::isfinite (bad));

        CoefficientStep step;
        step.begin (shelves.sections(), 2, from, 0, 32);
        EXPECT_FALSE (step.moves());
        EXPECT_EQ (both (shelves), good);

        CoefficientStep::Coefficients c {};

        for (int sample = 0; sample < 32; ++sample)
        {
            step.coefficientsOf (sample, c);
            EXPECT_EQ (std::vector<float> (c.begin(), c.begin() + 10), good) << sample;
        }
    }
}
