#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A segmented LED-style bar with a caption: an 18-segment column with the caption below, or a
// 32-segment row with the caption at the left. The owner sets a target each tick and calls
// advanceLevel, which moves the displayed level one ballistic step: fast rise, slow fall.
// Message thread only; paint allocates nothing.
class ActivityMeter : public juce::Component
{
public:
    explicit ActivityMeter (const juce::String& caption);
    ~ActivityMeter() override;

    // target = value limited to 0..1.
    void setTarget (float value) noexcept;

    // One ballistic step of the displayed level towards the target; repaints the meter when the
    // step changes the number of lit segments.
    void advanceLevel();

    // Number of lit segments for a level: level x count rounded to the nearest integer, a value
    // exactly halfway going to the even neighbour.
    static int litSegmentCount (float levelToShow, int numSegments) noexcept;

    // Colour of segment k (0 = bottom or left) of n when lit.
    static juce::Colour litSegmentColour (int k, int numSegments) noexcept;

    void paint (juce::Graphics& g) override;

    // Where the caption goes, and its font: the strip under a column, the left end of a row.
    juce::Rectangle<int> captionArea() const noexcept;
    const juce::Font& captionFont() const noexcept      { return vertical ? verticalFont : horizontalFont; }

    static constexpr int verticalSegments = 18;
    static constexpr int horizontalSegments = 32;
    static constexpr int verticalCaptionHeight = 11;
    static constexpr int horizontalCaptionWidth = 72;
    static constexpr float segmentGap = 2.0f;

    juce::String label;
    bool vertical = false;
    float target = 0.0f;
    float level = 0.0f;
    const float attack;
    const float release;

private:
    juce::Font verticalFont, horizontalFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActivityMeter)
};
