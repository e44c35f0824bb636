#include "SaturationStage.h"
#include "SharedTypes.h"

#include "FilterCoefficients.h"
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
    struct CurveRow
    {
        float input;
        float expected; // the curve's formula evaluated in the test, or a constant where exact
    };

    // Expected values use opaque() so that tanh, sin and asin run in the same maths library as the
    // curves instead of being folded at compile time.
    float tanhOf (float x) { return std::tanh (opaque (x)); }

    struct CurveTable
    {
        const char* name;
        SaturationCurve curve;
        std::vector<CurveRow> rows;
    };

    std::vector<CurveTable> curveTables()
    {
        return {
            { "Tube", tubeCurve,
              { { 0.0f, 0.0f },
                { 0.5f, tanhOf (1.5f * 0.5f) },
                { -0.5f, tanhOf (0.9f * -0.5f) },
                { 3.0f, tanhOf (1.5f * 3.0f) },
                { -3.0f, tanhOf (0.9f * -3.0f) } } },
            { "Tape", tapeCurve,
              { { 0.0f, 0.0f },
                { 1.0f, 0.05f * std::sin (opaque (0.03f * 1.0f)) + tanhOf (1.2f * 1.0f) },
                { -2.5f, 0.05f * std::sin (opaque (0.03f * -2.5f)) + tanhOf (1.2f * -2.5f) } } },
            { "Transistor", transistorCurve,
              { { 0.0f, 0.0f },
                { 0.02f, 0.0f },
                { -0.02f, 0.0f },
                { 0.0299f, 0.0f },
                { 0.03f, tanhOf (2.0f * 0.03f) },
                { -0.03f, tanhOf (1.8f * -0.03f) },
                { -0.05f, tanhOf (1.8f * -0.05f) },
                { 0.7f, tanhOf (2.0f * 0.7f) } } },
            { "Germanium", germaniumCurve,
              { { 0.0f, 0.0f },
                { 0.4f, tanhOf (2.5f * 0.4f) - 0.15f * tanhOf (3.0f * 0.4f) },
                { -1.5f, tanhOf (2.5f * -1.5f) - 0.15f * tanhOf (3.0f * -1.5f) } } },
            { "Diode", diodeCurve,
              { { 0.0f, 0.0f },
                { 0.2f, tanhOf (3.0f * 0.2f) },
                { -0.9f, tanhOf (3.0f * -0.9f) } } },
            { "Wavefold", wavefoldCurve,
              { { 0.0f, 0.0f },
                { 0.25f, std::asin (std::sin (opaque (0.25f * 6.2831855f))) * 0.15915494f * 4.0f },
                { 0.1f, std::asin (std::sin (opaque (0.1f * 6.2831855f))) * 0.15915494f * 4.0f },
                { -0.6f, std::asin (std::sin (opaque (-0.6f * 6.2831855f))) * 0.15915494f * 4.0f } } },
        };
    }

    // A stage prepared for stereo at 48 kHz.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    void prepareStereo (SaturationStage& stage)
    {
        stage.prepare (sampleRate, blockSize, 2);
    }

    // The saturation assembled from JUCE's parts: up-sample, curve through the function pointer on
    // every sample, a high shelf designed as a new coefficient object for m x the host rate,
    // down-sample, then the DC blocker (tested on its own). Both paths of JUCE 7.0.5's
    // oversamplers delay by the same whole number of samples, so no top-up delay follows.
    struct ReferenceSaturation
    {
        ReferenceSaturation (size_t factorExponent, int rateMultiplier, float harmonicReduction)
            : oversampler (2, factorExponent, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true)
        {
            oversampler.initProcessing (blockSize);
            shelf.state = Coefficients::makeHighShelf (rateMultiplier * sampleRate, 8000.0f, 0.707f,
                                                       juce::Decibels::decibelsToGain (-3.0f - harmonicReduction * 21.0f));
            shelf.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
            dcBlocker.prepare (sampleRate, 2);
        }

        void process (juce::AudioBuffer<float>& band, float preGain, int modeIndex)
        {
            juce::dsp::AudioBlock<float> block (band);
            auto up = oversampler.processSamplesUp (block);
            const auto curve = getSaturationCurve (modeIndex);

            for (size_t channel = 0; channel < up.getNumChannels(); ++channel)
                for (size_t i = 0; i < up.getNumSamples(); ++i)
                    up.setSample ((int) channel, (int) i, curve (preGain * up.getSample ((int) channel, (int) i)));

            shelf.process (juce::dsp::ProcessContextReplacing<float> (up));
            oversampler.processSamplesDown (block);
            dcBlocker.process (block);
        }

        juce::dsp::Oversampling<float> oversampler;
        StageFilter shelf;
        DcBlocker dcBlocker;
    };

    // The delay from input to output, in host samples, of a low sine over [start, start + window)
    // of the first channel, from the phase of its component.
    double measuredSineDelay (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                              double frequency, int start, int window)
    {
        return (std::arg (sineComponent (input, 0, start, window, frequency, sampleRate))
                - std::arg (sineComponent (output, 0, start, window, frequency, sampleRate)))
               / (twoPi * frequency / sampleRate);
    }

    // The phase delay, in host samples, of a filter running at filterRate, at a frequency.
    double phaseDelay (const Biquad& filter, double frequency, double filterRate)
    {
        return -std::arg (filter.response (frequency, filterRate)) / (twoPi * frequency / sampleRate);
    }

    // The stage's harmonic shelf as it stands, in double precision.
    Biquad harmonicShelfOf (const SaturationStage& stage)
    {
        const auto& c = stage.harmonicShelf().state->coefficients;
        return { { c[0], c[1], c[2] }, { 1.0, c[3], c[4] } };
    }

    // The DC blocker after every band's stage, at the host rate.
    const Biquad dcBlockerFilter = firstOrderHighPass (sampleRate, DcBlocker::cornerHz);

    std::vector<float> highShelfDesign (double rate, float harmonicReduction)
    {
        return coefficientsOf (Coefficients::makeHighShelf (rate, 8000.0f, 0.707f,
                                                            juce::Decibels::decibelsToGain (-3.0f - harmonicReduction * 21.0f)));
    }
}

