// Runs the processor the way a host and the editor do at once: one thread processes blocks
// without pause, one reads every published display value as the editor's timer does (and flips
// the bypass flag as its BYPASS button does), and one moves parameters through the
// host-notifying path, while the main (message) thread runs the real editor: its refresh, the
// attachments' updates and a full paint, over and over. Built with ThreadSanitizer, it fails
// (non-zero exit) on any data race it sees; TSAN_OPTIONS=halt_on_error=1 stops it at the first
// report.

#include "DesktopSupport.h"
#include "ProcessorSettings.h"
#include "SignalMeasure.h"
#include "TolvaneAudioProcessor.h"
#include "TolvaneAudioProcessorEditor.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

int main (int argc, char** argv)
{
    const auto seconds = argc > 1 ? std::atof (argv[1]) : 3.0;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    auto processor = std::make_unique<TolvaneAudioProcessor>();

    // Start with every stage running.
    processor_settings::setWorstCase (*processor);

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    processor_settings::prepare (*processor, sampleRate, blockSize);

    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 }, reads { 0 }, changes { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);

        while (running.load())
        {
            signal_measure::fillNoise (buffer, 0.8f, random);
            processor->processBlock (buffer, midi);
            ++blocks;
        }
    });

    std::thread displayReader ([&]
    {
        std::vector<float> spectrum (spectrumBinCount);
        double checksum = 0.0;

        while (running.load())
        {
            const auto count = processor->analyser.copySpectrum (spectrum.data(), spectrumBinCount);

            for (int k = 0; k < count; ++k)
                checksum += spectrum[(size_t) k];

            checksum += (double) processor->inputLevel.load (std::memory_order_relaxed)
                      + (double) processor->outputLevel.load (std::memory_order_relaxed)
                      + (double) processor->harmonicActivity.load (std::memory_order_relaxed)
                      + (double) processor->cpuLoadPercent.load (std::memory_order_relaxed)
                      + (double) processor->bandCountIndex.load (std::memory_order_relaxed)
                      + (double) (float) processor->sampleRate.load (std::memory_order_relaxed)
                      + (double) processor->currentPresetIndex.load (std::memory_order_relaxed)
                      + (double) processor->getLatencySamples();

            // A short bypass now and then, as a user clicking BYPASS on and off.
            const auto read = ++reads;

            if (read % 50 == 0)
                processor->bypassed = true;
            else if (read % 50 == 1)
                processor->bypassed = false;

            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }

        processor->bypassed = false;
        std::printf ("editor checksum %g\n", checksum);
    });

    std::thread host ([&]
    {
        juce::Random random (2);
        auto& parameters = processor->getParameters();

        while (running.load())
        {
            auto* parameter = parameters[random.nextInt (parameters.size())];
            parameter->setValueNotifyingHost (random.nextFloat());
            ++changes;
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
    });

    // The message thread: the editor's 33 ms refresh, the attachments following the host's
    // changes and a paint of the whole window, alternating between the two views.
    // An instrumented paint takes a good part of a second, so each paint follows a few ticks.
    long ticks = 0, paints = 0;
    {
        auto editor = std::make_unique<TolvaneAudioProcessorEditor> (*processor);
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);

        while (std::chrono::steady_clock::now() < end)
        {
            for (int i = 0; i < 5; ++i, ++ticks)
            {
                editor->timerCallback();
                DesktopSupport::dispatchPendingMessages();
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }

            {
                juce::Graphics g (image);
                editor->paintEntireComponent (g, false);
            }

            ++paints;
            editor->viewToggle.setToggleState (! editor->viewToggle.getToggleState(), juce::sendNotificationSync);
        }
    }

    running = false;

    audio.join();
    displayReader.join();
    host.join();

    processor->releaseResources();

    std::printf ("%ld blocks processed, %ld editor reads, %ld parameter changes, %ld editor ticks, %ld editor paints\n",
                 blocks.load(), reads.load(), changes.load(), ticks, paints);

    // The run must have overlapped all four activities, and painted both views, to mean anything.
    return blocks.load() > 10 && reads.load() > 10 && changes.load() > 10 && ticks > 10 && paints >= 2 ? 0 : 1;
}
