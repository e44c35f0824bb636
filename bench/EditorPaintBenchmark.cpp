// One full paint of the editor window (960 x 640, every child included) into an image, for each
// view: what a window needs when it is first shown or uncovered, before the window system's own
// work. The 33 ms refresh repaints only what changed; EditorRefreshBenchmark measures that.

#include "ProcessorSettings.h"
#include "TolvaneAudioProcessor.h"
#include "TolvaneAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

namespace
{
    // -1: SIMPLE; 0, 1, 2: the ADVANCED pages.
    void paintEditor (benchmark::State& state, int page)
    {
        TolvaneAudioProcessor processor;
        processor_settings::prepare (processor, 48000.0, 512);
        processor_settings::setPlain (processor, "bandCount", 3.0f);
        processor_settings::setPlain (processor, "lift", 0.8f);

        // Audio through the processor, so the spectrum, the meters and the band count are live.
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (5);

        for (int block = 0; block < 40; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < 512; ++s)
                    buffer.setSample (c, s, 0.5f * (2.0f * random.nextFloat() - 1.0f));

            processor.processBlock (buffer, midi);
        }

        TolvaneAudioProcessorEditor editor (processor);

        if (page >= 0)
        {
            editor.viewToggle.setToggleState (true, juce::sendNotificationSync);
            editor.onPageSelected (page);
        }

        for (int i = 0; i < 10; ++i)
            editor.timerCallback();

        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            editor.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (480, 320));
        }
    }
}

BENCHMARK_CAPTURE (paintEditor, simple, -1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (paintEditor, advanced_saturator_page, 0)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (paintEditor, advanced_eq_page, 1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (paintEditor, advanced_output_page, 2)->Unit (benchmark::kMillisecond);