//==============================================================================
TEST (SaturationCurves, MatchTheirFormulasAtTheTabledPoints)
{
    for (const auto& table : curveTables())
    {
        SCOPED_TRACE (table.name);

        for (const auto& row : table.rows)
        {
            SCOPED_TRACE (row.input);
            EXPECT_EQ (table.curve (row.input), row.expected);
        }
    }
}

TEST (SaturationCurves, HaveTheirShapes)
{
    // Dead zone of the transistor: |x| < 0.03 is silent, 0.03 itself is not.
    EXPECT_EQ (transistorCurve (0.02f), 0.0f);
    EXPECT_NEAR (transistorCurve (0.03f), std::tanh (0.06), 1e-7);
    EXPECT_NEAR (transistorCurve (-0.05f), std::tanh (-0.09), 1e-7);

    // NaN and zero take the second tube branch; NaN stays NaN everywhere.
    EXPECT_EQ (tubeCurve (0.0f), 0.0f);
    EXPECT_EQ (tapeCurve (0.0f), 0.0f);

    for (auto curve : { tubeCurve, tapeCurve, transistorCurve, germaniumCurve, diodeCurve, wavefoldCurve })
        EXPECT_TRUE (std::isnan (curve (std::numeric_limits<float>::quiet_NaN())));

    // The wavefold is a triangle of period 1: +1 at 0.25, 0 at 0.5, -1 at 0.75, slope 4 through 0.
    EXPECT_NEAR (wavefoldCurve (0.25f), 1.0f, 1e-6f);
    EXPECT_NEAR (wavefoldCurve (0.5f), 0.0f, 1e-6f);
    EXPECT_NEAR (wavefoldCurve (0.75f), -1.0f, 1e-6f);
    EXPECT_NEAR (wavefoldCurve (0.01f), 0.04f, 1e-6f);

    for (float x = -1.9f; x < 1.9f; x += 0.0137f)
    {
        // Away from the corners of the triangle the float formula tracks the ideal triangle closely.
        const auto phase = x - std::floor (x);
        const auto triangle = phase < 0.25f ? 4.0f * phase : (phase < 0.75f ? 2.0f - 4.0f * phase : 4.0f * phase - 4.0f);
        const auto nearCorner = std::abs (phase - 0.25f) < 0.01f || std::abs (phase - 0.75f) < 0.01f;
        EXPECT_NEAR (wavefoldCurve (x), triangle, nearCorner ? 2e-3f : 2e-5f) << x;
        EXPECT_NEAR (wavefoldCurve (x + 1.0f), wavefoldCurve (x), nearCorner ? 2e-3f : 2e-5f) << x;
    }

    // Tube, transistor and the two odd curves are bounded by 1; the tape curve by 1.05.
    for (float x = -50.0f; x <= 50.0f; x += 0.25f)
    {
        EXPECT_LE (std::abs (tubeCurve (x)), 1.0f);
        EXPECT_LE (std::abs (transistorCurve (x)), 1.0f);
        EXPECT_LE (std::abs (diodeCurve (x)), 1.0f);
        EXPECT_LE (std::abs (tapeCurve (x)), 1.05f);
        EXPECT_EQ (diodeCurve (-x), -diodeCurve (x));
        EXPECT_EQ (germaniumCurve (-x), -germaniumCurve (x));
    }
}

