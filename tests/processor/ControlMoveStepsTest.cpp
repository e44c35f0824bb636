// Moving a control while a tone plays must not put steps into the output that the tone and the
// setting do not make themselves. Each case holds a setting, moves one control across its range,
// either up in one host event or down in a sweep over three blocks, holds the new value until
// everything the move started has settled, and compares the largest sample-to-sample step while
// the control moves with the largest step of the settled output before and after the move.
//
// The table takes the continuous controls outside the equalisers: the band gains, the ceiling,
// the mix, lift, character, each band's drive and harmonic reduction, tilt and exciter amount, at
// host blocks of 8, 64, 512 and 2048 samples, with the stages off (lift 0, for the controls that
// act without them: a pure tone then shows any step) and on. The tone sits in the band the control
// acts on, peaks where the move first acts, and is low enough against the sample rate (the upper
// bands run at 192 kHz) that its own steps do not hide a jump; every case fails when the moves are
// made hard switches. It leaves out the cases whose steps cannot tell a move from a hard switch
// (measurable() below): the drives of the Hi-Mid and High bands, which the last test of this file
// measures by what changes within one period of the tone instead; the High band's harmonic
// reduction other than swept at blocks of 8 and 64; the High band's gain swept with the stages
// on; and the exciter amount swept.

#include "ChainTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace chaintest;

namespace
{
    constexpr int sweepBlocks = 3;

    struct Control
    {
        std::string name;
        std::string id;
        float from, to;
        Settings held;       // the settings around the move (the stages' lift comes on top)
        double sineHz;
        double amplitude;
        double sampleRate;
        bool actsWithStagesOff;
        bool followsAnalysis; // acts through the ramps, whose targets follow at the next analysis step
    };

    struct MoveCase
    {
        const Control* control;
        int blockSize;
        bool stagesOn;
        bool sweep;
    };

    const Settings oneBand { { "character", 1.0f } };
    constexpr bool direct = false, throughRamps = true;
    const Settings fourBands { { "bandCount", 3.0f }, { "character", 1.0f } };

    std::vector<Control> controls()
    {
        std::vector<Control> table {
            { "band gain Low", "bandGainLow", -6.0f, 6.0f, fourBands, 100.0, 0.3, 48000.0, true, direct },
            { "band gain Lo-Mid", "bandGainLoMid", -6.0f, 6.0f, fourBands, 500.0, 0.3, 48000.0, true, direct },
            { "band gain Hi-Mid", "bandGainHiMid", -6.0f, 6.0f, fourBands, 2000.0, 0.3, 192000.0, true, direct },
            { "band gain High", "bandGainHigh", -6.0f, 6.0f, fourBands, 7000.0, 0.3, 192000.0, true, direct },
            { "output ceiling", "outputCeiling", -12.0f, -0.1f, oneBand, 100.0, 0.5, 48000.0, true, direct },
            { "mix, ceiling at -6 dB", "mix", 0.0f, 1.0f, { { "outputCeiling", -6.0f }, { "character", 1.0f } }, 100.0, 0.9,
              48000.0, true, direct },
            { "lift from 0.1", "lift", 0.1f, 1.0f, oneBand, 100.0, 0.3, 48000.0, false, throughRamps },
            { "character", "character", -1.0f, 1.0f,
              { { "tiltAmount", 1.0f }, { "exciterEnabled", 1.0f }, { "exciterAmount", 1.0f } }, 100.0, 0.3, 48000.0, false,
              throughRamps },
            { "tilt", "tiltAmount", 0.0f, 1.0f, oneBand, 100.0, 0.3, 48000.0, false, throughRamps },
            { "exciter amount", "exciterAmount", 0.0f, 1.0f, { { "character", 1.0f }, { "exciterEnabled", 1.0f } }, 100.0,
              0.3, 48000.0, false, throughRamps },
        };

        // Each band's drive and harmonic reduction with four bands, the tone in the band.
        const char* suffixes[] { "Low", "LoMid", "HiMid", "High" };
        const double tones[] { 100.0, 500.0, 2000.0, 7000.0 };
        const double rates[] { 48000.0, 48000.0, 192000.0, 192000.0 };

        for (int b = 0; b < 4; ++b)
        {
            const std::string suffix (suffixes[b]);
            table.push_back ({ "drive " + suffix, "satDrive" + suffix, 0.0f, 1.0f, fourBands, tones[b], 0.1, rates[b], false, throughRamps });
            table.push_back ({ "harmonic reduction " + suffix, "satHarmRed" + suffix, 0.0f, 1.0f,
                               { { "bandCount", 3.0f }, { "character", 1.0f }, { "satDrive" + suffix, 1.0f } }, tones[b], 0.3,
                               rates[b], false, throughRamps });
        }

        return table;
    }

