// The spectrum display's share of a refresh, without a window system: frames recorded from the
// processor while music runs through it are pushed one per iteration, and what the display asks
// to have repainted is painted as a window would paint it (the areas cleared, then the display
// painted with the areas as its clip) into an image. EditorRefreshBenchmark measures the whole
// message thread with a real window; this one isolates the display, in both placements.

#include "MusicLikeSignal.h"
#include "ProcessorSettings.h"
#include "RepaintRecorder.h"
#include "TolvaneAudioProcessor.h"
#include "TolvaneSpectrum.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace
{
    // Spectrum frames of a few tones over low-passed noise through factory preset 4 at 48 kHz,
    // one frame per 33 ms (three blocks of 512 samples), as the editor's refresh would take them.
    std::vector<std::array<float, spectrumBinCount>> recordFrames (int count)
    {
        TolvaneAudioProcessor processor;
        processor_settings::prepare (processor, 48000.0, 512);
        processor.setCurrentProgram (4);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        MusicLikeSignal signal (48000.0);

        const auto play = [&] (int blocks)
        {
            for (int b = 0; b < blocks; ++b)
            {
                signal.fill (buffer);
                processor.processBlock (buffer, midi);
            }
        };

        play (40);

        std::vector<std::array<float, spectrumBinCount>> frames ((size_t) count);

        for (auto& frame : frames)
        {
            play (3);
            processor.analyser.copySpectrum (frame.data(), spectrumBinCount);
        }

        return frames;
    }

    // true: the SIMPLE placement (904 x 198 with the activity strip); false: the ADVANCED one.
    void paintSpectrumRefresh (benchmark::State& state, bool simple)
    {
        static const auto frames = recordFrames (90);

        TolvaneSpectrum spectrum;
        spectrum.setSize (simple ? 904 : 808, simple ? 198 : 120);
        spectrum.showBandActivity = simple;
        spectrum.setBandOverlay (3, true);
        repaint_recorder::Window window (spectrum);

        juce::Image image (juce::Image::ARGB, spectrum.getWidth(), spectrum.getHeight(), true);
        size_t next = 0;
        double pixels = 0.0, rectangles = 0.0;

        const auto refresh = [&]
        {
            const auto& frame = frames[next];
            next = (next + 1) % frames.size();
            spectrum.pushFrame (frame.data(), spectrumBinCount, 48000.0f);

            auto areas = window.takeRepaintedAreas();
            areas.clipTo (spectrum.getLocalBounds());

            if (areas.isEmpty())
                return;

            rectangles += areas.getNumRectangles();

            for (const auto& r : areas)
            {
                pixels += r.getWidth() * r.getHeight();
                image.clear (r);
            }

            juce::LowLevelGraphicsSoftwareRenderer context (image, {}, areas);
            juce::Graphics g (context);
            window.paintEntireComponent (g, true);
        };

        // The history fills first, as it does in the first quarter second of an open window.
        for (int i = 0; i < 16; ++i)
            refresh();

        pixels = rectangles = 0.0;

        for (auto _ : state)
        {
            refresh();
            benchmark::DoNotOptimize (image.getPixelAt (100, 100));
        }

        state.counters["pixels_repainted"] = benchmark::Counter (pixels, benchmark::Counter::kAvgIterations);
        state.counters["areas_repainted"] = benchmark::Counter (rectangles, benchmark::Counter::kAvgIterations);
    }
}

BENCHMARK_CAPTURE (paintSpectrumRefresh, simple, true)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (paintSpectrumRefresh, advanced, false)->Unit (benchmark::kMicrosecond);