TEST (SaturationCurves, IndexSelectsTheCurveInModeOrder)
{
    const SaturationCurve expected[] { tubeCurve, tapeCurve, transistorCurve, germaniumCurve, diodeCurve, wavefoldCurve };

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (getSaturationCurve (i), expected[i]) << i;

    EXPECT_EQ (getSaturationCurve (-3), tubeCurve);
    EXPECT_EQ (getSaturationCurve (9), wavefoldCurve);
}

//==============================================================================
TEST (SaturationStage, PathAndShelfMultiplierFollowTheSwitchAndTheCurve)
{
    struct Row { bool highSwitch; int mode; size_t factorExponent; int multiplier; };

    const Row rows[] {
        { false, 0, 2, 2 }, { false, 1, 2, 2 }, { false, 2, 2, 2 }, { false, 3, 2, 2 }, { false, 4, 2, 2 },
        { false, 5, 4, 4 },
        { true, 0, 4, 4 }, { true, 2, 4, 4 }, { true, 4, 4, 4 }, { true, 5, 4, 4 },
    };

    const auto drive = 0.6f, harmonicReduction = 0.7f;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.highSwitch ? "16x switch, mode " : "mode ") + juce::String (row.mode));

        SaturationStage stage;
        prepareStereo (stage);
        stage.useHighOversampling = row.highSwitch;
        EXPECT_EQ (stage.usesHighPath (row.mode), row.factorExponent == 4);

        ReferenceSaturation reference (row.factorExponent, row.multiplier, harmonicReduction);

        auto input = makeNoise (2, 3 * blockSize, 0.8f, 3);
        auto viaStage = copyOf (input);
        auto viaReference = copyOf (input);

        processInBlocks (viaStage, blockSize, [&] (auto& block) { stage.process (block, drive, harmonicReduction, row.mode); });
        processInBlocks (viaReference, blockSize, [&] (auto& block) { reference.process (block, drive * 2.0f + 1.0f, row.mode); });

        EXPECT_EQ (stage.cachedRateMultiplier, row.multiplier);
        EXPECT_EQ (stage.cachedHarmonicReduction, harmonicReduction);
        EXPECT_TRUE (bitIdentical (viaStage, viaReference));
        EXPECT_FALSE (bitIdentical (viaStage, input));
    }
}

