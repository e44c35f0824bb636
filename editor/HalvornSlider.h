#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's horizontal slider: a juce::Slider in linear horizontal mode without a text box
// that paints itself as a thin track with an accent fill from the left end to the value, a centre
// tick, a default marker and a small rectangular thumb. Mouse handling, value, range and value
// text are juce::Slider's; the painting reads no colour IDs.
// Message thread only.
class HalvornSlider : public juce::Slider
{
public:
    HalvornSlider();
    ~HalvornSlider() override;

    void paint (juce::Graphics& g) override;

    // The track runs from x = trackLeft to the width minus trackRightMargin.
    static constexpr float trackLeft = 10.0f;
    static constexpr float trackRightMargin = 12.0f;

    // The value the default marker shows. Whoever changes it also calls
    // setDoubleClickReturnValue (true, newValue, juce::ModifierKeys::altModifier).
    double defaultValue = 0.0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvornSlider)
};
