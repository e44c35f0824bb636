/*
 * Tests RampBank, a set of ramps addressed by RampSlot plus a curve index. reset derives a rate of
 * one unit per 50 ms from the sample rate and puts everything at rest; rest does the same but
 * keeps the rate. setTargets turns analysis figures and user settings into targets, and the caller
 * reads per-sample values with valueAt before moving on with advance. Drive, Tilt and
 * ExciterAmount glide at that rate, while HarmonicReduction, ExciterOn and the curve index are set
 * at once.
 */
#include "RampBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
    // Analysis figures that leave every factor at 1: no mid or high energy, no flatness, no crest.
    constexpr AnalysisSnapshot neutral { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };

    // Defaults are full lift, character and drive, curve index 0 and harmonic reduction 0.7.
    // Braced rows fill fields in declaration order, so { 1.0f, -1.0f } means lift 1 and character
    // -1, with the rest left at these defaults.
    struct Settings
    {
        float lift = 1.0f, character = 1.0f, drive = 1.0f, mode = 0.0f, harmonicReduction = 0.7f;
        float tilt = 1.0f, exciterAmount = 1.0f, exciterSwitch = 1.0f;
    };

    void setTargets (RampBank& bank, const AnalysisSnapshot& snapshot, const Settings& s)
    {
        bank.setTargets (snapshot, s.lift, s.character, s.drive, s.mode, s.harmonicReduction, s.tilt,
                         s.exciterAmount, s.exciterSwitch);
    }

    // Every slot at rest at 0 with the Tube curve; the ramped slots move at the given rate, the
    // direct ones jump.
    void expectAtRest (const RampBank& bank, float rate)
    {
        // Only the three gliding slots carry the rate; the two direct slots must report a rate of
        // 0.
        for (const auto slot : { RampSlot::Drive, RampSlot::HarmonicReduction, RampSlot::Tilt,
                                 RampSlot::ExciterAmount, RampSlot::ExciterOn })
        {
            const auto& ramp = bank[slot];
            const auto ramped = slot == RampSlot::Drive || slot == RampSlot::Tilt || slot == RampSlot::ExciterAmount;
            EXPECT_EQ (ramp.getRate(), ramped ? rate : 0.0f);
            EXPECT_EQ (ramp.current(), 0.0f);
            EXPECT_EQ (ramp.target(), 0.0f);
            EXPECT_FALSE (ramp.isMoving());
        }

        EXPECT_EQ (bank.modeIndex, 0);
    }

    void scramble (RampBank& bank)
    {
        for (auto& ramp : bank.ramps)
        {
            // A jump followed by a new target leaves every ramp off zero and still moving, and the
            // curve index is moved off 0. Reset and rest must then be seen to clear current value,
            // target and motion.
            ramp.jumpTo (0.4f);
            ramp.moveTo (-2.0f);
        }

        bank.modeIndex = 4;
    }
}

TEST (RampBank, StartsAtRest)
{
    RampBank bank;
    for (const auto& ramp : bank.ramps)
    {
        EXPECT_EQ (ramp.current(), 0.0f);
        EXPECT_FALSE (ramp.isMoving());
    }

    EXPECT_EQ (bank.modeIndex, 0);
    // operator[] reaches into ramps, with Tilt at index 2 and ExciterOn at index 4.
    EXPECT_EQ (&bank[RampSlot::Tilt], &bank.ramps[2]);
    EXPECT_EQ (&bank[RampSlot::ExciterOn], &bank.ramps[4]);
}

TEST (RampBank, ResetSetsOneUnitPerFiftyMillisecondsAndRests)
{
    struct Row { double sampleRate; float rate; };
    // Rate is 1 / (0.05 × sample rate), so 44100 Hz gives 2205 samples per unit; a zero or
    // negative rate falls back to one unit per sample.
    const Row rows[] {
        { 44100.0, (float) (1.0 / 2205.0) },
        { 48000.0, (float) (1.0 / 2400.0) },
        { 96000.0, (float) (1.0 / 4800.0) },
        { 0.0, 1.0f },
        { -48000.0, 1.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.sampleRate);
        RampBank bank;
        scramble (bank);
        bank.reset (row.sampleRate);

        expectAtRest (bank, row.rate);
    }
}

TEST (RampBank, RestKeepsTheRate)
{
    RampBank bank;
    bank.reset (44100.0);
    // Scrambled after reset, so rest must bring every ramp back to zero without touching the
    // 1/2205 rate that reset set.
    scramble (bank);
    bank.rest();

    expectAtRest (bank, (float) (1.0 / 2205.0));
}

