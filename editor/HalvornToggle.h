#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An on/off switch drawn as a 32 x 16 pill at the left edge, centred vertically, with a sliding
// thumb and no text. Clicking, toggling and keyboard activation are juce::ToggleButton's; no
// hover, press or focus feedback is drawn.
// Message thread only.
class HalvornToggle : public juce::ToggleButton
{
public:
    HalvornToggle();

    static constexpr int pillWidth = 32;
    static constexpr int pillHeight = 16;
    static constexpr int thumbSize = 12;

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvornToggle)
};
