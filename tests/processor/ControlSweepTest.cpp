// Automation without zipper steps: a control swept across its range while a sine plays must not
// add steps to the output that the sine's own motion does not make.
//
// Each row sweeps one control from one end of its range to the other in five blocks (a new
// value before each of them) on a 200 Hz sine at half scale through the default chain, and
// compares the largest sample-to-sample step from the first swept block to 100 ms after the last
// with the largest step of the steady output before and after the sweep.

#include "ChainTestSupport.h"

#include <vector>

using namespace chaintest;

namespace
{
    constexpr double fs = 48000.0;
    constexpr int blockSize = 512;
    constexpr int settleBlocks = 100;   // about a second: the ramps reach their targets
    constexpr int steadyBlocks = 20;
    constexpr int sweepBlocks = 5;
    constexpr int tailBlocks = 10;      // the sweep's own window runs this far past its last block
    constexpr int afterBlocks = settleBlocks + steadyBlocks;

    struct Sweep
    {
        juce::String id;
        float from, to;
        std::vector<std::pair<juce::String, float>> settings; // held throughout
    };

    struct SweepSteps
    {
        float duringSweep, steady;

        double aboveSteadyDb() const { return gainToDb (duringSweep / steady); }
    };

    float largestStepOfBoth (const juce::AudioBuffer<float>& output, int startBlock, int endBlock)
    {
        return juce::jmax (signal_measure::largestStep (output, 0, startBlock * blockSize, endBlock * blockSize),
                           signal_measure::largestStep (output, 1, startBlock * blockSize, endBlock * blockSize));
    }

    SweepSteps sweepSteps (const Sweep& sweep)
    {
        TolvaneAudioProcessor processor;

        for (const auto& [id, value] : sweep.settings)
            setParameter (processor, id, value);

        setParameter (processor, sweep.id, sweep.from);
        prepare (processor, fs, blockSize);

        const int sweepStart = settleBlocks + steadyBlocks;
        const int numBlocks = sweepStart + sweepBlocks + afterBlocks;

        const auto output = runSignal (processor, 2, numBlocks * blockSize, blockSize, sine (0.5, 200.0, fs),
                                       [&] (int block)
                                       {
                                           const auto k = block - sweepStart;

                                           if (k >= 0 && k < sweepBlocks)
                                               setParameter (processor, sweep.id,
                                                             sweep.from + (sweep.to - sweep.from) * (float) (k + 1) / (float) sweepBlocks);
                                       });

        const auto before = largestStepOfBoth (output, settleBlocks, sweepStart);
        const auto after = largestStepOfBoth (output, numBlocks - steadyBlocks, numBlocks);
        const auto during = largestStepOfBoth (output, sweepStart, sweepStart + sweepBlocks + tailBlocks);

        return { during, juce::jmax (before, after) };
    }

    // Every value of both equalisers (a frequency or Q swept with its gain at +12 dB, so that it
    // shapes the sound) and the output ceiling, each way across its range.
    std::vector<Sweep> equaliserAndCeilingSweeps()
    {
        std::vector<Sweep> sweeps;

        const auto addBothWays = [&] (const Sweep& sweep)
        {
            sweeps.push_back (sweep);
            sweeps.push_back ({ sweep.id, sweep.to, sweep.from, sweep.settings });
        };

        for (const juce::String prefix : { "preEq", "postEq" })
        {
            addBothWays ({ prefix + "LowShelfFreq", 20.0f, 500.0f, { { prefix + "LowShelfGain", 12.0f } } });
            addBothWays ({ prefix + "LowShelfGain", -12.0f, 12.0f, {} });
            addBothWays ({ prefix + "BellFreq", 200.0f, 8000.0f, { { prefix + "BellGain", 12.0f } } });
            addBothWays ({ prefix + "BellGain", -12.0f, 12.0f, {} });
            addBothWays ({ prefix + "BellQ", 0.1f, 10.0f, { { prefix + "BellGain", 12.0f } } });
            addBothWays ({ prefix + "HighShelfFreq", 2000.0f, 20000.0f, { { prefix + "HighShelfGain", 12.0f } } });
            addBothWays ({ prefix + "HighShelfGain", -12.0f, 12.0f, {} });
        }

        addBothWays ({ "outputCeiling", -12.0f, -0.1f, {} });
        return sweeps;
    }
}

TEST (ControlSweep, EqualiserValuesAndTheCeilingMoveWithoutZipperSteps)
{
    for (const auto& sweep : equaliserAndCeilingSweeps())
    {
        SCOPED_TRACE (testing::Message() << sweep.id << " " << sweep.from << " -> " << sweep.to);

        const auto steps = sweepSteps (sweep);

        // The sine's own largest step is about 0.013 at the input; saturated, its steady output
        // steps further.
        EXPECT_GT (steps.steady, 0.003f);
        EXPECT_LT (steps.aboveSteadyDb(), 3.0);
    }
}
