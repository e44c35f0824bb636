#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws the segments of a HalvornSegmented: a tinted rounded rectangle with an accent outline
// for the lit segment, a grey one for an unlit segment under the pointer or pressed, and nothing
// otherwise, so the selector's panel shows through. Captions are the base class's text drawing.
// Message thread only; holds no state.
class HalvornSegmentedLookAndFeel : public juce::LookAndFeel_V4
{
public:
    HalvornSegmentedLookAndFeel() = default;

    void drawButtonBackground (juce::Graphics& g,
                               juce::Button& button,
                               const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvornSegmentedLookAndFeel)
};
