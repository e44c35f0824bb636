// Moving an equaliser value while a tone plays must not put steps into the output that the tone
// and the setting do not make themselves. Each case holds a setting until the chain has settled,
// moves one of the fourteen equaliser values across its whole range, either in one host event or
// in a sweep with a new value in each of five blocks, holds the new value, and compares the largest
// sample-to-sample step while the value moves (and the equaliser glides after it) with the largest
// step of the settled output before and after. Every value runs at host blocks of 8, 64, 512 and
// 2048 samples, with the band stages off (lift 0, where a pure tone shows any step) and on
// (lift 1), through the lanes and band by band.
//
// A value's tone, level and phase are chosen where the filter redesigns are heard: the move
// starts on a peak of the tone, and the tone is low enough that its own steps are small.

#include "ChainTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace chaintest;

namespace
{
    constexpr double fs = 48000.0;
    constexpr int settleSamples = 19200;  // 0.4 s: the chain settles on the held setting
    constexpr int sweepBlocks = 5;        // a sweep sets a new value in each of five blocks
    constexpr int glideSamples = 4800;    // 0.1 s after the last event: the glide and what follows it
    constexpr int steadyWindow = 4800;    // the settled output before and after, 0.1 s each

    struct ValueRow
    {
        std::string value;  // the part after "preEq" or "postEq"
        float from, to;
        Settings held;      // without the prefix
        double toneHz, amplitude;
        int largestSweepBlock = 2048; // sweeps only at host blocks up to this size (see below)
    };

    // A frequency or Q moves with its gain at +12 dB, so that it shapes the sound. The tones are
    // where a redesign of that filter is heard: 200 Hz under the high shelf and the bell's Q; 40 Hz
    // under the bell's frequency and gain, whose redesigns hardly touch 200 Hz; 20 Hz under the low
    // shelf, whose redesigns show as steps only on a tone that slow. At -26 dBFS the stages, when
    // on, add few harmonics of their own, whose steps would hide a jump. A low-shelf sweep over
    // blocks of 64 samples or more moves the shelf in fifths far apart, each too small to show as a
    // step on that tone even without any glide, so those sweeps run at blocks of 8 only.
    const std::vector<ValueRow> valueRows {
        { "LowShelfFreq",  20.0f,   500.0f,   { { "LowShelfGain", 12.0f } },  20.0,  0.05, 8 },
        { "LowShelfGain",  -12.0f,  12.0f,    {},                             20.0,  0.05, 8 },
        { "BellFreq",      200.0f,  8000.0f,  { { "BellGain", 12.0f } },      40.0,  0.05 },
        { "BellGain",      -12.0f,  12.0f,    {},                             40.0,  0.05 },
        { "BellQ",         0.1f,    10.0f,    { { "BellGain", 12.0f } },      200.0, 0.05 },
        { "HighShelfFreq", 2000.0f, 20000.0f, { { "HighShelfGain", 12.0f } }, 200.0, 0.05 },
        { "HighShelfGain", -12.0f,  12.0f,    {},                             200.0, 0.05 },
    };

    struct MoveCase
    {
        std::string prefix;   // "preEq" or "postEq"
        ValueRow row;
        int blockSize;
        float lift;
        bool sweep;           // a new value in every block, or one event
        bool downwards;       // from "to" back to "from"
    };

    struct MoveRun
    {
        float steadyStep, moveStep;
        double settledChangeDb; // how much the move changes the tone's level or phase
    };

