// What the open window costs the message thread while audio runs: the editor sits in a real
// window on the desktop (a virtual display will do: run it under xvfb-run), an audio thread
// processes 512-sample blocks at the pace of a 48 kHz device, and the
// message thread runs JUCE's own event loop (the editor's 33 ms refresh, the window's repaints
// and the transfer of the painted pixels to the window system) for a while. The figure is the
// message thread's CPU time over the wall time, in percent of one core. Each view runs on two
// sounds: music-like sound (a few tones over falling noise) and white noise, the hardest case for
// the spectrum: a curve that is jagged across the whole width, and that moves everywhere from one
// frame to the next.
//
//     xvfb-run -a build/bench/tolvane_refresh_bench
//
// TOLVANE_REFRESH_SECONDS sets the measured time per case (10 s by default). Without a display
// every case is skipped with a message.

#include "DesktopSupport.h"
#include "MusicLikeSignal.h"
#include "ProcessorSettings.h"
#include "TolvaneAudioProcessor.h"
#include "TolvaneAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <pthread.h>
#include <thread>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    enum class Sound { music, whiteNoise };

    // White noise, uniform between -0.5 and 0.5 (about -11 dB RMS), drawn independently per
    // channel.
    class WhiteNoiseSignal
    {
    public:
        void fill (juce::AudioBuffer<float>& buffer)
        {
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < buffer.getNumSamples(); ++s)
                    buffer.setSample (c, s, random.nextFloat() - 0.5f);
        }

    private:
        juce::Random random { 5 };
    };

    // Processes blocks of the sound, one block per block period, until stopped.
    class AudioThread
    {
    public:
        AudioThread (TolvaneAudioProcessor& p, Sound soundToPlay)
            : processor (p), sound (soundToPlay), thread ([this] { run(); })
        {
        }

        ~AudioThread()
        {
            running = false;
            thread.join();
        }

    private:
        void run()
        {
            // Named, so that a profiler tells it from the message thread.
            pthread_setname_np (pthread_self(), "audio");

            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            MusicLikeSignal music (sampleRate);
            WhiteNoiseSignal noise;

            const auto period = std::chrono::duration<double> ((double) blockSize / sampleRate);
            auto next = std::chrono::steady_clock::now();

            while (running.load())
            {
                if (sound == Sound::music)
                    music.fill (buffer);
                else
                    noise.fill (buffer);

                processor.processBlock (buffer, midi);

                next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
                std::this_thread::sleep_until (next);
            }
        }

        TolvaneAudioProcessor& processor;
        const Sound sound;
        std::atomic<bool> running { true };
        std::thread thread;
    };

    // Runs JUCE's event loop on this (the message) thread for a while.
    void runEventLoopFor (double seconds)
    {
        struct Alarm : juce::Timer
        {
            void timerCallback() override { rang = true; stopTimer(); }
            bool rang = false;
        } alarm;

        alarm.startTimer (juce::jmax (1, juce::roundToInt (seconds * 1000.0)));

        while (! alarm.rang)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    double measuredSeconds()
    {
        const auto text = juce::SystemStats::getEnvironmentVariable ("TOLVANE_REFRESH_SECONDS", "10");
        return juce::jmax (0.1, text.getDoubleValue());
    }

    // -1: SIMPLE; 0, 1, 2: the pages of the ADVANCED view.
    void windowOpenWithAudioRunning (benchmark::State& state, int page, Sound sound)
    {

        if (! DesktopSupport::displayAvailable())
        {
            state.SkipWithError ("needs a display (run it under xvfb-run)");
            return;
        }

        TolvaneAudioProcessor processor;
        processor_settings::prepare (processor, sampleRate, blockSize);
        processor.setCurrentProgram (4);   // "Multi-Band Character": three bands

        AudioThread audio (processor, sound);

        TolvaneAudioProcessorEditor editor (processor);

        if (page >= 0)
        {
            editor.viewToggle.setToggleState (true, juce::sendNotificationSync);
            editor.pageTabs.setSelectedIndex (page);
            editor.onPageSelected (page);
        }

        editor.setTopLeftPosition (40, 40);
        DesktopSupport::showOnDesktop (editor, false);

        // The spectrum's history fills and the meters rise before the measurement starts.
        runEventLoopFor (1.0);

        const auto seconds = measuredSeconds();
        double cpuSeconds = 0.0, wallSeconds = 0.0;

        for (auto _ : state)
        {
            const auto cpuStart = threadCpuSeconds();
            const auto wallStart = std::chrono::steady_clock::now();

            runEventLoopFor (seconds);

            cpuSeconds = threadCpuSeconds() - cpuStart;
            wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
            state.SetIterationTime (wallSeconds);
        }

        state.counters["message_thread_core_percent"] = 100.0 * cpuSeconds / wallSeconds;
        state.counters["message_thread_ms_per_second"] = 1000.0 * cpuSeconds / wallSeconds;

        editor.removeFromDesktop();
    }
}

namespace
{
    // One measured run per case, timed by the wall clock of the event loop.
    void oneTimedRun (benchmark::internal::Benchmark* b)
    {
        b->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
    }
}

BENCHMARK_CAPTURE (windowOpenWithAudioRunning, simple_music, -1, Sound::music)->Apply (oneTimedRun);
BENCHMARK_CAPTURE (windowOpenWithAudioRunning, simple_white_noise, -1, Sound::whiteNoise)->Apply (oneTimedRun);
BENCHMARK_CAPTURE (windowOpenWithAudioRunning, advanced_saturator_page_music, 0, Sound::music)->Apply (oneTimedRun);
BENCHMARK_CAPTURE (windowOpenWithAudioRunning, advanced_saturator_page_white_noise, 0, Sound::whiteNoise)->Apply (oneTimedRun);
BENCHMARK_CAPTURE (windowOpenWithAudioRunning, advanced_eq_page_music, 1, Sound::music)->Apply (oneTimedRun);
BENCHMARK_CAPTURE (windowOpenWithAudioRunning, advanced_eq_page_white_noise, 1, Sound::whiteNoise)->Apply (oneTimedRun);
BENCHMARK_CAPTURE (windowOpenWithAudioRunning, advanced_output_page_music, 2, Sound::music)->Apply (oneTimedRun);
BENCHMARK_CAPTURE (windowOpenWithAudioRunning, advanced_output_page_white_noise, 2, Sound::whiteNoise)->Apply (oneTimedRun);

// JUCE's GUI comes up on the main thread, which becomes the message thread, before the cases run.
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