TEST (SaturationStage, DriveIsALinearPreGainClampedToZeroToTwo)
{
    // A quiet 100 Hz sine through the diode curve tanh (3 g x) ~ 3 g x: the fundamental grows by
    // 3 times the pre-gain g = 1 + 2 x drive (clamped drive), while the 8 kHz shelf leaves 100 Hz alone.
    struct Row { float drive; float preGain; };
    const Row rows[] { { -1.0f, 1.0f }, { 0.0f, 1.0f }, { 1.0f, 3.0f }, { 2.0f, 5.0f }, { 3.0f, 5.0f } };

    const double amplitude = 1.0e-3, frequency = 100.0;
    const int length = 64 * blockSize, window = 9600, start = length - window;

    std::vector<juce::AudioBuffer<float>> outputs;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.drive);

        SaturationStage stage;
        prepareStereo (stage);

        auto buffer = makeSine (2, length, frequency, amplitude, sampleRate);
        processInBlocks (buffer, blockSize, [&] (auto& block) { stage.process (block, row.drive, 0.7f, 4); });

        const auto gain = amplitudeOf (buffer, 0, start, window, frequency, sampleRate) / amplitude;
        EXPECT_NEAR (gain / (3.0 * row.preGain), 1.0, 1.0e-3);
        outputs.push_back (buffer);
    }

    // Clamped drives give exactly the output of the limit they are clamped to.
    EXPECT_TRUE (bitIdentical (outputs[0], outputs[1]));
    EXPECT_TRUE (bitIdentical (outputs[3], outputs[4]));
    EXPECT_FALSE (bitIdentical (outputs[1], outputs[2]));
}

TEST (SaturationStage, ShelfIsDesignedOnlyWhenItsInputsChange)
{
    SaturationStage stage;
    prepareStereo (stage);
    EXPECT_EQ (stage.cachedHarmonicReduction, -1.0f);
    EXPECT_EQ (stage.cachedRateMultiplier, 0);

    auto* const sharedObject = stage.harmonicShelf().state.get();
    auto* const storage = stage.harmonicShelf().state->coefficients.begin();
    auto buffer = makeNoise (2, blockSize, 0.5f, 5);

    // First block: designed for 2x the host rate, identical to a freshly made coefficient object,
    // written into the existing object and its existing storage.
    stage.process (buffer, 0.5f, 0.7f, 0);
    EXPECT_EQ (stage.cachedHarmonicReduction, 0.7f);
    EXPECT_EQ (stage.cachedRateMultiplier, 2);
    EXPECT_EQ (coefficientsOf (stage.harmonicShelf()), highShelfDesign (2.0 * sampleRate, 0.7f));
    EXPECT_EQ (stage.harmonicShelf().state.get(), sharedObject);
    EXPECT_EQ (stage.harmonicShelf().state->coefficients.begin(), storage);

    // Mark the coefficients: an unchanged block must not redesign them.
    auto& marked = stage.harmonicShelf().state->coefficients.getReference (0);
    marked *= 0.5f;
    const auto markedCoefficients = coefficientsOf (stage.harmonicShelf());
    stage.process (buffer, 0.9f, 0.7f, 1);
    EXPECT_EQ (coefficientsOf (stage.harmonicShelf()), markedCoefficients);

    // A path change while the stage runs: the 16x path takes the other shelf, designed for 4x the
    // host rate, while the 4x path it leaves keeps its own (still marked) design for the fade.
    stage.useHighOversampling = true;
    stage.process (buffer, 0.5f, 0.7f, 0);
    EXPECT_EQ (stage.cachedRateMultiplier, 4);
    EXPECT_EQ (coefficientsOf (stage.harmonicShelf()), highShelfDesign (4.0 * sampleRate, 0.7f));
    EXPECT_NE (stage.harmonicShelf().state.get(), sharedObject);
    EXPECT_EQ (coefficientsOf (*sharedObject), markedCoefficients);

    // Back to the 4x path during the fade: it returns to its own shelf, designed for the same
    // values, so nothing is designed.
    stage.useHighOversampling = false;
    stage.process (buffer, 0.5f, 0.7f, 0);
    EXPECT_EQ (stage.cachedRateMultiplier, 2);
    EXPECT_EQ (stage.harmonicShelf().state.get(), sharedObject);
    EXPECT_EQ (coefficientsOf (stage.harmonicShelf()), markedCoefficients);

    // Harmonic reduction is clamped to 0..1 before it is compared and designed; a new value glides
    // there within 20 ms (four blocks), and lands on exactly the design made for it.
    struct Row { float given; float designedFor; };
    for (const auto& row : { Row { 1.7f, 1.0f }, Row { -0.4f, 0.0f }, Row { 0.25f, 0.25f } })
    {
        for (int block = 0; block < 4; ++block)
            stage.process (buffer, 0.5f, row.given, 0);

        EXPECT_EQ (stage.cachedHarmonicReduction, row.designedFor);
        EXPECT_EQ (coefficientsOf (stage.harmonicShelf()), highShelfDesign (2.0 * sampleRate, row.designedFor));
    }

    EXPECT_EQ (stage.harmonicShelf().state.get(), sharedObject);
    EXPECT_EQ (stage.harmonicShelf().state->coefficients.begin(), storage);

    // reset() returns the cache to values that never match, so the next block designs again.
    stage.reset();
    EXPECT_EQ (stage.cachedHarmonicReduction, -1.0f);
    EXPECT_EQ (stage.cachedRateMultiplier, 0);
}