TEST (RampBank, DriveMovesOneUnitPerFiftyMillisecondsSampleBySampleAndLandsExactly)
{
    // At 44100 Hz one unit takes 2205 samples: a drive from 0 to 1 is under way for 2204 samples
    // and lands exactly on 1 in sample 2205, whatever blocks the samples come in.
    for (const int blockSize : { 1, 8, 512, 2048, 4096 })
    {
        SCOPED_TRACE (blockSize);
        RampBank bank;
        bank.reset (44100.0);
        // With neutral figures and default settings the drive target is lift 1 × drive 1 × factor
        // 1 = 1.
        setTargets (bank, neutral, {});

        const auto& drive = bank[RampSlot::Drive];
        EXPECT_EQ (drive.target(), 1.0f);
        EXPECT_TRUE (drive.isMoving());

        float previous = 0.0f, largestStep = 0.0f;
        int samplesBelowOne = 0;

        for (int start = 0; start < 3000; start += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                // valueAt(i + 1) reads the value i + 1 samples past the block's start without
                // moving the ramp. advance at the block's end carries it on, which is why block
                // size must not change the sequence.
                const auto value = drive.valueAt (i + 1);
                largestStep = std::max (largestStep, value - previous);
                EXPECT_GE (value, previous);
                samplesBelowOne += value < 1.0f ? 1 : 0;
                previous = value;
            }

            bank.advance (blockSize);
        }

        EXPECT_EQ (samplesBelowOne, 2204);
        EXPECT_EQ (drive.current(), 1.0f);
        EXPECT_FALSE (drive.isMoving());
        EXPECT_NEAR (largestStep, 1.0f / 2205.0f, 1.0e-6f);

        // 512 samples into the move the drive is 512 / 2205 of the way.
        RampBank again;
        again.reset (44100.0);
        setTargets (again, neutral, {});
        EXPECT_NEAR (again[RampSlot::Drive].valueAt (512), 0.2322f, 1e-4f);
    }

    // And back down to 0, landing exactly on it.
    RampBank bank;
    bank.reset (44100.0);
    setTargets (bank, neutral, {});
    bank.advance (2205);
    // Lift 1, character 1, drive 0 gives a target of 0, so the drive comes down from 1 over
    // another 2205 samples.
    setTargets (bank, neutral, { 1.0f, 1.0f, 0.0f });
    bank.advance (2204);
    EXPECT_GT (bank[RampSlot::Drive].current(), 0.0f);
    bank.advance (1);
    EXPECT_EQ (bank[RampSlot::Drive].current(), 0.0f);
    EXPECT_FALSE (bank[RampSlot::Drive].isMoving());
}

TEST (RampBank, AtRateOneEighteenSamplesCoverTheWholeTiltRange)
{
    RampBank bank;
    // A zero sample rate gives one unit per sample, so the tilt's span of -9 to +9 dB is covered
    // in 18 samples.
    bank.reset (0.0);

    setTargets (bank, neutral, { 1.0f, -1.0f });
    bank.advance (18);
    EXPECT_EQ (bank[RampSlot::Tilt].current(), -6.0f); // crest 0: character -1 gives -6 dB

    const AnalysisSnapshot fullCrest { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
    // With full crest the same character reaches (1 × 0.5 + 1) × -6 = -9 dB, three samples on from
    // -6.
    setTargets (bank, fullCrest, { 1.0f, -1.0f });
    bank.advance (18);
    EXPECT_EQ (bank[RampSlot::Tilt].current(), -9.0f);

    setTargets (bank, fullCrest, { 1.0f, 1.0f });
    // Heading from -9 to +9, the first sample is one unit on at -8. After 17 more samples it is at
    // 8 and still moving, and the next advance lands it on 9 and stops it.
    EXPECT_EQ (bank[RampSlot::Tilt].valueAt (1), -8.0f);
    bank.advance (17);
    EXPECT_EQ (bank[RampSlot::Tilt].current(), 8.0f);
    EXPECT_TRUE (bank[RampSlot::Tilt].isMoving());

    bank.advance (18);
    EXPECT_EQ (bank[RampSlot::Tilt].current(), 9.0f);
    EXPECT_FALSE (bank[RampSlot::Tilt].isMoving());
}

TEST (RampBank, ModeThresholds)
{
    struct Row { float mode; int index; };
    // The boundaries sit at 0.166, 0.333, 0.5, 0.666 and 0.833, and a value on a boundary takes
    // the higher index (0.1659 gives 0, 0.166 gives 1); -0.3 gives 0 and 2.0 gives 5.
    const Row rows[] {
        { 0.1f, 0 }, { 0.2f, 1 }, { 0.4f, 2 }, { 0.5f, 3 }, { 0.6f, 3 }, { 0.8f, 4 }, { 1.0f, 5 }, { -0.3f, 0 },
        { 0.0f, 0 }, { 0.1659f, 0 }, { 0.166f, 1 }, { 0.333f, 2 }, { 0.666f, 4 }, { 0.8329f, 4 }, { 0.833f, 5 },
        { 2.0f, 5 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.mode);
        RampBank bank;
        bank.reset (48000.0);
        Settings settings;
        settings.mode = row.mode;
        setTargets (bank, neutral, settings);
        EXPECT_EQ (bank.modeIndex, row.index);
    }
}

TEST (RampBank, AnalysisFactorScalesTheDriveWithinPointThreeToOne)
{
    struct Row { float midRatio, flatness, factor; };
    // The rows expect factor = (1 - midRatio × 0.5) - flatness × 0.3, held within 0.3 .. 1, with
    // midRatio and flatness as the snapshot's first two figures.
    const Row rows[] {
        { 0.0f, 0.0f, 1.0f },
        { 1.0f, 1.0f, 0.3f },                                // (1 - 0.5) - 0.3 = 0.2, clamped to 0.3
        { 0.0f, 1.0f, (1.0f - 0.0f * 0.5f) - 1.0f * 0.3f },  // the analyser's fallback figures: 0.7
        { 0.2f, 0.1f, (1.0f - 0.2f * 0.5f) - 0.1f * 0.3f },  // 0.87
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::to_string (row.midRatio) + ", " + std::to_string (row.flatness));
        RampBank bank;
        bank.reset (48000.0);
        // Lift 1, character 0, drive 0.8: the target is 0.8 times the row's factor, for example
        // 0.8 × 0.87 in the last row.
        setTargets (bank, { row.midRatio, row.flatness, 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.8f });
        EXPECT_EQ (bank[RampSlot::Drive].target(), (1.0f * 0.8f) * row.factor);
    }

    // With the analyser's fallback figures (no mid energy, full flatness) a full drive lands at 0.7.
    RampBank bank;
    bank.reset (48000.0);
    setTargets (bank, { 0.0f, 1.0f, 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 1.0f });
    EXPECT_NEAR (bank[RampSlot::Drive].target(), 0.7f, 1e-6f);
}

