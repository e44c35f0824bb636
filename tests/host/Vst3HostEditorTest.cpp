// Opens the plug-in's own window through JUCE's VST3 hosting, as a DAW does, on a (virtual)
// display: its size, its answer to a host resize, and closing and reopening it while another
// thread processes audio.

#include "DesktopSupport.h"
#include "HostSupport.h"
#include "SignalMeasure.h"

#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>

TEST_F (HostFixture, EditorOnDisplayKeepsItsSizeAndSurvivesReopeningDuringPlayback)
{
    if (! DesktopSupport::displayAvailable())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    constexpr int blockSize = 512;
    instance->prepareToPlay (48000.0, blockSize);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (3);

        while (running.load())
        {
            signal_measure::fillNoise (buffer, 0.5f, random);
            instance->processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    constexpr int reopenings = 20;

    for (int i = 0; i <= reopenings; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (instance->createEditorIfNeeded());
        ASSERT_NE (window, nullptr) << "opening " << i;
        EXPECT_EQ (instance->getActiveEditor(), window.get());

        // The host frame takes the size the plug-in's view asks for.
        EXPECT_EQ (window->getWidth(), 960) << "opening " << i;
        EXPECT_EQ (window->getHeight(), 640) << "opening " << i;

        DesktopSupport::showOnDesktop (*window, false);

        if (i == 0)
        {
            // The host frame is made smaller; the view refuses to follow and stays 960 x 640.
            ASSERT_GT (window->getNumChildComponents(), 0);
            auto* view = window->getChildComponent (0);
            EXPECT_EQ (view->getWidth(), 960);
            EXPECT_EQ (view->getHeight(), 640);

            window->setSize (700, 500);
            DesktopSupport::pumpMessagesFor (100);
            EXPECT_EQ (view->getWidth(), 960);
            EXPECT_EQ (view->getHeight(), 640);
        }

        // Let the editor's refresh run a few times while audio is processed.
        DesktopSupport::pumpMessagesFor (100);

        window.reset();
        EXPECT_EQ (instance->getActiveEditor(), nullptr) << "closing " << i;
    }

    running = false;
    audio.join();

    EXPECT_GT (blocks.load(), reopenings);

    // The instance still processes after all the windows have gone.
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < blockSize; ++s)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, s)));

    instance->releaseResources();
}
