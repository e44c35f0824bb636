// Switching a setting while sound plays must be heard as a transition, not as a click or a gap.
// Each row settles one setting for a second, switches to another at the start of a block (on a
// tone, at one of its peaks, where a jump shows most), and plays the new setting for a second. Two
// things are measured: the largest sample-to-sample step from the switch until the new setting has
// settled, against the largest step of the settled output before and after; and the lowest level
// of the output over any few samples in that time, against the lowest such level of the settled
// output: a band that comes in from rest, or goes away at once, leaves the output near silent for
// a few samples, far below anything the settled output shows.
//
// A switch that changes the output by little against the tone (a band's upper edge far above the
// tone, behind the stages' harmonic shelf, which rounds a jump off) hides a hard switch among the
// tone's own steps. Such a row is also measured by what the switch alone adds: the output minus
// that of the same set-up never switched. That difference is silent before the switch and the
// steady difference between the two settings once they have settled; a hard switch makes it jump
// at once, a crossfade brings it in over the fade, so its largest step while switching is held
// against its own largest step once settled.

#include "ChainTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace chaintest;

namespace
{
    constexpr double fs = 48000.0;
    constexpr int blockSize = 512;
    constexpr int holdBlocks = 94;                  // about a second
    constexpr int switchAt = holdBlocks * blockSize;
    constexpr int total = 2 * switchAt;
    constexpr int afterSwitch = (int) (0.3 * fs);  // the switch and the ramps it starts settle within this
    constexpr int steadyWindow = 12000;
    constexpr int levelWindow = 8;                 // the span the output's level is taken over

    // A tone of the given frequency and level that peaks at the switch (a negative peak when
    // inverted), or (frequency 0) uniform noise whose peak is that level.
    struct Signal
    {
        double hz, dbfs;
        bool inverted = false;

        std::string name() const
        {
            return (hz > 0.0 ? std::to_string ((int) hz) + " Hz" : std::string ("noise")) + " at "
                   + std::to_string ((int) dbfs) + " dBFS" + (inverted ? ", inverted" : "");
        }
    };

    const Signal tone200 { 200.0, -12.0 }, tone200Inverted { 200.0, -12.0, true }, tone1k { 1000.0, -12.0 },
                 tone12k { 12000.0, -12.0 }, noise { 0.0, -12.0 };

    std::function<float (int, int)> generatorFor (Signal signal, const juce::AudioBuffer<float>& noiseSamples)
    {
        if (signal.hz <= 0.0)
            return [&noiseSamples] (int c, int index) { return noiseSamples.getSample (c, index); };

        const auto amplitude = (signal.inverted ? -1.0 : 1.0) * dbToGain (signal.dbfs);
        return [=] (int, int index) { return (float) (amplitude * std::cos (2.0 * pi * signal.hz * (index - switchAt) / fs)); };
    }

    using Change = std::function<void (TolvaneAudioProcessor&)>;

    struct SwitchRow
    {
        std::string name;
        Change setUp;    // before prepareToPlay
        Change doSwitch; // before the switch block
        Signal signal;
        bool againstUnswitched = false; // also measured by the difference from the set-up never switched
    };

    Change applying (const Settings& settings)
    {
        return [settings] (TolvaneAudioProcessor& processor) { applySettings (processor, settings); };
    }

    Change selectingProgram (int index)
    {
        return [index] (TolvaneAudioProcessor& processor) { processor.setCurrentProgram (index); };
    }

    struct SwitchRun
    {
        float steadyStep, switchStep;
        float steadyLevel, switchLevel; // the lowest level over levelWindow samples
        float settledChange;            // how much the settled output differs after the switch

        // The output minus that of the set-up never switched: its largest step once settled and
        // while switching (both 0 when the row is not measured so).
        float settledDifferenceStep = 0.0f, switchDifferenceStep = 0.0f;
    };

