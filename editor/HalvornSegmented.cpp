/*
 * Keeps a row of radio-grouped toggle buttons in an OwnedArray, lays them out side by side in
 * resized and paints the rounded panel behind them. A click on a segment hands the index given to
 * addSegment to onChange. The first segment's initial lighting and setSelectedIndex change which
 * segment is lit without calling onChange.
 */
#include "HalvornSegmented.h"

#include "Palette.h"

HalvornSegmented::HalvornSegmented() = default;

HalvornSegmented::~HalvornSegmented()
{
    // The segments refer to segmentLookAndFeel, which is destroyed before segmentButtons.
    segmentButtons.clear (true);
}

void HalvornSegmented::addSegment (const juce::String& caption, int index)
{
    auto* segment = segmentButtons.add (new juce::TextButton (caption));

    // All segments share one radio group, so JUCE switches the lit segment off when another one is
    // switched on.
    segment->setRadioGroupId (radioGroup);
    segment->setClickingTogglesState (true);
    segment->setLookAndFeel (&segmentLookAndFeel);

    // Both fills are transparent, so the panel shows through. Of the colours set here, only the
    // text colour tells on from off.
    segment->setColour (juce::TextButton::buttonColourId,   juce::Colour (0x00000000u));
    segment->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000u));
    segment->setColour (juce::TextButton::textColourOffId,  paletteTextDim);
    segment->setColour (juce::TextButton::textColourOnId,   paletteAccent);

    segment->setWantsKeyboardFocus (true);

    // The first segment is lit silently, so the group starts with one lit segment and onChange is
    // not called.
    if (segmentButtons.size() == 1)
        segment->setToggleState (true, juce::dontSendNotification);

    // The lambda keeps the caller's index, not the position, and reads onChange at click time, so
    // onChange may be set after the segments are added.
    segment->onClick = [this, index]
    {
        if (onChange != nullptr)
            onChange (index);
    };

    addAndMakeVisible (segment);
}

void HalvornSegmented::setSelectedIndex (int position)
{
    // position counts segments in the order they were added and ignores the indices given to
    // addSegment.
    for (int p = 0; p < segmentButtons.size(); ++p)
        segmentButtons.getUnchecked (p)->setToggleState (p == position, juce::dontSendNotification);
}

void HalvornSegmented::clearSegments()
{
    segmentButtons.clear (true);
}

void HalvornSegmented::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (palettePanel);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 10.0f);

    g.setColour (paletteOutline.withAlpha ((juce::uint8) 0xb2));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 10.0f, 1.0f);
}

void HalvornSegmented::resized()
{
    const auto n = segmentButtons.size();

    if (n == 0)
        return;

    // Gaps between the segments and none at the ends; the division's remainder stays empty at
    // the right. A width too small for the gaps leaves the segments without width.
    const auto segmentWidth = (getWidth() - segmentGap * n + segmentGap) / n;

    // Example: a width of 300 with 3 segments gives (300 - 12 + 4) / 3 = 97; the segments start at
    // 0, 101 and 202 and end at 299, leaving 1 pixel empty.
    for (int p = 0; p < n; ++p)
        segmentButtons.getUnchecked (p)->setBounds (p * (segmentWidth + segmentGap), 0, segmentWidth, getHeight());
}
