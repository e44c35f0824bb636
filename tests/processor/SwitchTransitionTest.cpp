// Switching a setting while sound plays must be heard as a transition, not as a click or a gap.
// Each row settles one setting for a second, switches to another at the start of a block (on a
// tone, at one of its peaks, where a jump shows most), and plays the new setting for a second. Two
// things are measured: the largest sample-to-sample step from the switch until the new setting has
// settled, against the largest step of the settled output before and after; and the lowest level
// of the output over any few samples in that time, against the lowest such level of the settled
// output: a band that comes in from rest, or goes away at once, leaves the output near silent for
// a few samples, far below anything the settled output shows.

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
    constexpr int switchAt = holdBlocks * blockSize;
    constexpr int total = 2 * switchAt;
    constexpr int afterSwitch = (int) (0.3 * fs);  // the switch and the ramps it starts settle within this
    constexpr int steadyWindow = 12000;
    constexpr int levelWindow = 8;                 // the span the output's level is taken over

    enum class Signal { tone200, tone1k, noise };

    const char* nameOf (Signal signal)
    {
        switch (signal)
        {
            case Signal::tone200: return "200 Hz at -12 dBFS";
            case Signal::tone1k:  return "1 kHz at -18 dBFS";
            case Signal::noise:   return "noise at -12 dBFS";
        }

        return "";
    }

    // The tone peaks at the switch; the noise is uniform with the tone's peak.
    std::function<float (int, int)> generatorFor (Signal signal, const juce::AudioBuffer<float>& noise)
    {
        if (signal == Signal::noise)
            return [&noise] (int c, int index) { return noise.getSample (c, index); };

        const auto amplitude = signal == Signal::tone200 ? dbToGain (-12.0) : dbToGain (-18.0);
        const auto frequency = signal == Signal::tone200 ? 200.0 : 1000.0;

        return [=] (int, int index)
        {
            return (float) (amplitude * std::cos (2.0 * pi * frequency * (index - switchAt) / fs));
        };
    }

    struct SwitchRow
    {
        std::string name;
        Settings before, after;
        Signal signal;
    };

    struct SwitchRun
    {
        float steadyStep, switchStep;
        float steadyLevel, switchLevel; // the lowest level over levelWindow samples
        float settledChange;            // how much the settled output differs after the switch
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

    SwitchRun runSwitch (const SwitchRow& row, bool inLanes, const std::function<void (TolvaneAudioProcessor&)>& doSwitch)
    {
        TolvaneAudioProcessor processor;
        processor.runBandsInLanes = inLanes;

        applySettings (processor, row.before);
        prepare (processor, fs, blockSize);

        const auto noise = signal_measure::makeNoise (2, total, (float) dbToGain (-12.0), 91);
        const auto output = runSignal (processor, 2, total, blockSize, generatorFor (row.signal, noise), [&] (int blockIndex)
        {
            if (blockIndex == holdBlocks)
                doSwitch (processor);
        });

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

        return run;
    }

    // Checks one row in both band paths, printing what it measures.
    void checkRow (const SwitchRow& row, const std::function<void (TolvaneAudioProcessor&)>& doSwitch, double stepLimitDb,
                   double gapLimitDb)
    {
        for (const bool inLanes : { true, false })
        {
            SCOPED_TRACE (testing::Message() << row.name << ", " << nameOf (row.signal) << (inLanes ? ", lanes" : ", band by band"));

            const auto run = runSwitch (row, inLanes, doSwitch);
            const auto stepDb = gainToDb (run.switchStep / run.steadyStep);
            const auto levelDb = gainToDb (juce::jmax (1.0e-9f, run.switchLevel) / run.steadyLevel);

            std::printf ("  %-44s %-18s %-12s step %+.1f dB, lowest level %+.1f dB\n", row.name.c_str(), nameOf (row.signal),
                         inLanes ? "lanes" : "band by band", stepDb, levelDb);

            // The switch changes the sound (so the row measures something) ...
            EXPECT_GT (run.settledChange, 1.0e-3f);

            // ... without a step beyond the limit, and without a gap.
            EXPECT_LE (stepDb, stepLimitDb);
            EXPECT_GE (levelDb, gapLimitDb);
        }
    }

    std::function<void (TolvaneAudioProcessor&)> applying (const Settings& settings)
    {
        return [settings] (TolvaneAudioProcessor& processor) { applySettings (processor, settings); };
    }

    constexpr double stepLimitDb = 3.0;

    // A satMode value in the middle of each curve's range, in curve order.
    constexpr float modeValues[] { 0.083f, 0.25f, 0.417f, 0.583f, 0.75f, 0.917f };
    const char* const modeNames[] { "Tube", "Tape", "Transistor", "Germanium", "Diode", "Wavefold" };
}

// Every curve into every other, on the band's own path or across to the other one, stages on.
TEST (SwitchTransitions, AModeChangeCrossfades)
{
    const Settings driven { { "lift", 1.0f } };

    for (int from = 0; from < 6; ++from)
    {
        for (int to = 0; to < 6; ++to)
        {
            if (from == to)
                continue;

            auto before = driven;
            before.push_back ({ "satModeLow", modeValues[from] });

            const SwitchRow row { std::string ("mode ") + modeNames[from] + " -> " + modeNames[to], before,
                                  { { "satModeLow", modeValues[to] } }, Signal::tone200 };

            checkRow (row, applying (row.after), stepLimitDb, -20.0);
        }
    }
}

// Every band count into every other, with the stages off (the split alone, where a tone shows any
// step) and at full lift, on the tone of a host's report and on noise.
TEST (SwitchTransitions, ABandCountChangeCrossfadesTheSplits)
{
    for (const auto lift : { 0.0f, 1.0f })
    {
        for (int from = 1; from <= 4; ++from)
        {
            for (int to = 1; to <= 4; ++to)
            {
                if (from == to)
                    continue;

                for (const auto signal : { Signal::tone1k, Signal::noise })
                {
                    const SwitchRow row { std::to_string (from) + " -> " + std::to_string (to) + " bands, lift "
                                              + std::to_string ((int) lift),
                                          { { "lift", lift }, { "bandCount", (float) (from - 1) } },
                                          { { "bandCount", (float) (to - 1) } }, signal };

                    checkRow (row, applying (row.after), stepLimitDb, -20.0);
                }
            }
        }
    }
}