TEST (SaturationStage, ANewHarmonicReductionGlidesThereSampleBySampleWithin20MillisecondsWhateverTheBlocks)
{
    // The shelf's cut at the top of the band it runs in (half of 4x the host rate) moves from -3 dB
    // towards -24 dB a little in every sample: its coefficients move from one design point of the
    // glide to the next (every 32 samples, counted from the glide's start), pass through each
    // design point's own design exactly, and land on the design for the new value on the glide's
    // last sample (20 ms, 960 samples), not a sample earlier. In blocks of any length the
    // coefficients after each block are those the sample-by-sample run has after the same number
    // of samples.
    constexpr int glideSamples = 960, total = 1200;
    const auto target = highShelfDesign (2.0 * sampleRate, 1.0f);

    // The shelf's coefficients after each sample (or block) of a glide from 0 to 1.
    const auto coefficientsAfter = [&] (int blockLength)
    {
        SaturationStage stage;
        stage.prepare (sampleRate, blockLength, 2);
        auto settle = makeNoise (2, blockLength, 0.5f, 12);

        for (int done = 0; done < 1024; done += blockLength)
            stage.process (settle, 0.5f, 0.0f, 0);

        std::vector<std::vector<float>> coefficients;
        auto buffer = makeNoise (2, blockLength, 0.5f, 13);

        for (int done = 0; done < total; done += blockLength)
        {
            stage.process (buffer, 0.5f, 1.0f, 0);
            coefficients.push_back (coefficientsOf (stage.harmonicShelf()));
        }

        return coefficients;
    };

    const auto cutDb = [] (const std::vector<float>& c)
    {
        const double b[] { c[0], c[1], c[2] }, a[] { 1.0, c[3], c[4] };
        return gainToDb (std::abs (biquadResponse (b, a, 2.0 * sampleRate, 4.0 * sampleRate)));
    };

    const auto bySample = coefficientsAfter (1);
    int changes = 0;

    for (int n = 1; n < total; ++n)
    {
        const auto step = cutDb (bySample[(size_t) n - 1]) - cutDb (bySample[(size_t) n]);
        EXPECT_GE (step, -1.0e-4) << n;
        EXPECT_LT (step, 0.05) << n;
        changes += bySample[(size_t) n] != bySample[(size_t) n - 1] ? 1 : 0;
        EXPECT_EQ (bySample[(size_t) n - 1] == target, n >= glideSamples) << n;
    }

    // After each step of 32 samples the shelf holds exactly the design for the glide's value there.
    for (int n = 32; n < glideSamples; n += 32)
        EXPECT_EQ (bySample[(size_t) n - 1], highShelfDesign (2.0 * sampleRate, (float) n / (float) glideSamples)) << n;

    EXPECT_NEAR (cutDb (bySample.front()), -3.0 - 0.7 / 32.0, 0.002); // a 32nd of the first step's 0.7 dB
    EXPECT_NEAR (cutDb (bySample.back()), -24.0, 0.01);
    EXPECT_EQ (changes, glideSamples - 1); // every sample of the glide moves on

    for (const int blockLength : { 7, 32, 64, 100, 512 })
    {
        const auto byBlock = coefficientsAfter (blockLength);

        for (size_t k = 0; (k + 1) * (size_t) blockLength <= bySample.size(); ++k)
            EXPECT_EQ (byBlock[k], bySample[(k + 1) * (size_t) blockLength - 1]) << "blocks of " << blockLength << ", block " << k;
    }
}

