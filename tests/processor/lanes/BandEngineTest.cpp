#include "ChainTestSupport.h"
#include "ProcessorSettings.h"
#include "TolvaneAudioProcessor.h"

#include "LaneTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using chaintest::identicalSamples;

// The band engine against the scalar band path: two real processors, one running its bands band by
// band and one in lanes, fed the same blocks and the same parameter moves, must give the same
// output bits in every block, with either kernel set.
namespace
{
    constexpr double sampleRate = 48000.0;

    using Setting = std::function<void (TolvaneAudioProcessor&)>;

    struct Pair
    {
        std::unique_ptr<TolvaneAudioProcessor> scalar = std::make_unique<TolvaneAudioProcessor>();
        std::unique_ptr<TolvaneAudioProcessor> lanes = std::make_unique<TolvaneAudioProcessor>();

        void forBoth (const Setting& setting)
        {
            setting (*scalar);
            setting (*lanes);
        }

        void prepare (int blockSize, double rate = sampleRate)
        {
            scalar->runBandsInLanes = false;
            lanes->runBandsInLanes = true;
            processor_settings::prepare (*scalar, rate, blockSize);
            processor_settings::prepare (*lanes, rate, blockSize);
            ASSERT_FALSE (scalar->isRunningBandsInLanes());
            ASSERT_TRUE (lanes->isRunningBandsInLanes());
        }

        // One block through both, as the host's bypass when hostBypass is set; true when the
        // outputs are bit for bit the same.
        ::testing::AssertionResult process (const juce::AudioBuffer<float>& input, bool hostBypass = false)
        {
            juce::AudioBuffer<float> a (input), b (input);

            if (hostBypass)
            {
                juce::MidiBuffer midi;
                scalar->processBlockBypassed (a, midi);
                lanes->processBlockBypassed (b, midi);
            }
            else
            {
                chaintest::process (*scalar, a);
                chaintest::process (*lanes, b);
            }

            return identicalSamples (b, a);
        }
    };

    void setPlain (TolvaneAudioProcessor& processor, const juce::String& id, float value)
    {
        processor_settings::setPlain (processor, id, value);
    }

    void setAllBands (TolvaneAudioProcessor& processor, const juce::String& prefix, float value)
    {
        for (const auto* suffix : { "Low", "LoMid", "HiMid", "High" })
            setPlain (processor, prefix + suffix, value);
    }

    // Noise of the given level, with the given share of samples replaced by invalid or huge ones.
    juce::AudioBuffer<float> makeBlock (juce::Random& random, int numSamples, float level, bool withInvalid,
                                        int numChannels = 2)
    {
        juce::AudioBuffer<float> block (numChannels, numSamples);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
            {
                auto x = level * (2.0f * random.nextFloat() - 1.0f);

                if (withInvalid)
                {
                    switch (random.nextInt (40))
                    {
                        case 0:  x = std::numeric_limits<float>::quiet_NaN(); break;
                        case 1:  x = std::numeric_limits<float>::infinity(); break;
                        case 2:  x = -std::numeric_limits<float>::infinity(); break;
                        case 3:  x = 3.0e38f; break;
                        case 4:  x = -1.0e30f; break;
                        case 5:  x = 1.0e-40f; break;
                        default: break;
                    }
                }

                block.setSample (c, i, x);
            }

        return block;
    }

    float levelOfStretch (int block) { return (block / 12) % 4 == 3 ? 0.0f : ((block / 12) % 4 == 1 ? 4.0f : 0.5f); }

    struct SettingCase
    {
        const char* name;
        Setting setting;
    };

