#include "LaneSaturationCurves.h"
#include "SaturationCurves.h"
#include "SharedTypes.h"

#include "LaneTestSupport.h"

#include <limits>
#include <vector>

using lane_test::bitsOf;
using lane_test::sameSample;

namespace
{
    // Samples as they reach the curves: noise of several sizes, and the values at which the curves
    // change branch or the arithmetic runs out (zeros, the dead zone's edge, denormals, huge values,
    // infinities and NaN), both signs.
    std::vector<float> curveInputs()
    {
        juce::Random random (4711);
        std::vector<float> inputs { 0.0f, 0.01f, 0.03f / 3.0f, 0.03f / 5.0f, 0.0299f, 0.03f,
                                    std::numeric_limits<float>::denorm_min(), 1.0e-30f, 0.25f, 0.5f, 0.75f,
                                    9.0f, 22.0f, 1.0e30f, std::numeric_limits<float>::max(),
                                    std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::quiet_NaN() };

        for (int i = 0; i < 3000; ++i)
        {
            const auto scale = std::pow (10.0f, -6.0f + 8.0f * random.nextFloat());
            inputs.push_back (scale * (2.0f * random.nextFloat() - 1.0f));
        }

        return lane_test::withBothSigns (std::move (inputs));
    }
}

class LaneSaturationCurvesTest : public lane_test::LaneKernelTest {};

// Every curve at the pre-gains the stage uses (drive 0, 1 and 2 give 1, 3 and 5) and at an odd
// one, against the scalar applySaturationCurve on the same samples; an out-of-range mode index is
// clamped the same way.
TEST_P (LaneSaturationCurvesTest, EveryCurveMatchesTheScalarCurvesBitForBit)
{
    const auto inputs = curveInputs();

    for (int mode = -1; mode <= numSaturationModes; ++mode)
    {
        for (const auto preGain : { 1.0f, 3.0f, 5.0f, 1.37f })
        {
            auto expected = inputs;
            float* channels[] { expected.data() };
            applySaturationCurve (juce::dsp::AudioBlock<float> (channels, 1, expected.size()), preGain, mode);

            auto actual = inputs;
            applySaturationCurveLanes (*kernels, actual.data(), actual.size(), preGain, mode);

            long mismatches = 0;

            for (size_t i = 0; i < inputs.size(); ++i)
            {
                if (! sameSample (expected[i], actual[i]) && mismatches++ < 3)
                    ADD_FAILURE() << "mode " << mode << ", pre-gain " << preGain << ", input " << inputs[i]
                                  << ": scalar " << expected[i] << ", lanes " << actual[i];
            }

            EXPECT_EQ (mismatches, 0) << "mode " << mode << ", pre-gain " << preGain;
        }
    }
}

// Frames whose eight lanes each carry their own curve and pre-gain (every mix of curves, out-of-
// range indices included) against the scalar curves run on each lane's samples alone.
TEST_P (LaneSaturationCurvesTest, FramesWithACurvePerLaneMatchTheScalarCurvesBitForBit)
{
    const auto inputs = curveInputs();
    const auto numFrames = (int) inputs.size() / laneCount;
    juce::Random random (31337);

    for (int configuration = 0; configuration < 40; ++configuration)
    {
        float preGains[laneCount];
        int modes[laneCount];

        for (int lane = 0; lane < laneCount; ++lane)
        {
            modes[lane] = configuration < numSaturationModes ? configuration : random.nextInt (numSaturationModes + 2) - 1;
            preGains[lane] = random.nextBool() ? 1.0f + 2.0f * (float) random.nextInt (3) : 1.0f + 4.0f * random.nextFloat();
        }

        std::vector<float> frames (inputs.begin(), inputs.begin() + numFrames * laneCount);
        applySaturationCurveFrames (*kernels, frames.data(), numFrames, preGains, modes);

        for (int lane = 0; lane < laneCount; ++lane)
        {
            std::vector<float> expected ((size_t) numFrames);

            for (int i = 0; i < numFrames; ++i)
                expected[(size_t) i] = inputs[(size_t) (i * laneCount + lane)];

            float* channels[] { expected.data() };
            applySaturationCurve (juce::dsp::AudioBlock<float> (channels, 1, expected.size()), preGains[lane], modes[lane]);

            long mismatches = 0;

            for (int i = 0; i < numFrames; ++i)
                mismatches += sameSample (expected[(size_t) i], frames[(size_t) (i * laneCount + lane)]) ? 0 : 1;

            EXPECT_EQ (mismatches, 0) << "configuration " << configuration << ", lane " << lane
                                      << ", mode " << modes[lane] << ", pre-gain " << preGains[lane];
        }
    }
}

// The closed forms of the curves' ends: Diode saturates to +-1 and the Transistor's dead zone
// gives exact zeros.
TEST_P (LaneSaturationCurvesTest, CurvesReachTheirClosedForms)
{
    float samples[] { 100.0f, -100.0f, 0.02f, -0.02f, 0.0f };
    applySaturationCurveLanes (*kernels, samples, 2, 1.0f, (int) SaturationMode::Diode);
    applySaturationCurveLanes (*kernels, samples + 2, 3, 1.0f, (int) SaturationMode::Transistor);

    EXPECT_EQ (samples[0], 1.0f);
    EXPECT_EQ (samples[1], -1.0f);
    EXPECT_EQ (bitsOf (samples[2]), bitsOf (0.0f));
    EXPECT_EQ (bitsOf (samples[3]), bitsOf (0.0f));
    EXPECT_EQ (bitsOf (samples[4]), bitsOf (0.0f));
}

TOLVANE_INSTANTIATE_FOR_KERNEL_SETS (LaneSaturationCurvesTest);
