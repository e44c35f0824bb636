#pragma once

#include "HalvornSegmentedLookAndFeel.h"

#include <functional>

// A row of mutually exclusive text segments on a rounded panel. Each segment is a juce::TextButton
// in radio group 1 that clicking switches on; a click reports the index that addSegment was given
// for that segment through onChange. Because JUCE's radio group switches the old segment off with
// click notification, a click on an unlit segment calls onChange first with the old segment's
// index and then with the clicked one's: let the last call decide. setSelectedIndex lights a
// segment silently.
// Message thread only. The segments are deleted before segmentLookAndFeel, which they use.
class HalvornSegmented : public juce::Component
{
public:
    HalvornSegmented();
    ~HalvornSegmented() override;

    // Appends a segment with this caption that reports index when clicked. The first segment
    // added is lit. The segment gets its bounds at the next resized.
    void addSegment (const juce::String& caption, int index);

    // Lights the segment at this position (none for a position out of range) without
    // notification; onChange is never called.
    void setSelectedIndex (int position);

    // Deletes every segment.
    void clearSegments();

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumSegments() const noexcept                 { return segmentButtons.size(); }
    juce::TextButton* getSegment (int position) const   { return segmentButtons[position]; }

    static constexpr int segmentGap = 4;
    static constexpr int radioGroup = 1;

    std::function<void (int)> onChange;

private:
    juce::OwnedArray<juce::TextButton> segmentButtons;
    HalvornSegmentedLookAndFeel segmentLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvornSegmented)
};