    const SettingCase settingCases[] {
        { "defaults", [] (TolvaneAudioProcessor&) {} },
        { "preset 4", [] (TolvaneAudioProcessor& p) { p.setCurrentProgram (4); } },
        { "worst case", [] (TolvaneAudioProcessor& p) { processor_settings::setWorstCase (p); } },
        { "Tape worst case", [] (TolvaneAudioProcessor& p) { processor_settings::setWorstCase (p); setAllBands (p, "satMode", 0.25f); } },
        { "Wavefold worst case", [] (TolvaneAudioProcessor& p) { processor_settings::setWorstCase (p); setAllBands (p, "satMode", 0.9f); } },
        { "mixed curves and paths, 3 bands", [] (TolvaneAudioProcessor& p)
          {
              setPlain (p, "bandCount", 2.0f);
              setPlain (p, "lift", 0.8f);
              setPlain (p, "satModeLow", 0.9f);   // Wavefold: the 16x path
              setPlain (p, "satModeLoMid", 0.4f); // Germanium on the 4x path
              setPlain (p, "satModeHiMid", 0.6f); // Diode
              setPlain (p, "satDriveLoMid", 1.0f);
              setPlain (p, "exciterEnabled", 1.0f);
              setPlain (p, "exciterAmount", 0.6f);
              setPlain (p, "bandGainHiMid", -4.0f);
          } },
        { "two bands, lift off", [] (TolvaneAudioProcessor& p) { setPlain (p, "bandCount", 1.0f); setPlain (p, "lift", 0.0f); setPlain (p, "bandGainLow", 3.0f); } },
        { "exciter idle, Transistor", [] (TolvaneAudioProcessor& p)
          {
              processor_settings::setWorstCase (p);
              setPlain (p, "exciterAmount", 0.0005f);
              setAllBands (p, "satMode", 0.7f); // Transistor
          } },
    };
}

class BandEngineTest : public lane_test::LaneKernelTest {};

// Each setting for a run of blocks of varying length (some longer than announced), through loud,
// quiet and silent stretches.
TEST_P (BandEngineTest, MatchesTheScalarBandsForEachSetting)
{
    for (const auto& settingCase : settingCases)
    {
        SCOPED_TRACE (settingCase.name);
        Pair pair;
        pair.forBoth (settingCase.setting);
        pair.prepare (256);

        juce::Random random (7);
        int identicalBlocks = 0;
        constexpr int numBlocks = 72;

        for (int block = 0; block < numBlocks; ++block)
        {
            const auto numSamples = block % 17 == 16 ? 600 : 1 + random.nextInt (256);
            const auto result = pair.process (makeBlock (random, numSamples, levelOfStretch (block), false));
            EXPECT_TRUE (result) << "block " << block;
            identicalBlocks += result ? 1 : 0;
        }

        EXPECT_EQ (identicalBlocks, numBlocks);
        EXPECT_EQ (&pair.lanes->bandEngine.getKernels(), kernels);
    }
}

// A long automated run: every one of the parameters moves at random between blocks (band count and
// paths switching with them), through invalid and huge samples and silence; the first differing
// block fails the test.
TEST_P (BandEngineTest, MatchesTheScalarBandsWhileEveryParameterMoves)
{
    Pair pair;
    pair.prepare (128);

    auto& parameters = pair.scalar->getParameters();
    ASSERT_EQ (parameters.size(), 39);
    ASSERT_EQ (pair.lanes->getParameters().size(), parameters.size());

    juce::Random random (39);
    long moves = 0;

    for (int block = 0; block < 900; ++block)
    {
        // A few parameters per block, now and then all of them, and lift often above its gate.
        const auto numMoves = block % 50 == 0 ? parameters.size() : random.nextInt (4);

        for (int m = 0; m < numMoves; ++m)
        {
            const auto index = block % 50 == 0 ? m : random.nextInt (parameters.size());
            const auto value = random.nextInt (6) == 0 ? (float) random.nextInt (2) : random.nextFloat();
            pair.scalar->getParameters()[index]->setValueNotifyingHost (value);
            pair.lanes->getParameters()[index]->setValueNotifyingHost (value);
            ++moves;
        }

        const auto numSamples = block % 31 == 30 ? 300 : 1 + random.nextInt (128);
        const auto level = levelOfStretch (block) * (block % 5 == 0 ? 10.0f : 1.0f);
        const auto result = pair.process (makeBlock (random, numSamples, level, block % 7 == 3));
        ASSERT_TRUE (result) << "block " << block << " after " << moves << " parameter moves";
    }
}

