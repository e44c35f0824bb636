/*
 * Paints a segment's background from its toggle and pointer state alone, ignoring the colour JUCE
 * passes in; an unlit segment that is neither hovered nor pressed gets nothing painted.
 */
#include "HalvornSegmentedLookAndFeel.h"

#include "Palette.h"

void HalvornSegmentedLookAndFeel::drawButtonBackground (juce::Graphics& g,
                                                        juce::Button& button,
                                                        const juce::Colour& /*backgroundColour*/,
                                                        bool shouldDrawButtonAsHighlighted,
                                                        bool shouldDrawButtonAsDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    // Inset by one pixel on each side so that the one-pixel outline stays inside the button; jmax
    // gives zero size instead of a negative one to a button under 2 pixels wide or tall.
    const juce::Rectangle<float> area (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f));

    if (button.getToggleState())
    {
        g.setColour (paletteAccent.withAlpha ((juce::uint8) 0x29));
        g.fillRoundedRectangle (area, 8.0f);
        g.setColour (paletteAccent.withAlpha ((juce::uint8) 0x8c));
        g.drawRoundedRectangle (area, 8.0f, 1.0f);
    }
    else if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown)
    {
        g.setColour (paletteOutline.withAlpha ((juce::uint8) 0x8c));
        g.fillRoundedRectangle (area, 8.0f);
    }
}