TEST (SaturationStage, AHarmonicReductionGlideMovesTheShelfWithoutTicksAndGivesTheSameOutputWhateverTheBlocks)
{
    // A low tone through the smooth Diode curve holds almost nothing above 4 kHz. While the
    // harmonic reduction glides from 0 to 1, on either oversampling path, the shelf's coefficients
    // move a little every oversampled sample, so only the bends where the glide starts and ends
    // show there, more than 50 dB below the tone (a shelf whose design jumps at every design point
    // ticks about 25 dB below it); and the output is the same, bit for bit, whatever blocks the
    // glide is cut into.
    constexpr int glideStart = 28672, total = glideStart + 4096; // the glide starts a block at every size
    constexpr double amplitude = 0.25;
    const auto diode = static_cast<int> (SaturationMode::Diode);

    for (const auto highPath : { false, true })
    {
        for (const auto toneHz : { 40.0, 100.0 })
        {
            juce::AudioBuffer<float> bySample;
            double largestHeld = 0.0, largestGliding = 0.0;

            for (const int blockLength : { 1, 7, 8, 64, 512, 4096 })
            {
                SCOPED_TRACE (testing::Message() << (highPath ? "16x, " : "4x, ") << toneHz << " Hz, blocks of " << blockLength);

                SaturationStage stage;
                stage.prepare (sampleRate, blockLength, 2);
                stage.useHighOversampling = highPath;

                // A cosine: the tone starts at its peak, so no filter state starts out tiny enough
                // for JUCE's snapping to zero at the end of each block to touch it.
                juce::AudioBuffer<float> output (2, total);

                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < total; ++i)
                        output.setSample (channel, i, (float) (amplitude * std::cos (twoPi * toneHz * i / sampleRate)));

                int done = 0;

                processInBlocks (output, blockLength, [&] (juce::AudioBuffer<float>& block)
                {
                    stage.process (block, 0.5f, done >= glideStart ? 1.0f : 0.0f, diode);
                    done += block.getNumSamples();
                });

                const auto gliding = largestAbove (output, 0, 4000.0, sampleRate, glideStart, total);
                largestHeld = std::max (largestHeld, largestAbove (output, 0, 4000.0, sampleRate, 4800, glideStart));
                largestGliding = std::max (largestGliding, gliding);
                EXPECT_LT (gainToDb (gliding / amplitude), -50.0);

                if (blockLength == 1)
                {
                    bySample = copyOf (output);

                    EXPECT_EQ (coefficientsOf (stage.harmonicShelf()),
                               highShelfDesign (SaturationStage::rateMultiplierFor (highPath) * sampleRate, 1.0f));
                }
                else
                {
                    // From the first 10 ms on: JUCE's oversamplers snap states below 1e-8 to zero at
                    // the end of every block they run, which, while their states rise from zero at
                    // the very start, touches the first few samples of a run in blocks of one.
                    int differing = 0;

                    for (int channel = 0; channel < 2; ++channel)
                        for (int i = 480; i < total; ++i)
                            differing += output.getSample (channel, i) != bySample.getSample (channel, i) ? 1 : 0;

                    EXPECT_EQ (differing, 0) << "largest difference " << largestDifference (output, bySample);
                }
            }

            std::printf ("  %s %3.0f Hz: above 4 kHz %.1f dB below the tone while held, %.1f dB while gliding\n",
                         highPath ? "16x" : "4x ", toneHz, -gainToDb (largestHeld / amplitude), -gainToDb (largestGliding / amplitude));
        }
    }
}

