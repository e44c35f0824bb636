// processBlock at 48 kHz with 512-sample stereo blocks of noise, for a few parameter sets.
// Each case runs the production path (the bands in lanes) and the scalar band path on the same
// blocks, one block each in turn, and times each from the CPU time of the benchmark thread:
//   realtime_factor      seconds of audio processed per second of CPU time (production path)
//   core_percent         the share of one core that real-time playback takes (100 / factor)
//   scalar_core_percent  the same for the scalar band path
//   speedup              scalar time / production time
// The time per iteration covers both paths.

#include "ProcessorSettings.h"
#include "SignalMeasure.h"
#include "TolvaneAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numNoiseBlocks = 64;
    constexpr double blockSeconds = blockSize / sampleRate;

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    // One processor of a pair: the production path (the bands in lanes) or the scalar reference.
    struct Side
    {
        explicit Side (bool inLanes) { processor.runBandsInLanes = inLanes; }

        TolvaneAudioProcessor processor;
        juce::AudioBuffer<float> block { 2, blockSize };
        double cpuSeconds = 0.0;
    };

    enum class Input { noise, silenceAfterNoise };

    // Both paths on the same input in the same run, one block each in turn, each timed on its
    // own: core_percent is the production path's, scalar_core_percent the scalar band path's,
    // and speedup their ratio.
    // beforeBlock, when given, runs before every block of each processor, untimed (parameter
    // changes, as a host's automation makes them between blocks).
    void runProcessBlock (benchmark::State& state, const std::function<void (TolvaneAudioProcessor&)>& setUp,
                          Input input = Input::noise,
                          const std::function<void (TolvaneAudioProcessor&, int)>& beforeBlock = {})
    {
        Side lanes (true), scalar (false);

        for (auto* side : { &lanes, &scalar })
        {
            setUp (side->processor);
            processor_settings::prepare (side->processor, sampleRate, blockSize);
        }

        const auto noise = signal_measure::makeNoise (2, numNoiseBlocks * blockSize, 0.5f, 1234);
        juce::MidiBuffer midi;
        int next = 0;
        int blockCount = 0;
        bool silent = false;

        const auto processNext = [&] (Side& side, bool timed)
        {
            if (beforeBlock)
                beforeBlock (side.processor, blockCount);

            for (int c = 0; c < 2; ++c)
            {
                if (silent)
                    side.block.clear (c, 0, blockSize);
                else
                    side.block.copyFrom (c, 0, noise, c, next * blockSize, blockSize);
            }

            const auto start = timed ? threadCpuSeconds() : 0.0;
            side.processor.processBlock (side.block, midi);

            if (timed)
                side.cpuSeconds += threadCpuSeconds() - start;
        };

        const auto processBoth = [&] (bool timed)
        {
            processNext (lanes, timed);
            processNext (scalar, timed);
            next = (next + 1) % numNoiseBlocks;
            ++blockCount;
        };

        // Two seconds of audio first, so the ramps have moved to their targets; for the silence
        // case then twenty seconds of silence, in which every state settles to exactly zero.
        for (int k = 0; k < 200; ++k)
            processBoth (false);

        if (input == Input::silenceAfterNoise)
        {
            silent = true;

            for (int k = 0; k < 1900; ++k)
                processBoth (false);
        }

        for (auto _ : state)
        {
            processBoth (true);
            benchmark::DoNotOptimize (lanes.block.getReadPointer (0));
            benchmark::DoNotOptimize (scalar.block.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        const auto audioSeconds = (double) state.iterations() * blockSeconds;

        if (lanes.cpuSeconds > 0.0 && scalar.cpuSeconds > 0.0)
        {
            state.counters["realtime_factor"] = audioSeconds / lanes.cpuSeconds;
            state.counters["core_percent"] = 100.0 * lanes.cpuSeconds / audioSeconds;
            state.counters["scalar_core_percent"] = 100.0 * scalar.cpuSeconds / audioSeconds;
            state.counters["speedup"] = scalar.cpuSeconds / lanes.cpuSeconds;
        }
    }

    void defaultParameters (benchmark::State& state)
    {
        runProcessBlock (state, [] (TolvaneAudioProcessor&) {});
    }

    // Factory preset 4, "Multi-Band Character": three bands.
    void factoryPresetFour (benchmark::State& state)
    {
        runProcessBlock (state, [] (TolvaneAudioProcessor& p) { p.setCurrentProgram (4); });
    }

    // Everything running at its most expensive: four bands on the 16x path, the exciter, and
    // the macros at their ends.
    void worstCase (benchmark::State& state)
    {
        runProcessBlock (state, processor_settings::setWorstCase);
    }

    // The worst case with every band on one curve: Tape (0.25) or Wavefold (0.9), the two that
    // call the maths library's sin (and asin) for every oversampled sample.
    void worstCaseOnCurve (benchmark::State& state, float modeValue)
    {
        runProcessBlock (state, [modeValue] (TolvaneAudioProcessor& p)
        {
            processor_settings::setWorstCase (p);

            for (const auto* suffix : { "Low", "LoMid", "HiMid", "High" })
                processor_settings::setPlain (p, juce::String ("satMode") + suffix, modeValue);
        });
    }

    void worstCaseTape (benchmark::State& state)     { worstCaseOnCurve (state, 0.25f); }
    void worstCaseWavefold (benchmark::State& state) { worstCaseOnCurve (state, 0.9f); }

    // Default parameters while automation moves all fourteen equaliser values and the ceiling
    // in every block, back and forth between two settings: both equalisers glide throughout.
    void automatedEqualisers (benchmark::State& state)
    {
        runProcessBlock (state, [] (TolvaneAudioProcessor&) {}, Input::noise, [] (TolvaneAudioProcessor& p, int block)
        {
            const auto there = block % 2 == 0;

            for (const juce::String prefix : { "preEq", "postEq" })
            {
                processor_settings::setPlain (p, prefix + "LowShelfFreq", there ? 300.0f : 80.0f);
                processor_settings::setPlain (p, prefix + "LowShelfGain", there ? 6.0f : -3.0f);
                processor_settings::setPlain (p, prefix + "BellFreq", there ? 3000.0f : 800.0f);
                processor_settings::setPlain (p, prefix + "BellGain", there ? -6.0f : 4.0f);
                processor_settings::setPlain (p, prefix + "BellQ", there ? 3.0f : 0.7f);
                processor_settings::setPlain (p, prefix + "HighShelfFreq", there ? 12000.0f : 5000.0f);
                processor_settings::setPlain (p, prefix + "HighShelfGain", there ? 5.0f : -5.0f);
            }

            processor_settings::setPlain (p, "outputCeiling", there ? -6.0f : -1.0f);
        });
    }

    // The worst case on the 4x path while automation switches, in every other block, the band
    // count between three and four bands and every band's curve between Tube and Diode: a band
    // split or curve crossfade runs in every block.
    void switchingBandsAndCurves (benchmark::State& state)
    {
        runProcessBlock (state, [] (TolvaneAudioProcessor& p)
        {
            processor_settings::setWorstCase (p);
            processor_settings::setPlain (p, "oversample4x", 0.0f);
        },
        Input::noise, [] (TolvaneAudioProcessor& p, int block)
        {
            if (block % 2 != 0)
                return;

            const auto there = block % 4 == 0;
            processor_settings::setPlain (p, "bandCount", there ? 2.0f : 3.0f);

            for (const auto* suffix : { "Low", "LoMid", "HiMid", "High" })
                processor_settings::setPlain (p, juce::String ("satMode") + suffix, there ? 0.75f : 0.0f);
        });
    }

    // The worst case while automation moves every continuous control outside the equalisers in
    // every block, back and forth between two settings (lift staying above its gate): the drive,
    // tilt and exciter ramps, the band gains, the ceiling and the mix move throughout, and the
    // harmonic shelves glide.
    void automatedControls (benchmark::State& state)
    {
        runProcessBlock (state, processor_settings::setWorstCase, Input::noise, [] (TolvaneAudioProcessor& p, int block)
        {
            const auto there = block % 2 == 0;

            processor_settings::setPlain (p, "lift", there ? 1.0f : 0.6f);
            processor_settings::setPlain (p, "character", there ? 1.0f : -0.5f);
            processor_settings::setPlain (p, "mix", there ? 1.0f : 0.6f);
            processor_settings::setPlain (p, "tiltAmount", there ? 1.0f : 0.2f);
            processor_settings::setPlain (p, "exciterAmount", there ? 1.0f : 0.3f);
            processor_settings::setPlain (p, "outputCeiling", there ? -6.0f : -1.0f);

            for (const juce::String suffix : { "Low", "LoMid", "HiMid", "High" })
            {
                processor_settings::setPlain (p, "satDrive" + suffix, there ? 1.0f : 0.2f);
                processor_settings::setPlain (p, "satHarmRed" + suffix, there ? 0.9f : 0.3f);
                processor_settings::setPlain (p, "bandGain" + suffix, there ? 4.0f : -3.0f);
            }
        });
    }

    // The worst case given digital silence after loud material, once everything has settled.
    void worstCaseSilence (benchmark::State& state)
    {
        runProcessBlock (state, processor_settings::setWorstCase, Input::silenceAfterNoise);
    }
}

BENCHMARK (defaultParameters)->Name ("processBlock/default")->Unit (benchmark::kMicrosecond);
BENCHMARK (factoryPresetFour)->Name ("processBlock/factory_preset_4")->Unit (benchmark::kMicrosecond);
BENCHMARK (worstCase)->Name ("processBlock/worst_case")->Unit (benchmark::kMicrosecond);
BENCHMARK (worstCaseTape)->Name ("processBlock/worst_case_tape")->Unit (benchmark::kMicrosecond);
BENCHMARK (worstCaseWavefold)->Name ("processBlock/worst_case_wavefold")->Unit (benchmark::kMicrosecond);
BENCHMARK (worstCaseSilence)->Name ("processBlock/worst_case_silence")->Unit (benchmark::kMicrosecond);
BENCHMARK (automatedControls)->Name ("processBlock/automated_controls")->Unit (benchmark::kMicrosecond);
BENCHMARK (automatedEqualisers)->Name ("processBlock/automated_equalisers")->Unit (benchmark::kMicrosecond);
BENCHMARK (switchingBandsAndCurves)->Name ("processBlock/switching_bands_and_curves")->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