    // The cases this measure cannot tell from a hard switch, left out: a step in the output is
    // seen only where it stands out from the tone's own steps. The drive of the two upper bands
    // changes a tone that steps by a quarter of its height from sample to sample (or, at a rate
    // high enough to slow it, the down-sampling filters spread the jump over several samples;
    // UpperBandDrivesChangeTheOutputGradually measures these drives);
    // the High band's harmonic reduction acts on harmonics above the band's own steep tone; and a
    // sweep down the High band's gain with the stages on, or down the exciter amount, changes the
    // output by less than the tone's step at each event.
    bool measurable (const Control& control, bool stagesOn, bool sweep, int blockSize)
    {
        if (control.id == "satDriveHiMid" || control.id == "satDriveHigh")
            return false;

        if (control.id == "satHarmRedHigh")
            return sweep && blockSize < 512;

        if (control.id == "bandGainHigh")
            return ! (sweep && stagesOn);

        if (control.id == "exciterAmount")
            return ! sweep;

        return true;
    }

    std::vector<MoveCase> moveCases (const std::vector<Control>& table)
    {
        std::vector<MoveCase> cases;

        for (const auto& control : table)
            for (const int blockSize : { 8, 64, 512, 2048 })
                for (const bool stagesOn : { false, true })
                    for (const bool sweep : { false, true })
                        if ((stagesOn || control.actsWithStagesOff) && measurable (control, stagesOn, sweep, blockSize))
                            cases.push_back ({ &control, blockSize, stagesOn, sweep });

        return cases;
    }

    std::string describe (const MoveCase& c)
    {
        return c.control->name + (c.sweep ? ", swept down over three blocks of " : ", one event up, blocks of ")
               + std::to_string (c.blockSize) + (c.stagesOn ? ", stages on" : ", stages off");
    }

    struct MoveRun
    {
        float steadyStep, moveStep;
        float settledChange; // how much the settled output differs after the move

        // For a tone whose period is a whole number of samples (0 otherwise): the largest
        // difference between the output and the output one period earlier while the control moves
        // (what remains of the output above the tone and its harmonics), and the largest
        // difference between the settled outputs after and before the move, whole periods apart.
        float periodResidual = 0.0f, periodChange = 0.0f;
    };

    MoveRun runMove (const MoveCase& c, double phase)
    {
        const auto& control = *c.control;
        const auto fs = control.sampleRate;
        const auto blockSize = c.blockSize;

        // Everything the held settings start (the ramps from rest, lift's gate) settles within
        // three quarters of a second; the longest move (tilt across 18 dB at 1 dB per 50 ms) within
        // a second of the last event.
        const auto moveStart = ((int) (0.75 * fs) / 2048 + 1) * 2048;
        const auto moveLength = c.sweep ? sweepBlocks * blockSize : blockSize;
        const auto settle = (int) (1.1 * fs);
        const auto steadyWindow = (int) (0.25 * fs);
        const auto total = moveStart + moveLength + settle + steadyWindow;

        TolvaneAudioProcessor processor;
        applySettings (processor, control.held);

        if (control.id != "lift")
            setParameter (processor, "lift", c.stagesOn ? 1.0f : 0.0f);

        // A single event goes up the range; a sweep comes down it.
        const auto from = c.sweep ? control.to : control.from;
        const auto to = c.sweep ? control.from : control.to;
        setParameter (processor, control.id, from);
        prepare (processor, fs, blockSize);

        // The tone peaks (phase 0) where the move first acts: at its first sample, or for a control
        // acting through the ramps at the first analysis step after it (every 256 samples; every
        // block of 256 or more).
        const auto actsAt = moveStart + (control.followsAnalysis && blockSize < 256 ? 256 - blockSize : 0);
        const auto tone = [&] (int, int index)
        {
            return (float) (control.amplitude * std::cos (2.0 * pi * control.sineHz * (index - actsAt) / fs + phase));
        };

        const auto firstMoveBlock = moveStart / blockSize;
        const auto output = runSignal (processor, 2, total, blockSize, tone, [&] (int blockIndex)
        {
            const auto k = blockIndex - firstMoveBlock;

            if (! c.sweep && k == 0)
                setParameter (processor, control.id, to);
            else if (c.sweep && k >= 0 && k < sweepBlocks)
                setParameter (processor, control.id, from + (to - from) * (float) (k + 1) / (float) sweepBlocks);
        });

        const auto before = moveStart - steadyWindow;
        const auto after = total - steadyWindow;
        const auto steps = signal_measure::moveSteps (output, moveStart, after, steadyWindow, control.sineHz, fs);
        MoveRun run { steps.steadyStep, steps.moveStep, steps.settledChange };
        const auto period = fs / control.sineHz;
        const auto periodSamples = (int) std::round (period);

        if (std::abs (period - periodSamples) < 1.0e-9)
        {
            const auto overPeriods = (after - before + periodSamples - 1) / periodSamples * periodSamples;

            for (int n = moveStart; n < after; ++n)
                run.periodResidual = juce::jmax (run.periodResidual,
                                                 std::abs (output.getSample (0, n) - output.getSample (0, n - periodSamples)));

            for (int n = after; n < total; ++n)
                run.periodChange = juce::jmax (run.periodChange,
                                               std::abs (output.getSample (0, n) - output.getSample (0, n - overPeriods)));
        }

        return run;
    }
}

