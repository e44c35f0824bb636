#include "RampBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
    // Analysis figures that leave every factor at 1: no mid or high energy, no flatness, no crest.
    constexpr AnalysisSnapshot neutral { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };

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

    // Every slot at rest at 0 with the given rate, and the Tube curve.
    void expectAtRest (const RampBank& bank, float rate)
    {
        for (const auto& ramp : bank.ramps)
        {
            EXPECT_EQ (ramp.ratePerSample, rate);
            EXPECT_EQ (ramp.current, 0.0f);
            EXPECT_EQ (ramp.target, 0.0f);
            EXPECT_TRUE (ramp.reached);
        }

        EXPECT_EQ (bank.modeIndex, 0);
    }

    void scramble (RampBank& bank)
    {
        for (auto& ramp : bank.ramps)
            ramp = { 0.4f, -2.0f, 0.125f, false };

        bank.modeIndex = 4;
    }
}

TEST (RampBank, StartsAtRest)
{
    RampBank bank;
    expectAtRest (bank, 0.0f);
    EXPECT_EQ (&bank[RampSlot::Tilt], &bank.ramps[2]);
    EXPECT_EQ (&bank[RampSlot::ExciterOn], &bank.ramps[4]);
}

TEST (RampBank, ResetSetsOneUnitPerFiftyMillisecondsAndRests)
{
    struct Row { double sampleRate; float rate; };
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
    scramble (bank);
    bank.rest();

    expectAtRest (bank, 0.125f);
}

TEST (RampBank, DriveReachesOneExactlyInTheFifthBlockOf512At44100)
{
    RampBank bank;
    bank.reset (44100.0);
    setTargets (bank, neutral, {});

    auto& drive = bank[RampSlot::Drive];
    EXPECT_EQ (drive.target, 1.0f);
    EXPECT_FALSE (drive.reached);

    const auto step = 512.0f * (float) (1.0 / 2205.0);
    auto expected = 0.0f;

    for (int block = 1; block <= 4; ++block)
    {
        bank.advance (512);
        expected = expected + step;
        EXPECT_EQ (drive.current, expected) << block;

        if (block == 1)
        {
            EXPECT_NEAR (drive.current, 0.2322f, 1e-4f); // 512 / 2205 of the way
        }
        EXPECT_LT (drive.current, 1.0f);
        EXPECT_FALSE (drive.reached);
    }

    bank.advance (512);
    EXPECT_EQ (drive.current, 1.0f);
    EXPECT_TRUE (drive.reached);

    bank.advance (512);
    EXPECT_EQ (drive.current, 1.0f);

    // And back down to 0, landing exactly on it.
    setTargets (bank, neutral, { 1.0f, 1.0f, 0.0f });
    for (int block = 0; block < 5; ++block)
        bank.advance (512);

    EXPECT_EQ (drive.current, 0.0f);
    EXPECT_TRUE (drive.reached);
}

TEST (RampBank, AtRateOneABlockOf18SamplesCoversTheWholeTiltRange)
{
    RampBank bank;
    bank.reset (0.0);

    setTargets (bank, neutral, { 1.0f, -1.0f });
    bank.advance (18);
    EXPECT_EQ (bank[RampSlot::Tilt].current, -6.0f); // crest 0: character -1 gives -6 dB

    const AnalysisSnapshot fullCrest { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
    setTargets (bank, fullCrest, { 1.0f, -1.0f });
    bank.advance (18);
    EXPECT_EQ (bank[RampSlot::Tilt].current, -9.0f);

    setTargets (bank, fullCrest, { 1.0f, 1.0f });
    bank.advance (17);
    EXPECT_EQ (bank[RampSlot::Tilt].current, 8.0f);
    EXPECT_FALSE (bank[RampSlot::Tilt].reached);

    bank.advance (18);
    EXPECT_EQ (bank[RampSlot::Tilt].current, 9.0f);
    EXPECT_TRUE (bank[RampSlot::Tilt].reached);
}

TEST (RampBank, ModeThresholds)
{
    struct Row { float mode; int index; };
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
        setTargets (bank, { row.midRatio, row.flatness, 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.8f });
        EXPECT_EQ (bank[RampSlot::Drive].target, (1.0f * 0.8f) * row.factor);
    }

    // With the analyser's fallback figures (no mid energy, full flatness) a full drive lands at 0.7.
    RampBank bank;
    bank.reset (48000.0);
    setTargets (bank, { 0.0f, 1.0f, 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 1.0f });
    EXPECT_NEAR (bank[RampSlot::Drive].target, 0.7f, 1e-6f);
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
        settings.mode = 0.9f;
        settings.harmonicReduction = 0.35f;
        settings.exciterSwitch = 1.0f;
        setTargets (bank, row.snapshot, settings);

        EXPECT_EQ (bank[RampSlot::Drive].target, row.drive);
        EXPECT_EQ (bank[RampSlot::Tilt].target, row.tilt);
        EXPECT_EQ (bank[RampSlot::ExciterAmount].target, row.exciter);

        // Set directly whatever the lift: harmonic reduction, the exciter switch and the curve.
        EXPECT_EQ (bank[RampSlot::HarmonicReduction].current, 0.35f);
        EXPECT_EQ (bank[RampSlot::ExciterOn].current, 1.0f);
        EXPECT_EQ (bank.modeIndex, 5);

        // The ramped slots have not moved yet: they move only in advance().
        EXPECT_EQ (bank[RampSlot::Drive].current, 0.0f);
        EXPECT_EQ (bank[RampSlot::Drive].reached, row.drive == 0.0f);
    }
}

