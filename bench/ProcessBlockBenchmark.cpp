// processBlock at 48 kHz with 512-sample stereo blocks of noise, for a few parameter sets.
// Each result carries two counters, from the CPU time of the benchmark thread over its timed loop:
//   realtime_factor  seconds of audio processed per second of CPU time
//   core_percent     the share of one core that real-time playback takes (100 / factor)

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

    void runProcessBlock (benchmark::State& state, const std::function<void (TolvaneAudioProcessor&)>& setUp)
    {
        TolvaneAudioProcessor processor;
        setUp (processor);
        processor_settings::prepare (processor, sampleRate, blockSize);

        const auto noise = signal_measure::makeNoise (2, numNoiseBlocks * blockSize, 0.5f, 1234);

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        int next = 0;

        const auto processNext = [&]
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, noise, c, next * blockSize, blockSize);

            processor.processBlock (block, midi);
            next = (next + 1) % numNoiseBlocks;
        };

        // Two seconds of audio first, so the ramps have moved to their targets.
        for (int k = 0; k < 200; ++k)
            processNext();

        const auto cpuStart = threadCpuSeconds();

        for (auto _ : state)
        {
            processNext();
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        const auto cpuSeconds = threadCpuSeconds() - cpuStart;
        const auto audioSeconds = (double) state.iterations() * blockSeconds;

        if (cpuSeconds > 0.0)
        {
            state.counters["realtime_factor"] = audioSeconds / cpuSeconds;
            state.counters["core_percent"] = 100.0 * cpuSeconds / audioSeconds;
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
}

BENCHMARK (defaultParameters)->Name ("processBlock/default")->Unit (benchmark::kMicrosecond);
BENCHMARK (factoryPresetFour)->Name ("processBlock/factory_preset_4")->Unit (benchmark::kMicrosecond);
BENCHMARK (worstCase)->Name ("processBlock/worst_case")->Unit (benchmark::kMicrosecond);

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
