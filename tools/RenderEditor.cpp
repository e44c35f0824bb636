// Renders pictures of the editor window into a directory (docs/editor by default): the SIMPLE
// view and the three pages of the ADVANCED view, at their real size, with a factory preset
// loaded and music-like audio run through the processor so that the spectrum and the meters
// show something. Run it on purpose (it needs no display, but runs under xvfb-run as well):
//
//     build/tolvane_render_editor docs/editor
//
// It is not run by the tests, so the committed pictures change only when regenerated on purpose.

#include "TolvaneAudioProcessor.h"
#include "TolvaneAudioProcessorEditor.h"

#include "MusicLikeSignal.h"
#include "PngFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // Music-like sound, block after block, continuing from one call to the next.
    void runAudio (TolvaneAudioProcessor& processor, TolvaneAudioProcessorEditor& editor, int blocks)
    {
        static MusicLikeSignal signal (sampleRate);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < blocks; ++b)
        {
            signal.fill (buffer);
            processor.processBlock (buffer, midi);

            if (b % 3 == 0)
                editor.timerCallback();
        }
    }

    bool save (TolvaneAudioProcessorEditor& editor, const juce::File& file)
    {
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        {
            juce::Graphics g (image);
            editor.paintEntireComponent (g, false);
        }

        return png_file::write (image, file);
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "docs/editor");

    if (! dir.createDirectory())
    {
        std::cerr << "cannot create " << dir.getFullPathName() << std::endl;
        return 1;
    }

    TolvaneAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    processor.setCurrentProgram (4);   // "Multi-Band Character": three bands

    bool ok = true;

    {
        TolvaneAudioProcessorEditor editor (processor);
        runAudio (processor, editor, 200);
        ok = save (editor, dir.getChildFile ("simple.png")) && ok;

        editor.viewToggle.setToggleState (true, juce::sendNotificationSync);

        const char* const pageFiles[] { "advanced-saturator.png", "advanced-eq.png", "advanced-output.png" };

        for (int page = 0; page < 3; ++page)
        {
            editor.pageTabs.setSelectedIndex (page);
            editor.onPageSelected (page);
            runAudio (processor, editor, 30);
            ok = save (editor, dir.getChildFile (pageFiles[page])) && ok;
        }
    }

    processor.releaseResources();
    return ok ? 0 : 1;
}