TEST (RampBank, DirectSlotsJumpToTheirValueAndRampedSlotsAtTheirTargetStayAtRest)
{
    RampBank bank;
    bank.reset (48000.0);

    for (auto slot : { RampSlot::HarmonicReduction, RampSlot::ExciterOn })
        bank[slot] = { 0.3f, 0.9f, bank[slot].ratePerSample, false };

    bank[RampSlot::Drive] = { 0.25f, 0.0f, bank[RampSlot::Drive].ratePerSample, false };

    // Drive target (lift 0.5 x drive 0.5) x 1 = 0.25: equal to the current value.
    setTargets (bank, neutral, { 0.5f, 1.0f, 0.5f, 0.0f, 0.6f, 0.0f, 0.0f, 0.0f });

    EXPECT_EQ (bank[RampSlot::HarmonicReduction].current, 0.6f);
    EXPECT_EQ (bank[RampSlot::HarmonicReduction].target, 0.6f);
    EXPECT_TRUE (bank[RampSlot::HarmonicReduction].reached);
    EXPECT_EQ (bank[RampSlot::ExciterOn].current, 0.0f);
    EXPECT_TRUE (bank[RampSlot::ExciterOn].reached);

    EXPECT_TRUE (bank[RampSlot::Drive].reached);
    bank.advance (4800);
    EXPECT_EQ (bank[RampSlot::Drive].current, 0.25f);

    // A NaN target never counts as reached.
    setTargets (bank, neutral, { 1.0f, 1.0f, std::numeric_limits<float>::quiet_NaN() });
    EXPECT_FALSE (bank[RampSlot::Drive].reached);
}

TEST (RampBank, RampsMoveIndependentlyAndLandOnTheirTargets)
{
    RampBank bank;
    bank.reset (48000.0);
    setTargets (bank, neutral, { 1.0f, 1.0f, 0.5f, 0.0f, 0.7f, 0.5f, 0.25f, 1.0f });

    // Drive 0.5, tilt 3 dB, exciter 0.25, at 1/2400 per sample: 0.3 units per block of 720.
    const auto step = 720.0f * (float) (1.0 / 2400.0);

    bank.advance (720);
    EXPECT_EQ (bank[RampSlot::Drive].current, step);
    EXPECT_EQ (bank[RampSlot::Tilt].current, step);
    EXPECT_EQ (bank[RampSlot::ExciterAmount].current, 0.25f);
    EXPECT_TRUE (bank[RampSlot::ExciterAmount].reached);

    bank.advance (720);
    EXPECT_EQ (bank[RampSlot::Drive].current, 0.5f);
    EXPECT_TRUE (bank[RampSlot::Drive].reached);
    EXPECT_EQ (bank[RampSlot::Tilt].current, step + step);
    EXPECT_FALSE (bank[RampSlot::Tilt].reached);

    for (int block = 2; block < 11; ++block)
        bank.advance (720);

    EXPECT_EQ (bank[RampSlot::Tilt].current, 3.0f);
    EXPECT_TRUE (bank[RampSlot::Tilt].reached);
}