TEST (RampBank, TargetsFollowLiftCharacterAndTheAnalysis)
{
    struct Row
    {
        const char* name;
        AnalysisSnapshot snapshot;
        Settings settings;
        float drive, tilt, exciter;
    };

    // Read from the rows, tilt is (crest × 0.5 + 1) × character × 6 dB, scaled by lift and the
    // tilt setting: character 0.5 at half crest with tilt 0.5 gives 1.25 × 3 × 0.5 = 1.875 dB. The
    // exciter follows lift × character × exciter amount, is halved in the full-high-band row and
    // is 0 for character -1.
    const Row rows[] {
        { "character -1, full crest", { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f }, { 1.0f, -1.0f }, 1.0f, -9.0f, 0.0f },
        { "character 1, full high band", { 0.0f, 0.0f, 0.0f, 1.0f, 0.0f }, { 1.0f, 1.0f }, 1.0f, 6.0f, 0.5f },
        { "character 0.5, half crest", { 0.0f, 0.0f, 0.5f, 0.0f, 0.0f }, { 1.0f, 0.5f, 1.0f, 0.0f, 0.7f, 0.5f, 0.4f },
          1.0f, ((0.5f * 0.5f + 1.0f) * (0.5f * 6.0f)) * (1.0f * 0.5f), (1.0f * 0.5f) * (1.0f * 0.4f) },
        { "lift 0", { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f }, { 0.0f, 1.0f }, 0.0f, 0.0f, 0.0f },
        { "lift 0.5", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, { 0.5f, 1.0f }, 0.5f, 3.0f, 0.5f },
        { "lift above 1 acts as 1", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, { 3.0f, 1.0f }, 1.0f, 6.0f, 1.0f },
        { "negative lift acts as 0", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, { -1.0f, 1.0f }, 0.0f, 0.0f, 0.0f },
        { "character below -1 acts as -1", { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f }, { 1.0f, -4.0f }, 1.0f, -9.0f, 0.0f },
        { "character above 1 acts as 1", { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f }, { 1.0f, 4.0f }, 1.0f, 9.0f, 1.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        RampBank bank;
        bank.reset (48000.0);
        auto settings = row.settings;
        // Curve value 0.9 maps to index 5; these direct values must land whatever the lift, lift 0
        // included.
        settings.mode = 0.9f;
        settings.harmonicReduction = 0.35f;
        settings.exciterSwitch = 1.0f;
        setTargets (bank, row.snapshot, settings);

        EXPECT_EQ (bank[RampSlot::Drive].target(), row.drive);
        EXPECT_EQ (bank[RampSlot::Tilt].target(), row.tilt);
        EXPECT_EQ (bank[RampSlot::ExciterAmount].target(), row.exciter);

        // Set directly whatever the lift: harmonic reduction, the exciter switch and the curve.
        EXPECT_EQ (bank[RampSlot::HarmonicReduction].current(), 0.35f);
        EXPECT_EQ (bank[RampSlot::ExciterOn].current(), 1.0f);
        EXPECT_EQ (bank.modeIndex, 5);

        // The ramped slots start from where they stand: the block's first sample is one step on.
        EXPECT_EQ (bank[RampSlot::Drive].current(), 0.0f);
        // The bank starts at 0, so only a non-zero drive target sets the ramp moving.
        EXPECT_EQ (bank[RampSlot::Drive].isMoving(), row.drive != 0.0f);
    }
}

TEST (RampBank, DirectSlotsJumpToTheirValueAndRampedSlotsAtTheirTargetStayAtRest)
{
    RampBank bank;
    bank.reset (48000.0);

    for (auto slot : { RampSlot::HarmonicReduction, RampSlot::ExciterOn })
        bank[slot].jumpTo (0.3f);

    bank[RampSlot::Drive].jumpTo (0.25f);

    // Drive target (lift 0.5 x drive 0.5) x 1 = 0.25: equal to the current value.
    setTargets (bank, neutral, { 0.5f, 1.0f, 0.5f, 0.0f, 0.6f, 0.0f, 0.0f, 0.0f });

    // Harmonic reduction 0.6 and exciter switch 0 come from the settings; the direct slots jump
    // from 0.3 straight to them, with no motion left over.
    EXPECT_EQ (bank[RampSlot::HarmonicReduction].current(), 0.6f);
    EXPECT_EQ (bank[RampSlot::HarmonicReduction].target(), 0.6f);
    EXPECT_FALSE (bank[RampSlot::HarmonicReduction].isMoving());
    EXPECT_EQ (bank[RampSlot::ExciterOn].current(), 0.0f);
    EXPECT_FALSE (bank[RampSlot::ExciterOn].isMoving());

    EXPECT_FALSE (bank[RampSlot::Drive].isMoving());
    // Two units' worth of samples at 1/2400 must leave the drive exactly on 0.25.
    bank.advance (4800);
    EXPECT_EQ (bank[RampSlot::Drive].current(), 0.25f);

    // A target that is not a number is taken at once rather than approached for ever.
    setTargets (bank, neutral, { 1.0f, 1.0f, std::numeric_limits<float>::quiet_NaN() });
    EXPECT_FALSE (bank[RampSlot::Drive].isMoving());
    EXPECT_TRUE (std::isnan (bank[RampSlot::Drive].current()));
}

TEST (RampBank, RampsMoveIndependentlyAndLandOnTheirTargets)
{
    RampBank bank;
    bank.reset (48000.0);
    // Lift 1, character 1, drive 0.5, tilt 0.5 and exciter amount 0.25 give targets of drive 0.5,
    // tilt 6 × 0.5 = 3 dB and exciter 0.25.
    setTargets (bank, neutral, { 1.0f, 1.0f, 0.5f, 0.0f, 0.7f, 0.5f, 0.25f, 1.0f });

    // Drive 0.5, tilt 3 dB, exciter 0.25, at 1/2400 per sample: 0.3 units per 720 samples.
    bank.advance (720);
    EXPECT_NEAR (bank[RampSlot::Drive].current(), 0.3f, 1.0e-6f);
    EXPECT_NEAR (bank[RampSlot::Tilt].current(), 0.3f, 1.0e-6f);
    // The exciter's 0.25 takes only 600 samples, so it has landed and stopped by sample 720.
    EXPECT_EQ (bank[RampSlot::ExciterAmount].current(), 0.25f);
    EXPECT_FALSE (bank[RampSlot::ExciterAmount].isMoving());

    bank.advance (720);
    // The drive lands after 1200 samples, while the tilt, three units long, is only at 1440 / 2400
    // = 0.6.
    EXPECT_EQ (bank[RampSlot::Drive].current(), 0.5f);
    EXPECT_FALSE (bank[RampSlot::Drive].isMoving());
    EXPECT_NEAR (bank[RampSlot::Tilt].current(), 0.6f, 1.0e-6f);
    EXPECT_TRUE (bank[RampSlot::Tilt].isMoving());

    // 3 dB take 7200 samples.
    bank.advance (7200 - 1440 - 1);
    // After 7199 samples in all, the tilt is one step short of 3 dB.
    EXPECT_LT (bank[RampSlot::Tilt].current(), 3.0f);
    bank.advance (1);
    EXPECT_EQ (bank[RampSlot::Tilt].current(), 3.0f);
    EXPECT_FALSE (bank[RampSlot::Tilt].isMoving());
}