TEST (SaturationStage, AHarmonicReductionThatIsNotANumberLeavesTheLastGoodShelfInForce)
{
    SaturationStage stage;
    prepareStereo (stage);
    auto buffer = makeNoise (2, blockSize, 0.5f, 21);
    stage.process (buffer, 0.5f, 0.3f, 0);

    const auto good = coefficientsOf (stage.harmonicShelf());
    EXPECT_EQ (good, highShelfDesign (2.0 * sampleRate, 0.3f));

    for (int block = 0; block < 3; ++block)
    {
        buffer = makeNoise (2, blockSize, 0.5f, 22 + block);
        stage.process (buffer, 0.5f, std::numeric_limits<float>::quiet_NaN(), 0);

        EXPECT_EQ (coefficientsOf (stage.harmonicShelf()), good);
        EXPECT_TRUE (std::isfinite (buffer.getRMSLevel (0, 0, blockSize)) && std::isfinite (buffer.getRMSLevel (1, 0, blockSize)));
        EXPECT_GT (buffer.getRMSLevel (0, 0, blockSize), 0.05f);
    }
}

TEST (SaturationStage, ResetRestartsFromTheFreshlyPreparedState)
{
    auto input = makeNoise (2, blockSize, 0.7f, 8);

    SaturationStage fresh;
    prepareStereo (fresh);
    auto expected = copyOf (input);
    fresh.process (expected, 0.8f, 0.4f, 3);

    SaturationStage used;
    prepareStereo (used);
    auto other = makeNoise (2, blockSize, 0.9f, 9);
    used.process (other, 0.2f, 0.9f, 3);
    used.reset();

    auto actual = copyOf (input);
    used.process (actual, 0.8f, 0.4f, 3);

    EXPECT_TRUE (bitIdentical (actual, expected));
}

TEST (SaturationStage, WithoutItsOversamplerTheBandIsLeftUntouched)
{
    const auto input = makeNoise (2, blockSize, 0.5f, 11);

    // Never prepared: no oversampler on either path.
    {
        SaturationStage stage;
        auto buffer = copyOf (input);

        for (int mode = 0; mode < 6; ++mode)
            stage.process (buffer, 1.0f, 0.7f, mode);

        EXPECT_TRUE (bitIdentical (buffer, input));
        EXPECT_EQ (stage.cachedRateMultiplier, 0);
        EXPECT_EQ (stage.getLatencyInSamples(), 0);
    }

    // Only the 16x oversampler missing: the high path leaves the band alone, the low path runs.
    {
        SaturationStage stage;
        prepareStereo (stage);
        stage.oversampler16x.reset();

        auto buffer = copyOf (input);
        stage.process (buffer, 1.0f, 0.7f, 5);
        EXPECT_TRUE (bitIdentical (buffer, input));

        stage.process (buffer, 1.0f, 0.7f, 0);
        EXPECT_FALSE (bitIdentical (buffer, input));
    }
}

TEST (SaturationStage, LatencyIsThe16xOversamplersAndMatchesTheMeasuredDelay)
{
    SaturationStage stage;
    prepareStereo (stage);

    const auto reported = stage.getLatencyInSamples();
    EXPECT_EQ (reported, (int) stage.oversampler16x->getLatencyInSamples());
    EXPECT_GT (reported, 0);

    // A quiet low sine through the high path (diode curve: about 3x, linear) comes out delayed by
    // the reported whole number of samples plus the phase delay of the harmonic shelf, which runs
    // at 16x the host rate, and of the DC blocker (a small lead at 50 Hz).
    stage.useHighOversampling = true;
    const double frequency = 50.0, amplitude = 1.0e-3;
    const int length = 256 * blockSize, window = 9600, start = length - window;

    auto input = makeSine (2, length, frequency, amplitude, sampleRate);
    auto output = copyOf (input);
    processInBlocks (output, blockSize, [&] (auto& block) { stage.process (block, 0.0f, 0.7f, 4); });

    const auto measuredDelay = measuredSineDelay (input, output, frequency, start, window);
    const auto shelfDelay = phaseDelay (harmonicShelfOf (stage), frequency, 16.0 * sampleRate);
    const auto dcBlockerDelay = phaseDelay (dcBlockerFilter, frequency, sampleRate);

    EXPECT_GT (shelfDelay, 0.0);
    EXPECT_LT (dcBlockerDelay, 0.0);
    EXPECT_NEAR (measuredDelay, reported + shelfDelay + dcBlockerDelay, 0.01);

    // Without the 16x oversampler the 4x one's latency is reported: JUCE's half-band polyphase IIR
    // oversamplers with integer latency delay by whole host samples, 6 for the 4x one here.
    stage.oversampler16x.reset();
    EXPECT_EQ (stage.getLatencyInSamples(), 6);
}