// Other sample rates, a small announced block size with longer blocks (the oversamplers then take
// them in slices), and a release and a new preparation in the middle of the run.
TEST_P (BandEngineTest, MatchesTheScalarBandsAtOtherRatesAndAfterPreparingAgain)
{
    for (const auto rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        Pair pair;
        pair.forBoth ([] (TolvaneAudioProcessor& p)
        {
            processor_settings::setWorstCase (p);
            setPlain (p, "satModeLow", 0.4f);
            setPlain (p, "oversample4x", 0.0f);
            setPlain (p, "satModeHigh", 0.9f);
        });

        juce::Random random (96);

        for (const auto blockSize : { 48, 512 })
        {
            pair.prepare (blockSize, rate);

            for (int block = 0; block < 60; ++block)
            {
                if (block % 20 == 10)
                {
                    const auto bandCount = (float) random.nextInt (4);
                    pair.forBoth ([bandCount] (TolvaneAudioProcessor& p) { setPlain (p, "bandCount", bandCount); });
                }

                ASSERT_TRUE (pair.process (makeBlock (random, 1 + random.nextInt (200), levelOfStretch (block), false)))
                    << "block " << block << " of the run prepared for " << blockSize;
            }

            pair.scalar->releaseResources();
            pair.lanes->releaseResources();
        }
    }
}

// Blocks of one channel between stereo blocks (outside the host contract: the buses are stereo).
// The first channel stays bit-identical throughout. The second is left out of the comparison: for a
// channel that a block does not carry the engine keeps every state as it was, while JUCE's
// oversamplers run their later stages, and the stage then its curve and shelf, over that channel's
// stale buffer contents, so the two part there.
TEST_P (BandEngineTest, BlocksOfOneChannelKeepTheFirstChannelIdentical)
{
    Pair pair;
    pair.forBoth ([] (TolvaneAudioProcessor& p)
    {
        processor_settings::setWorstCase (p);
        setPlain (p, "satModeLoMid", 0.9f);
    });
    pair.prepare (256);

    juce::Random random (1);
    int monoBlocks = 0;

    for (int block = 0; block < 160; ++block)
    {
        const auto numChannels = block % 5 == 2 ? 1 : 2;
        const auto input = makeBlock (random, 1 + random.nextInt (256), 0.7f, false, numChannels);
        juce::AudioBuffer<float> a (input), b (input);
        chaintest::process (*pair.scalar, a);
        chaintest::process (*pair.lanes, b);

        const juce::AudioBuffer<float> firstA (a.getArrayOfWritePointers(), 1, a.getNumSamples());
        const juce::AudioBuffer<float> firstB (b.getArrayOfWritePointers(), 1, b.getNumSamples());
        ASSERT_TRUE (identicalSamples (firstB, firstA)) << "block " << block;
        monoBlocks += numChannels == 1 ? 1 : 0;
    }

    EXPECT_EQ (monoBlocks, 32);
}

