// The harmonic shelf and the tilt's two shelves must move without steps of their own. Each case
// holds lift and character at 1 with a low tone at -12 dBFS, moves a band's harmonic reduction or
// the tilt amount across its range in one host event (up or down), holds the new value until the
// move has settled, and compares the largest sample-to-sample step while the shelves move with the
// largest step of the settled output before and after the move. The table covers one to four
// bands, both oversampling paths, tones of 40 and 100 Hz and host blocks from 1 to 4096 samples.
//
// A shelf whose coefficients jump to each new design puts a step into the output at every design
// point (its states were made by the old design); a shelf whose coefficients move a little every
// sample between design points bends the output instead. The harmonic shelf's jumps (0.7 dB at its
// corner every 32 samples of a glide) stand out from a low tone's own steps by up to 11 dB; the
// tilt's (about 0.013 dB every 32 samples) do not, so for the tilt this table only guards against
// anything larger, and the tilt stage's own tests look for its ticks where they show.

#include "ChainTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace chaintest;

namespace
{
    constexpr double fs = 48000.0;
    constexpr double toneAmplitude = 0.25118864; // -12 dBFS

    struct ShelfControl
    {
        std::string name;
        std::string id;
        float from, to;
        int holdSamples;   // what the held settings start (the ramps from rest) settles within this
        int moveSamples;   // the longest the move takes, from its first analysis step on
    };

    // The tilt target runs to 9 dB with character 1 and a tone's crest, at 1 dB per 50 ms.
    const ShelfControl controls[] {
        { "harmonic reduction Low up", "satHarmRedLow", 0.0f, 1.0f, 12288, 2048 },
        { "harmonic reduction Low down", "satHarmRedLow", 1.0f, 0.0f, 12288, 2048 },
        { "tilt up", "tiltAmount", 0.0f, 1.0f, 12288, 24576 },
        { "tilt down", "tiltAmount", 1.0f, 0.0f, 28672, 24576 },
    };

    struct MoveCase
    {
        const ShelfControl* control;
        double toneHz;
        int numBands;
        bool highPath; // oversample4x on
        int blockSize;
    };

    std::string describe (const MoveCase& c)
    {
        return c.control->name + ", " + std::to_string ((int) c.toneHz) + " Hz, " + std::to_string (c.numBands)
               + (c.numBands == 1 ? " band" : " bands") + (c.highPath ? ", 16x" : ", 4x") + ", blocks of "
               + std::to_string (c.blockSize);
    }

    struct MoveRun
    {
        float steadyStep, moveStep;
        float settledChange; // how much the settled output differs after the move
    };

    MoveRun runMove (const MoveCase& c, double phase)
    {
        const auto& control = *c.control;
        constexpr int steadyWindow = 4800;

        // The event comes at a multiple of 4096 samples, so that it starts a block at every size.
        const auto moveStart = (control.holdSamples / 4096 + 1) * 4096;
        const auto after = moveStart + control.moveSamples + 4096;
        const auto total = after + steadyWindow;

        TolvaneAudioProcessor processor;
        applySettings (processor, { { "lift", 1.0f }, { "character", 1.0f }, { "bandCount", (float) (c.numBands - 1) },
                                    { "oversample4x", c.highPath ? 1.0f : 0.0f } });
        setParameter (processor, control.id, control.from);
        prepare (processor, fs, c.blockSize);

        const auto w = 2.0 * pi * c.toneHz / fs;
        const auto tone = [&] (int, int n) { return (float) (toneAmplitude * std::cos (w * (n - moveStart) + phase)); };

        const auto eventBlock = moveStart / c.blockSize;
        const auto output = runSignal (processor, 2, total, c.blockSize, tone, [&] (int blockIndex)
        {
            if (blockIndex == eventBlock)
                setParameter (processor, control.id, control.to);
        });

        const auto steps = signal_measure::moveSteps (output, moveStart, after, steadyWindow, c.toneHz, fs);
        return { steps.steadyStep, steps.moveStep, steps.settledChange };
    }
}

TEST (ShelfMoves, StepsWhileTheHarmonicShelfOrTheTiltMovesStayWithinThreeDecibelsOfTheSteadyOutputsSteps)
{
    for (const auto& control : controls)
    {
        for (const auto toneHz : { 40.0, 100.0 })
        {
            for (int numBands = 1; numBands <= 4; ++numBands)
            {
                for (const auto highPath : { false, true })
                {
                    for (const auto blockSize : { 1, 7, 64, 512, 4096 })
                    {
                        const MoveCase c { &control, toneHz, numBands, highPath, blockSize };
                        SCOPED_TRACE (describe (c));

                        // The design points fall anywhere on the tone, so it starts at two phases
                        // a quarter of a turn apart.
                        MoveRun worst { 1.0f, 0.0f, 0.0f };

                        for (const auto phase : { 0.0, pi / 2.0 })
                        {
                            const auto run = runMove (c, phase);

                            if (run.moveStep / run.steadyStep > worst.moveStep / worst.steadyStep)
                                worst = run;

                            // The move changes the sound (so the case measures something) ...
                            EXPECT_GT (run.settledChange, 1.0e-3f);
                        }

                        const auto excessDb = gainToDb (worst.moveStep / worst.steadyStep);
                        std::printf ("  %-64s step %.5f, steady %.5f: %+.1f dB\n", describe (c).c_str(), worst.moveStep,
                                     worst.steadyStep, excessDb);

                        // ... without steps beyond 3 dB over the steady output's.
                        EXPECT_LE (excessDb, 3.0);
                    }
                }
            }
        }
    }
}