    MoveRun runMove (const MoveCase& c, bool inLanes)
    {
        const auto from = c.downwards ? c.row.to : c.row.from;
        const auto to = c.downwards ? c.row.from : c.row.to;
        const auto id = c.prefix + c.row.value;

        const auto blocksOf = [&c] (int samples) { return (samples + c.blockSize - 1) / c.blockSize; };
        const auto moveBlock = blocksOf (settleSamples);
        const auto moveBlocks = c.sweep ? sweepBlocks : 1;
        const auto endBlock = moveBlock + moveBlocks + blocksOf (glideSamples + steadyWindow);

        const auto moveStart = moveBlock * c.blockSize;
        const auto moveEnd = (moveBlock + moveBlocks - 1) * c.blockSize + glideSamples;
        const auto total = endBlock * c.blockSize;

        TolvaneAudioProcessor processor;
        processor.runBandsInLanes = inLanes;

        setParameter (processor, "lift", c.lift);

        for (const auto& [heldId, value] : c.row.held)
            setParameter (processor, c.prefix + heldId, value);

        setParameter (processor, id, from);
        prepare (processor, fs, c.blockSize);

        // The tone peaks at the first sample of the move.
        const auto w = 2.0 * pi * c.row.toneHz / fs;
        const auto tone = [&] (int, int n) { return (float) (c.row.amplitude * std::cos (w * (n - moveStart))); };

        const auto output = runSignal (processor, 2, total, c.blockSize, tone, [&] (int blockIndex)
        {
            const auto k = blockIndex - moveBlock;

            if (k >= 0 && k < moveBlocks)
                setParameter (processor, id, from + (to - from) * (float) (k + 1) / (float) moveBlocks);
        });

        const auto steadyStep = juce::jmax (signal_measure::largestStep (output, 0, moveStart - steadyWindow, moveStart),
                                            signal_measure::largestStep (output, 0, total - steadyWindow, total));
        const auto moveStep = signal_measure::largestStep (output, 0, moveStart, moveEnd);

        // The tone as it comes out before and after, over whole periods.
        const auto period = fs / c.row.toneHz;
        const auto window = (int) (std::floor (steadyWindow / period) * period);
        const auto before = signal_measure::sineComponent (output, 0, moveStart - window, window, c.row.toneHz, fs);
        const auto after = signal_measure::sineComponent (output, 0, total - window, window, c.row.toneHz, fs);

        return { steadyStep, moveStep, gainToDb (std::abs (after - before) / std::abs (before)) };
    }

    std::string describe (const MoveCase& c)
    {
        return c.prefix + c.row.value + (c.downwards ? " down" : " up") + (c.sweep ? ", sweep" : ", one event")
             + ", blocks of " + std::to_string (c.blockSize) + ", lift " + (c.lift > 0.0f ? "1" : "0");
    }

    class EqualiserMoveSteps : public testing::TestWithParam<std::tuple<std::string, int>>
    {
    };
}

TEST_P (EqualiserMoveSteps, StepsWhileAnEqualiserValueMovesStayWithin3DbOfTheSteadyOutputs)
{
    const auto& [prefix, rowIndex] = GetParam();
    const auto& row = valueRows[(size_t) rowIndex];

    for (const auto blockSize : { 8, 64, 512, 2048 })
    {
        for (const auto lift : { 0.0f, 1.0f })
        {
            for (const auto sweep : { false, true })
            {
                if (sweep && blockSize > row.largestSweepBlock)
                    continue;

                for (const auto downwards : { false, true })
                {
                    const MoveCase c { prefix, row, blockSize, lift, sweep, downwards };

                    for (const auto inLanes : { true, false })
                    {
                        SCOPED_TRACE (describe (c) + (inLanes ? ", lanes" : ", band by band"));
                        const auto run = runMove (c, inLanes);
                        const auto excessDb = gainToDb (run.moveStep / run.steadyStep);

                        std::printf ("  %-62s %-12s step %.5f, steady %.5f: %+5.1f dB (change %+.1f dB)\n",
                                     describe (c).c_str(), inLanes ? "lanes" : "band by band", run.moveStep,
                                     run.steadyStep, excessDb, run.settledChangeDb);

                        // The move changes the tone (so the case measures something) ...
                        EXPECT_GT (run.settledChangeDb, -40.0);

                        // ... without steps beyond +3 dB.
                        EXPECT_LE (excessDb, 3.0);
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (EveryValue, EqualiserMoveSteps,
                          testing::Combine (testing::Values (std::string ("preEq"), std::string ("postEq")),
                                            testing::Range (0, (int) 7)),
                          [] (const testing::TestParamInfo<std::tuple<std::string, int>>& param)
                          {
                              return std::get<0> (param.param) + valueRows[(size_t) std::get<1> (param.param)].value;
                          });
