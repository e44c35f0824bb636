#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look-and-feel for JUCE's stock widgets: combo boxes, their popup menus and text
// buttons take the palette's colours, and combo boxes and button backgrounds are drawn as flat
// rounded shapes. The product's own controls paint themselves and do not use these methods.
// Message thread only; holds nothing but its colour table, set once in the constructor.
class TolvaneLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TolvaneLookAndFeel();

    void drawButtonBackground (juce::Graphics& g,
                               juce::Button& button,
                               const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;

    void drawComboBox (juce::Graphics& g,
                       int width, int height,
                       bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH,
                       juce::ComboBox& box) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TolvaneLookAndFeel)
};