TEST (SaturationStage, OversizedBlocksAndExtraChannelsAreProcessedSafely)
{
    // Prepared for 64 samples, handed 200: the result equals a stage prepared for the full block.
    const auto input = makeNoise (3, 200, 0.8f, 21);

    SaturationStage small, large;
    small.prepare (sampleRate, 64, 2);
    large.prepare (sampleRate, 256, 2);

    auto viaSmall = copyOf (input);
    auto viaLarge = copyOf (input);

    for (auto mode : { 1, 5 })
    {
        small.process (viaSmall, 0.7f, 0.5f, mode);
        large.process (viaLarge, 0.7f, 0.5f, mode);
    }

    EXPECT_TRUE (bitIdentical (viaSmall, viaLarge));

    // A channel beyond the prepared count passes unchanged.
    EXPECT_EQ (std::memcmp (viaSmall.getReadPointer (2), input.getReadPointer (2), 200 * sizeof (float)), 0);
    EXPECT_NE (std::memcmp (viaSmall.getReadPointer (0), input.getReadPointer (0), 200 * sizeof (float)), 0);
}

TEST (SaturationStage, EveryPathAndTheSkippedStageDelayByTheReportedLatency)
{
    // What JUCE's oversamplers really delay, measured: a quiet low sine through each path (diode
    // curve, linear at this level) and through the skipped stage, with the phase of the harmonic
    // shelf and of the DC blocker taken out. Each must come out the reported latency late.
    const double frequency = 50.0, amplitude = 1.0e-3;
    const int length = 256 * blockSize, window = 9600, start = length - window;
    const auto input = makeSine (2, length, frequency, amplitude, sampleRate);
    const auto dcBlockerDelay = phaseDelay (dcBlockerFilter, frequency, sampleRate);

    struct Row { const char* name; bool run; bool highPath; double rateMultiplier; };
    const Row rows[] { { "4x path", true, false, 4.0 }, { "16x path", true, true, 16.0 }, { "skipped", false, false, 0.0 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);

        SaturationStage stage;
        prepareStereo (stage);
        stage.useHighOversampling = row.highPath;

        auto output = copyOf (input);
        processInBlocks (output, blockSize, [&] (auto& block)
        {
            if (row.run)
                stage.process (block, 0.0f, 0.7f, 4);
            else
                stage.skip (block);
        });

        const auto measuredDelay = measuredSineDelay (input, output, frequency, start, window);
        const auto filterDelay = row.run ? phaseDelay (harmonicShelfOf (stage), frequency, row.rateMultiplier * sampleRate)
                                               + dcBlockerDelay
                                         : 0.0;

        EXPECT_NEAR (measuredDelay - filterDelay, stage.getLatencyInSamples(), 0.01);
    }

    // The oversamplers alone, up and straight down again: whole samples, as reported.
    for (const size_t factorExponent : { (size_t) 2, (size_t) 4 })
    {
        auto oversampler = makeStageOversampler (2, factorExponent, blockSize);
        auto output = copyOf (input);
        processInBlocks (output, blockSize, [&] (auto& block)
        {
            juce::dsp::AudioBlock<float> audio (block);
            oversampler->processSamplesUp (audio);
            oversampler->processSamplesDown (audio);
        });

        const auto measuredDelay = measuredSineDelay (input, output, frequency, start, window);
        EXPECT_NEAR (measuredDelay, std::trunc (oversampler->getLatencyInSamples()), 0.01) << factorExponent;
        EXPECT_EQ ((int) oversampler->getLatencyInSamples(), 6) << factorExponent;
    }
}
