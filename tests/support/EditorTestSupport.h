#pragma once

// A real processor with its real editor, and the user's actions on the editor's controls: clicks
// go through JUCE's own click path, drags and double-clicks through the slider's mouse handling.

#include "DesktopSupport.h"
#include "ProcessorSettings.h"
#include "SignalMeasure.h"
#include "TolvaneAudioProcessor.h"
#include "TolvaneAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <memory>

namespace editor_support
{
    // A click on a button as a user makes it: JUCE posts it and runs it from the message queue.
    inline void click (juce::Button& button)
    {
        button.triggerClick();
        DesktopSupport::dispatchPendingMessages();
    }

    // A click on the segment at this position of a segmented selector.
    inline void clickSegment (HalvornSegmented& selector, int position)
    {
        auto* segment = selector.getSegment (position);
        ASSERT_NE (segment, nullptr) << "no segment at " << position;
        click (*segment);
    }

    inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                        juce::Point<float> downPosition, int clicks, bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now,
                                 clicks, dragged);
    }

    // Presses on the control's centre, drags up by pixels (down for a negative count) and lets go.
    inline void dragUp (juce::Slider& slider, float pixels)
    {
        const auto start = slider.getLocalBounds().getCentre().toFloat();
        const auto end = start.translated (0.0f, -pixels);

        slider.mouseDown (mouseEvent (slider, start, start, 1, false));
        slider.mouseDrag (mouseEvent (slider, end, start, 1, true));
        slider.mouseUp (mouseEvent (slider, end, start, 1, true));
    }

    inline void doubleClick (juce::Slider& slider)
    {
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        slider.mouseDoubleClick (mouseEvent (slider, centre, centre, 2, false));
    }

    // Plain value of a parameter.
    inline float valueOf (TolvaneAudioProcessor& processor, const juce::String& id)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        return parameter == nullptr ? -1000.0f : parameter->convertFrom0to1 (parameter->getValue());
    }

    // Processes one block of quiet noise, so that the processor publishes what it reads from the
    // parameters (the band count among them).
    inline void processOneBlock (TolvaneAudioProcessor& processor, int blockSize = 512)
    {
        auto buffer = signal_measure::makeNoise (2, blockSize, 0.1f, 7);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    // Sets the band count through its parameter and lets the processor take it on a block.
    inline void setBandCount (TolvaneAudioProcessor& processor, int bands)
    {
        processor_settings::setPlain (processor, "bandCount", (float) (bands - 1));
        processOneBlock (processor);
    }
}

// A prepared processor; the editor is opened by each test once the processor is set up.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor_settings::prepare (processor, 48000.0, 512);
    }

    TolvaneAudioProcessorEditor& open()
    {
        editor = std::make_unique<TolvaneAudioProcessorEditor> (processor);
        return *editor;
    }

    void TearDown() override
    {
        editor.reset();
    }

    // Runs the editor's 33 ms refresh once.
    void tick() { editor->timerCallback(); }

    TolvaneAudioProcessor processor;
    std::unique_ptr<TolvaneAudioProcessorEditor> editor;
};
