// Moving a control while a sine plays must not put steps into the output that the sine and the
// setting do not make themselves. Each row holds a setting for a second, moves one control from
// one value to another across five blocks (switches flip once on the way), holds the new value
// for a second, and compares the largest sample-to-sample step while and just after the control
// moves with the largest step of the settled output before and after the move. The table covers
// lift's gate, the oversampling switch, the band gains, harmonic reduction, every equaliser value
// and the output ceiling.

#include "ChainTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace chaintest;

namespace
{
    constexpr double fs = 48000.0;
    constexpr int blockSize = 512;
    constexpr int holdBlocks = 94;                  // about a second
    constexpr int moveBlocks = 5;
    constexpr int moveStart = holdBlocks * blockSize;
    constexpr int afterMove = (int) (0.3 * fs);     // the ramps the move starts settle within this
    constexpr int total = (2 * holdBlocks + moveBlocks) * blockSize;
    constexpr int steadyWindow = 12000;             // a whole number of periods of every sine below

    struct MoveRow
    {
        std::string name;
        Settings held;
        std::string id;
        float from, to;
        double sineHz;
        double limitDb; // the largest step while moving may exceed the steady output's by this much
    };

    const Settings fourBands { { "bandCount", 3.0f } };
    const Settings fourBandsDriven { { "bandCount", 3.0f }, { "lift", 1.0f }, { "character", 1.0f } };
    const Settings oneBandDriven { { "lift", 1.0f }, { "character", 1.0f } };

    std::vector<MoveRow> moveRows()
    {
        std::vector<MoveRow> rows {
            { "lift 0 -> 1", {}, "lift", 0.0f, 1.0f, 200.0, 3.0 },
            { "lift 1 -> 0", {}, "lift", 1.0f, 0.0f, 200.0, 3.0 },
            { "lift 0 -> 0.005", {}, "lift", 0.0f, 0.005f, 200.0, 3.0 },
            { "lift 0 -> 1, four bands, exciter", everythingUp, "lift", 0.0f, 1.0f, 200.0, 3.0 },
            { "lift 1 -> 0, four bands, exciter", everythingUp, "lift", 1.0f, 0.0f, 200.0, 3.0 },
            { "oversample4x off -> on", fourBandsDriven, "oversample4x", 0.0f, 1.0f, 200.0, 6.0 },
            { "oversample4x on -> off", fourBandsDriven, "oversample4x", 1.0f, 0.0f, 200.0, 6.0 },
            { "bandGainLow -6 -> +6 dB", fourBands, "bandGainLow", -6.0f, 6.0f, 200.0, 3.0 },
            { "bandGainLoMid -6 -> +6 dB", fourBands, "bandGainLoMid", -6.0f, 6.0f, 750.0, 3.0 },
            { "bandGainHiMid -6 -> +6 dB", fourBands, "bandGainHiMid", -6.0f, 6.0f, 3000.0, 3.0 },
            { "bandGainHigh -6 -> +6 dB", fourBands, "bandGainHigh", -6.0f, 6.0f, 12000.0, 3.0 },
            { "satHarmRedLow 0 -> 1", oneBandDriven, "satHarmRedLow", 0.0f, 1.0f, 200.0, 3.0 },
            { "satHarmRedLow 1 -> 0", oneBandDriven, "satHarmRedLow", 1.0f, 0.0f, 200.0, 3.0 },
        };

        // Every value of both equalisers and the output ceiling, each way across its range through
        // the default chain. A frequency or Q is swept with its gain at +12 dB, so that it shapes
        // the sound.
        const auto addBothWays = [&rows] (const std::string& id, float from, float to, const Settings& held)
        {
            rows.push_back ({ id + " up", held, id, from, to, 200.0, 3.0 });
            rows.push_back ({ id + " down", held, id, to, from, 200.0, 3.0 });
        };

        for (const std::string prefix : { "preEq", "postEq" })
        {
            addBothWays (prefix + "LowShelfFreq", 20.0f, 500.0f, { { prefix + "LowShelfGain", 12.0f } });
            addBothWays (prefix + "LowShelfGain", -12.0f, 12.0f, {});
            addBothWays (prefix + "BellFreq", 200.0f, 8000.0f, { { prefix + "BellGain", 12.0f } });
            addBothWays (prefix + "BellGain", -12.0f, 12.0f, {});
            addBothWays (prefix + "BellQ", 0.1f, 10.0f, { { prefix + "BellGain", 12.0f } });
            addBothWays (prefix + "HighShelfFreq", 2000.0f, 20000.0f, { { prefix + "HighShelfGain", 12.0f } });
            addBothWays (prefix + "HighShelfGain", -12.0f, 12.0f, {});
        }

        addBothWays ("outputCeiling", -12.0f, -0.1f, {});
        return rows;
    }

    struct MoveRun
    {
        float steadyStep, moveStep;
        float settledChange; // how much the settled output differs after the move
    };

    MoveRun runMove (const MoveRow& row, bool inLanes)
    {
        TolvaneAudioProcessor processor;
        processor.runBandsInLanes = inLanes;

        applySettings (processor, row.held);
        setParameter (processor, row.id, row.from);
        prepare (processor, fs, blockSize);

        const auto output = runSignal (processor, 2, total, blockSize, sine (0.5, row.sineHz, fs), [&] (int blockIndex)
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

        float change = 0.0f;

        for (int s = 0; s < steadyWindow; ++s)
            change = juce::jmax (change, std::abs (output.getSample (0, after + s) - output.getSample (0, before + s)));

        return { steadyStep, moveStep, change };
    }
}

TEST (ControlMoves, StepsWhileAControlMovesStayNearTheSteadyOutputsSteps)
{
    for (const auto& row : moveRows())
    {
        for (const bool inLanes : { true, false })
        {
            SCOPED_TRACE (testing::Message() << row.name << (inLanes ? ", lanes" : ", band by band"));

            const auto run = runMove (row, inLanes);
            const auto excessDb = gainToDb (run.moveStep / run.steadyStep);

            std::printf ("  %-36s %-12s largest step %.4f, steady %.4f: %+.1f dB\n", row.name.c_str(),
                         inLanes ? "lanes" : "band by band", run.moveStep, run.steadyStep, excessDb);

            // The move changes the sound (so the row measures something) ...
            EXPECT_GT (run.settledChange, 1.0e-3f);

            // ... without steps beyond the limit.
            EXPECT_LE (excessDb, row.limitDb);
        }
    }
}