TEST (ControlMoves, StepsWhileAControlMovesStayWithinThreeDecibelsOfTheSteadyOutputsSteps)
{
    const auto table = controls();

    for (const auto& c : moveCases (table))
    {
        SCOPED_TRACE (describe (c));

        // The point where the move acts sees the tone through the band split and the stages'
        // delay, so the tone starts at three phases, a sixth of a turn apart: one of them has the
        // signal there within a twelfth of a turn of its peak.
        MoveRun worst { 1.0f, 0.0f, 0.0f };

        for (const auto phase : { 0.0, pi / 3.0, 2.0 * pi / 3.0 })
        {
            const auto run = runMove (c, phase);

            if (run.moveStep / run.steadyStep > worst.moveStep / worst.steadyStep)
                worst = run;

            // The move changes the sound (so the case measures something) ...
            EXPECT_GT (run.settledChange, 1.0e-3f);
        }

        const auto excessDb = gainToDb (worst.moveStep / worst.steadyStep);
        std::printf ("  %-72s step %.4f, steady %.4f: %+.1f dB\n", describe (c).c_str(), worst.moveStep, worst.steadyStep,
                     excessDb);

        // ... without steps beyond 3 dB over the steady output's.
        EXPECT_LE (excessDb, 3.0);
    }
}