    // The lowest RMS over any levelWindow neighbouring samples of one channel within [start, end).
    float lowestLevel (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
    {
        const auto* samples = buffer.getReadPointer (channel);
        auto lowest = std::numeric_limits<float>::max();

        for (int n = start; n + levelWindow <= end; ++n)
        {
            double sum = 0.0;

            for (int k = 0; k < levelWindow; ++k)
                sum += (double) samples[n + k] * samples[n + k];

            lowest = juce::jmin (lowest, (float) std::sqrt (sum / levelWindow));
        }

        return lowest;
    }

    // The output of the row's set-up over the whole signal, switched at the switch block or not.
    juce::AudioBuffer<float> render (const SwitchRow& row, bool inLanes, bool switched, const juce::AudioBuffer<float>& noiseSamples)
    {
        TolvaneAudioProcessor processor;
        processor.runBandsInLanes = inLanes;

        row.setUp (processor);
        prepare (processor, fs, blockSize);

        return runSignal (processor, 2, total, blockSize, generatorFor (row.signal, noiseSamples), [&] (int blockIndex)
        {
            if (switched && blockIndex == holdBlocks)
                row.doSwitch (processor);
        });
    }

    SwitchRun runSwitch (const SwitchRow& row, bool inLanes)
    {
        const auto noiseSamples = signal_measure::makeNoise (2, total, (float) dbToGain (row.signal.dbfs), 91);
        const auto output = render (row, inLanes, true, noiseSamples);

        const auto before = switchAt - steadyWindow;
        const auto after = total - steadyWindow;
        const auto switchEnd = switchAt + afterSwitch;

        SwitchRun run {};
        run.steadyStep = juce::jmax (signal_measure::largestStep (output, 0, before, switchAt),
                                     signal_measure::largestStep (output, 0, after, total));
        run.switchStep = signal_measure::largestStep (output, 0, switchAt, switchEnd);
        run.steadyLevel = juce::jmin (lowestLevel (output, 0, before, switchAt), lowestLevel (output, 0, after, total));
        run.switchLevel = lowestLevel (output, 0, switchAt - levelWindow, switchEnd);

        // On a tone the settled outputs are compared sample by sample; noise differs anyway.
        for (int s = 0; s < steadyWindow; ++s)
            run.settledChange = juce::jmax (run.settledChange,
                                            std::abs (output.getSample (0, after + s) - output.getSample (0, before + s)));

        if (row.againstUnswitched)
        {
            auto difference = render (row, inLanes, false, noiseSamples);

            for (int s = 0; s < total; ++s)
                difference.setSample (0, s, output.getSample (0, s) - difference.getSample (0, s));

            run.settledDifferenceStep = signal_measure::largestStep (difference, 0, after, total);
            run.switchDifferenceStep = signal_measure::largestStep (difference, 0, switchAt, switchEnd);
        }

        return run;
    }

    // Checks one row in both band paths, printing what it measures.
    void checkRow (const SwitchRow& row, double stepLimitDb, double gapLimitDb)
    {
        for (const bool inLanes : { true, false })
        {
            SCOPED_TRACE (testing::Message() << row.name << ", " << row.signal.name() << (inLanes ? ", lanes" : ", band by band"));

            const auto run = runSwitch (row, inLanes);
            const auto stepDb = gainToDb (run.switchStep / run.steadyStep);
            const auto levelDb = gainToDb (juce::jmax (1.0e-9f, run.switchLevel) / run.steadyLevel);

            std::printf ("  %-44s %-18s %-12s step %+.1f dB, lowest level %+.1f dB", row.name.c_str(), row.signal.name().c_str(),
                         inLanes ? "lanes" : "band by band", stepDb, levelDb);

            // The switch changes the sound (so the row measures something) ...
            EXPECT_GT (run.settledChange, 1.0e-3f);

            // ... without a step beyond the limit, and without a gap.
            EXPECT_LE (stepDb, stepLimitDb);
            EXPECT_GE (levelDb, gapLimitDb);

            if (row.againstUnswitched)
            {
                // What the switch adds comes in without a step of its own either.
                const auto differenceStepDb = gainToDb (run.switchDifferenceStep / run.settledDifferenceStep);
                std::printf (", against the unswitched output %+.1f dB", differenceStepDb);

                EXPECT_GT (run.settledDifferenceStep, 0.0f);
                EXPECT_LE (differenceStepDb, stepLimitDb);
            }

            std::printf ("\n");
        }
    }

    // A crossfade between two band splits dips a tone near a split point for a moment, as far as
    // the splits' phases differ there (up to 180 degrees at the split itself: about -10 dB at
    // 200 Hz from one band to two); a gap is far deeper, the output near silence.
    constexpr double stepLimitDb = 3.0;
    constexpr double gapLimitDb = -15.0;

    // The Transistor curve mutes what is quiet, so behind it such a dip goes further.
    constexpr double programGapLimitDb = -20.0;

    // A satMode value in the middle of each curve's range, in curve order.
    constexpr float modeValues[] { 0.083f, 0.25f, 0.417f, 0.583f, 0.75f, 0.917f };
    const char* const modeNames[] { "Tube", "Tape", "Transistor", "Germanium", "Diode", "Wavefold" };

    // Checks every row of a table in both band paths.
    void checkRows (const std::vector<SwitchRow>& rows, double gapLimit = gapLimitDb)
    {
        for (const auto& row : rows)
            checkRow (row, stepLimitDb, gapLimit);
    }
}

// Every curve of the 4x path into every other, stages on, switched at a negative peak of the
// tone, where the curves differ most (Transistor and Germanium are left out as a pair: at this
// level they differ too little for a switch between them to show). Wavefold moves the band to the
// 16x path, whose crossfade the control-move table covers.
TEST (SwitchTransitions, AModeChangeCrossfades)
{
    std::vector<SwitchRow> rows;

    for (int from = 0; from < 5; ++from)
    {
        for (int to = 0; to < 5; ++to)
        {
            const auto transistorAndGermanium = (from == 2 && to == 3) || (from == 3 && to == 2);

            if (from == to || transistorAndGermanium)
                continue;

            rows.push_back ({ std::string ("mode ") + modeNames[from] + " -> " + modeNames[to],
                              applying ({ { "lift", 1.0f }, { "satModeLow", modeValues[from] } }),
                              applying ({ { "satModeLow", modeValues[to] } }), tone200Inverted });
        }
    }

    checkRows (rows);
}

// Every band count into every other, with the stages off (the split alone) and at full lift. The
// 200 Hz tone shows the steps of the bands' edges; a 12 kHz tone, carried by a band that goes out
// of use, the gap a band leaves when it stops at once; noise the same gap where the top bands go.
// (Four bands to three moves the split only above 6 kHz, so the 200 Hz tone cannot show it; three
// bands to four, which gives the Hi-Mid band an upper edge at 6 kHz, is also played on the 12 kHz
// tone with the stages off, where an edge switched at once leaves a gap until the High band is in.)
// From three or four bands to two, the Lo-Mid band loses its upper edge at 1500 Hz; on the 200 Hz
// tone with the stages on, an edge switched at once changes the output by less than the tone's
// own steps, so those rows are measured against the unswitched output as well.
TEST (SwitchTransitions, ABandCountChangeCrossfadesTheSplits)
{
    std::vector<SwitchRow> rows;

    for (const auto lift : { 0.0f, 1.0f })
    {
        for (int from = 1; from <= 4; ++from)
        {
            for (int to = 1; to <= 4; ++to)
            {
                if (from == to)
                    continue;

                const auto name = std::to_string (from) + " -> " + std::to_string (to) + " bands, lift " + std::to_string ((int) lift);
                const auto before = applying ({ { "lift", lift }, { "bandCount", (float) (from - 1) } });
                const auto after = applying ({ { "bandCount", (float) (to - 1) } });

                if (! (from == 4 && to == 3))
                    rows.push_back ({ name, before, after, tone200, lift > 0.0f && from > 2 && to == 2 });

                if (to < from || (from == 3 && to == 4 && lift == 0.0f))
                    rows.push_back ({ name, before, after, tone12k });

                if (to < from && to <= 2 && lift == 0.0f)
                    rows.push_back ({ name, before, after, noise });
            }
        }
    }

    checkRows (rows);
}

// Every factory preset into every other as a host program change, which moves many controls at
// once (curves, drive, the band count, gains, the equalisers, lift, mix and the ceiling), at a
// negative peak of the tone; from Multi-Band Character (three bands) also on a 1 kHz tone, which
// its upper bands carry. Left out are the pairs whose differences make no step on this tone: from
// Warm Analog Glue to Clean Harmonic Lift and Smooth Mastering Chain, Transistor Edge to
// Aggressive Crunch, Clean Harmonic Lift to Warm Analog Glue and Smooth Mastering Chain,
// Aggressive Crunch to Transistor Edge, and Smooth Mastering Chain to Warm Analog Glue and Clean
// Harmonic Lift.
TEST (SwitchTransitions, AProgramChangeMovesEverythingWithoutSteps)
{
    const std::vector<std::pair<int, int>> noStep { { 0, 3 }, { 0, 6 }, { 2, 5 }, { 3, 0 }, { 3, 6 }, { 5, 2 }, { 6, 0 }, { 6, 3 } };
    std::vector<SwitchRow> rows;

    for (int from = 0; from < 7; ++from)
    {
        for (int to = 0; to < 7; ++to)
        {
            if (from == to || std::find (noStep.begin(), noStep.end(), std::make_pair (from, to)) != noStep.end())
                continue;

            const auto name = "program " + std::to_string (from) + " -> " + std::to_string (to);
            rows.push_back ({ name, selectingProgram (from), selectingProgram (to), tone200Inverted });

            if (from == 4)
                rows.push_back ({ name, selectingProgram (from), selectingProgram (to), tone1k });
        }
    }

    checkRows (rows, programGapLimitDb);
}