// Scripted switches that start crossfades, glides and restarts while others are under way: lift
// across its gate and back during the fade, the oversampling switch back during the new path's
// settling and during its fade, curve changes to and from Wavefold while another band's harmonic
// reduction glides, a curve change on one path and back during its fade, the band count down and
// up, again during a fade and with lift switched in between, band gains, glides of three bands'
// harmonic reductions started a few blocks apart (so their design points fall at different
// samples), the exciter, and both bypasses completed and lifted; every block bit for bit the same.
TEST_P (BandEngineTest, MatchesTheScalarBandsThroughCrossfadesGlidesAndRestarts)
{
    Pair pair;
    pair.forBoth ([] (TolvaneAudioProcessor& p)
    {
        processor_settings::setWorstCase (p);
        setPlain (p, "oversample4x", 0.0f);
    });
    pair.prepare (128);

    struct Step { int block; const char* id; float value; };
    const Step script[] {
        { 10, "lift", 0.0f }, { 11, "lift", 1.0f },
        { 20, "oversample4x", 1.0f }, { 21, "oversample4x", 0.0f },
        { 30, "oversample4x", 1.0f }, { 33, "oversample4x", 0.0f },
        { 40, "satModeLoMid", 1.0f }, { 40, "satHarmRedHigh", 0.1f }, { 44, "satModeLoMid", 0.0f },
        { 46, "satModeHiMid", 0.75f }, { 47, "satModeHiMid", 0.25f }, { 48, "satModeLow", 0.58f },
        { 50, "bandCount", 1.0f }, { 51, "bandCount", 2.0f }, { 52, "lift", 0.0f }, { 54, "bandCount", 3.0f },
        { 56, "lift", 1.0f }, { 57, "bandCount", 0.0f }, { 64, "bandCount", 3.0f },
        { 60, "bandGainLow", 4.0f }, { 61, "bandGainLow", -3.0f }, { 62, "satHarmRedLow", 0.0f },
        { 64, "satHarmRedHigh", 0.9f }, { 66, "satHarmRedLoMid", 0.2f },
        { 70, "exciterEnabled", 0.0f }, { 72, "exciterEnabled", 1.0f },
    };

    juce::Random random (17);
    bool sawGateFade = false, sawPathFade = false, sawGlide = false, sawGlidesTogether = false, sawCurveFade = false,
         sawSplitFade = false;

    for (int block = 0; block < 140; ++block)
    {
        for (const auto& step : script)
            if (step.block == block)
                pair.forBoth ([&step] (TolvaneAudioProcessor& p) { setPlain (p, step.id, step.value); });

        const auto bypass = block >= 80 && block < 90;
        const auto hostBypass = block >= 100 && block < 110;
        pair.forBoth ([bypass] (TolvaneAudioProcessor& p) { p.bypassed = bypass; });

        const auto input = makeBlock (random, 1 + random.nextInt (300), 0.6f, false);
        ASSERT_TRUE (pair.process (input, hostBypass)) << "block " << block;

        int gliding = 0;

        for (const auto& band : pair.lanes->bands)
        {
            sawGateFade = sawGateFade || band.getGateFade().isFading();
            sawPathFade = sawPathFade || band.saturation.isFadingPaths();
            sawGlide = sawGlide || band.saturation.shelfGlides();
            gliding += band.saturation.shelfGlides() ? 1 : 0;
            sawCurveFade = sawCurveFade || band.saturation.curveFades (false) || band.saturation.curveFades (true);
            sawSplitFade = sawSplitFade || band.getSplitRole() != BandProcessor::SplitRole::steady;
        }

        sawGlidesTogether = sawGlidesTogether || gliding > 1;
    }

    EXPECT_TRUE (sawGateFade);
    EXPECT_TRUE (sawPathFade);
    EXPECT_TRUE (sawGlide);
    EXPECT_TRUE (sawGlidesTogether);
    EXPECT_TRUE (sawCurveFade);
    EXPECT_TRUE (sawSplitFade);
}

// The harmonic shelves and the tilt shelves moving their coefficients sample by sample: glides of
// every band's harmonic reduction started blocks apart, a glide whose band changes path part way
// (the new path's shelf joins the glide's step where it stands) and one whose band moves to the
// Wavefold path as it starts, tilts moving in every band with targets the analysis renews, turning
// round when character changes sign, and a tilt left part way by lift's gate and joined again;
// over blocks of every length from 1 to 300 samples, every block bit for bit the same.
TEST_P (BandEngineTest, MatchesTheScalarBandsWhileHarmonicShelvesAndTiltsMove)
{
    Pair pair;
    pair.forBoth ([] (TolvaneAudioProcessor& p)
    {
        processor_settings::setWorstCase (p);
        setPlain (p, "oversample4x", 0.0f);
        setPlain (p, "tiltAmount", 0.0f);
    });
    pair.prepare (300);

    struct Step { int block; const char* id; float value; };
    const Step script[] {
        { 10, "tiltAmount", 1.0f }, { 12, "satHarmRedLow", 0.0f }, { 14, "satHarmRedLoMid", 1.0f },
        { 15, "oversample4x", 1.0f }, { 16, "satHarmRedHiMid", 0.2f }, { 20, "satHarmRedHigh", 1.0f },
        { 21, "satModeHigh", 1.0f }, { 30, "character", -1.0f }, { 34, "satHarmRedLow", 1.0f },
        { 36, "oversample4x", 0.0f }, { 40, "lift", 0.0f }, { 41, "lift", 1.0f }, { 44, "tiltAmount", 0.3f },
        { 50, "satHarmRedLoMid", 0.0f }, { 50, "satHarmRedHiMid", 0.9f }, { 52, "character", 0.7f },
    };

    juce::Random random (29);
    int tiltsMovingTogether = 0;
    bool sawGlideAcrossPathFade = false;

    for (int block = 0; block < 140; ++block)
    {
        for (const auto& step : script)
            if (step.block == block)
                pair.forBoth ([&step] (TolvaneAudioProcessor& p) { setPlain (p, step.id, step.value); });

        const auto input = makeBlock (random, 1 + random.nextInt (300), 0.6f, false);
        ASSERT_TRUE (pair.process (input)) << "block " << block;

        int tilting = 0;

        for (const auto& band : pair.lanes->bands)
        {
            tilting += band.ramps[RampSlot::Tilt].isMoving() ? 1 : 0;
            sawGlideAcrossPathFade = sawGlideAcrossPathFade || (band.saturation.shelfGlides() && band.saturation.isFadingPaths());
        }

        tiltsMovingTogether = std::max (tiltsMovingTogether, tilting);
    }

    EXPECT_EQ (tiltsMovingTogether, 4);
    EXPECT_TRUE (sawGlideAcrossPathFade);
}