// The switches that crossfade between paths while the stages run: lift's gate and the
// oversampling switch, moved across three blocks of 512.
TEST (ControlMoves, GateAndPathSwitchesCrossfadeWithoutSteps)
{
    struct SwitchRow
    {
        std::string name;
        Settings held;
        std::string id;
        float from, to;
        double limitDb;
    };

    const Settings fourBandsDriven { { "bandCount", 3.0f }, { "lift", 1.0f }, { "character", 1.0f } };
    const SwitchRow rows[] {
        { "lift 0 -> 1", {}, "lift", 0.0f, 1.0f, 3.0 },
        { "lift 1 -> 0", {}, "lift", 1.0f, 0.0f, 3.0 },
        { "lift 0 -> 0.005", {}, "lift", 0.0f, 0.005f, 3.0 },
        { "lift 0 -> 1, four bands, exciter", everythingUp, "lift", 0.0f, 1.0f, 3.0 },
        { "lift 1 -> 0, four bands, exciter", everythingUp, "lift", 1.0f, 0.0f, 3.0 },
        { "oversample4x off -> on", fourBandsDriven, "oversample4x", 0.0f, 1.0f, 6.0 },
        { "oversample4x on -> off", fourBandsDriven, "oversample4x", 1.0f, 0.0f, 6.0 },
    };

    constexpr double fs = 48000.0;
    constexpr int blockSize = 512, holdBlocks = 94, moveBlocks = 5;
    constexpr int moveStart = holdBlocks * blockSize;
    constexpr int afterMove = (int) (0.3 * fs);
    constexpr int total = (2 * holdBlocks + moveBlocks) * blockSize;
    constexpr int steadyWindow = 12000;

    for (const auto& row : rows)
    {
        for (const bool inLanes : { true, false })
        {
            SCOPED_TRACE (testing::Message() << row.name << (inLanes ? ", lanes" : ", band by band"));

            // The switch lands wherever the tone stands at that block, and a hard switch near a
            // zero crossing jumps by next to nothing; so the tone starts at three phases, a sixth
            // of a turn apart, and the worst is taken: one of them meets the switch within a
            // twelfth of a turn of a peak.
            float worstStep = 0.0f, worstSteady = 1.0f;

            for (const auto phase : { 0.0, pi / 3.0, 2.0 * pi / 3.0 })
            {
                TolvaneAudioProcessor processor;
                processor.runBandsInLanes = inLanes;
                applySettings (processor, row.held);
                setParameter (processor, row.id, row.from);
                prepare (processor, fs, blockSize);

                const auto tone = [phase] (int, int index)
                {
                    return (float) (0.5 * std::sin (2.0 * pi * 200.0 * index / fs + phase));
                };

                const auto output = runSignal (processor, 2, total, blockSize, tone, [&] (int blockIndex)
                {
                    const auto k = blockIndex - holdBlocks;

                    if (k >= 0 && k < moveBlocks)
                        setParameter (processor, row.id, row.from + (row.to - row.from) * (float) (k + 1) / (float) moveBlocks);
                });

                const auto before = moveStart - steadyWindow;
                const auto after = total - steadyWindow;
                const auto steadyStep = juce::jmax (signal_measure::largestStep (output, 0, before, moveStart),
                                                    signal_measure::largestStep (output, 0, after, total));
                const auto moveStep = signal_measure::largestStep (output, 0, moveStart, moveStart + moveBlocks * blockSize + afterMove);

                if (moveStep / steadyStep > worstStep / worstSteady)
                {
                    worstStep = moveStep;
                    worstSteady = steadyStep;
                }

                float change = 0.0f;

                for (int s = 0; s < steadyWindow; ++s)
                    change = juce::jmax (change, std::abs (output.getSample (0, after + s) - output.getSample (0, before + s)));

                EXPECT_GT (change, 1.0e-3f);
            }

            const auto excessDb = gainToDb (worstStep / worstSteady);
            std::printf ("  %-36s %-12s largest step %.4f, steady %.4f: %+.1f dB\n", row.name.c_str(),
                         inLanes ? "lanes" : "band by band", worstStep, worstSteady, excessDb);

            EXPECT_LE (excessDb, row.limitDb);
        }
    }
}

// The drives of the two upper bands, which the table above cannot measure by its steps: the tone
// there steps by a good part of its height from sample to sample, and the down-sampling filters
// spread a jump over several samples, so a drive switched at once shows no step beyond the tone's.
// What a switch does show is how fast the output changes: with tones whose period is a whole
// number of samples, the output minus the output one period earlier cancels the tone and all its
// harmonics, leaving only what the move changes within one period. A drive moving at one unit
// per 50 ms changes the output by a few hundredths of the whole change within one period (0.5 ms
// at 2 kHz); a drive switched at once puts the whole change, or a third of it for a sweep over
// three analysis steps, into one period.
TEST (ControlMoves, UpperBandDrivesChangeTheOutputGradually)
{
    struct UpperBand { std::string suffix; double toneHz; };
    const UpperBand upperBands[] { { "HiMid", 2000.0 }, { "High", 8000.0 } }; // 96 and 24 samples at 192 kHz

    std::vector<Control> drives;

    for (const auto& band : upperBands)
    {
        for (const auto& control : controls())
        {
            if (control.id == "satDrive" + band.suffix)
            {
                drives.push_back (control);
                drives.back().sineHz = band.toneHz;
            }
        }
    }

    ASSERT_EQ (drives.size(), 2u);

    for (const auto& control : drives)
    {
        for (const int blockSize : { 8, 64, 512, 2048 })
        {
            for (const bool sweep : { false, true })
            {
                const MoveCase c { &control, blockSize, true, sweep };
                SCOPED_TRACE (describe (c));

                const auto run = runMove (c, 0.0);
                const auto residualDb = gainToDb (run.periodResidual / run.periodChange);
                std::printf ("  %-72s within one period %.5f of %.5f: %+.1f dB\n", describe (c).c_str(), run.periodResidual,
                             run.periodChange, residualDb);

                // The move changes the sound, and no period takes more than a quarter of the change.
                EXPECT_GT (run.periodChange, 1.0e-3f);
                EXPECT_LE (residualDb, -12.0);
            }
        }
    }
}
