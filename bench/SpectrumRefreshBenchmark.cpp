// The spectrum display's share of a refresh, without a window system: frames recorded from the
// processor while music runs through it are pushed one per iteration, and what the display asks
// to have repainted is painted as a window would paint it (the areas cleared, then the display
// painted with the areas as its clip) into an image. EditorRefreshBenchmark measures the whole
// message thread with a real window; this one isolates the display, in both placements.

#include "MusicLikeSignal.h"
#include "Palette.h"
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

    // The three layers of one frame's curve (the area under it and its two strokes) in the SIMPLE
    // placement, filled over the rows a refresh repaints: by JUCE's renderer, or by the
    // scanline filler as the display uses it (the area under the curve copied where it covers
    // pixels fully), which gives the same pixels.
    void fillCurveLayers (benchmark::State& state, bool juceRenderer)
    {
        static const auto frames = recordFrames (24);

        TolvaneSpectrum spectrum;
        spectrum.setSize (904, 198);
        spectrum.showBandActivity = true;

        for (const auto& frame : frames)
            spectrum.pushFrame (frame.data(), spectrumBinCount, 48000.0f);

        // The display as it paints itself, as the background; the outlines of its curve are
        // filled over it.
        juce::Image picture (juce::Image::RGB, 904, 198, true);
        {
            juce::Graphics g (picture);
            spectrum.paintEntireComponent (g, false);
        }

        const auto layers = spectrum.curveOutlines();
        const juce::Colour colours[] { paletteAccent.withAlpha ((juce::uint8) 0x14), paletteAccent.withAlpha ((juce::uint8) 0x33),
                                       paletteAccent.withAlpha ((juce::uint8) 0xe6) };
        constexpr int firstRow = 28, endRow = 172;

        ScanlineFiller filler;

        auto covered = picture.createCopy();
        {
            juce::Graphics g (covered);
            g.setColour (colours[0]);
            g.fillAll();
        }

        for (auto _ : state)
        {
            if (juceRenderer)
            {
                juce::Graphics g (picture);
                g.reduceClipRegion (0, firstRow, picture.getWidth(), endRow - firstRow);

                for (size_t i = 0; i < layers.size(); ++i)
                {
                    g.setColour (colours[i]);
                    g.fillPath (*layers[i]);
                }
            }
            else
            {
                const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readWrite);
                const juce::Image::BitmapData coveredData (covered, juce::Image::BitmapData::readOnly);

                for (size_t i = 0; i < layers.size(); ++i)
                    filler.fillPath (data, firstRow, endRow, *layers[i], {}, colours[i], i == 0 ? &coveredData : nullptr);
            }

            benchmark::DoNotOptimize (picture.getPixelAt (100, 100));
        }
    }
}

BENCHMARK_CAPTURE (fillCurveLayers, juce_renderer, true)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (fillCurveLayers, scanline_filler, false)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (paintSpectrumRefresh, simple, true)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (paintSpectrumRefresh, advanced, false)->Unit (benchmark::kMicrosecond);