TOLVANE_INSTANTIATE_FOR_KERNEL_SETS (BandEngineTest);

// After loud material, silence until every band has settled: the engine then leaves its stages out
// (exactly zero states, silent input), and the output stays bit for bit the scalar path's, through
// the settling, the rest and the return of sound.
TEST_P (BandEngineTest, SettlesToRestInSilenceAndLeavesItExactly)
{
    Pair pair;
    pair.forBoth ([] (TolvaneAudioProcessor& p)
    {
        processor_settings::setWorstCase (p);
        setPlain (p, "bandCount", 1.0f);
        setPlain (p, "satModeLoMid", 0.9f);
    });
    pair.prepare (512);

    juce::Random random (5);
    const auto activeLanes = (LaneMask) 0x0f; // two bands, two channels
    int block = 0, restingBlocks = 0;

    for (; block < 100; ++block)
        ASSERT_TRUE (pair.process (makeBlock (random, 512, 1.0f, false))) << "block " << block;

    ASSERT_EQ (pair.lanes->bandEngine.getLanesAtRest(), 0u);

    // The DC blockers take the longest to settle: several seconds at 48 kHz.
    const juce::AudioBuffer<float> silence = makeBlock (random, 512, 0.0f, false);

    for (; block < 1400 && restingBlocks < 40; ++block)
    {
        ASSERT_TRUE (pair.process (silence)) << "block " << block;

        if (pair.lanes->bandEngine.getLanesAtRest() == activeLanes)
            ++restingBlocks;
    }

    EXPECT_EQ (restingBlocks, 40) << "the bands never came to rest";

    for (int k = 0; k < 30; ++k, ++block)
        ASSERT_TRUE (pair.process (makeBlock (random, 1 + random.nextInt (512), k < 3 ? 1.0e-30f : 0.8f, false))) << "block " << block;

    EXPECT_EQ (pair.lanes->bandEngine.getLanesAtRest(), 0u);
}

// Curve changes in every band on both oversampling paths, a new curve often arriving while the
// last one still fades in (turning the fade round, or waiting for it), with the drive moving and
// the band count changing now and then: every block bit for bit the same.
TEST_P (BandEngineTest, MatchesTheScalarBandsThroughCurveCrossfadesOnBothPaths)
{
    Pair pair;
    pair.forBoth ([] (TolvaneAudioProcessor& p) { processor_settings::setWorstCase (p); });
    pair.prepare (256);

    juce::Random random (29);
    bool sawFade[2] {};

    for (int block = 0; block < 240; ++block)
    {
        // The 16x path for the first half, the 4x path for the second; Tube to Diode, both on it.
        const auto highPath = block < 120;
        const auto suffix = juce::String (bandSuffixes[(size_t) random.nextInt (4)]);
        const auto mode = 0.8f * random.nextFloat();
        const auto drive = random.nextFloat();
        const auto bandCount = (float) random.nextInt (4);
        const auto changesBands = block % 17 == 5;

        pair.forBoth ([&] (TolvaneAudioProcessor& p)
        {
            setPlain (p, "oversample4x", highPath ? 1.0f : 0.0f);
            setPlain (p, "satMode" + suffix, mode);
            setPlain (p, "satDrive" + suffix, drive);

            if (changesBands)
                setPlain (p, "bandCount", bandCount);
        });

        ASSERT_TRUE (pair.process (makeBlock (random, 1 + random.nextInt (256), 0.7f, false))) << "block " << block;

        for (const auto& band : pair.lanes->bands)
            sawFade[highPath ? 1 : 0] = sawFade[highPath ? 1 : 0] || band.saturation.curveFades (highPath);
    }

    EXPECT_TRUE (sawFade[0]);
    EXPECT_TRUE (sawFade[1]);
}
