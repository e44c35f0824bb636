/*
 * Draws the switch from its toggle state only, with the thumb at x = 2 when off and x = 18 when on
 * inside the 32-pixel pill.
 */
#include "HalvornToggle.h"

#include "Palette.h"

HalvornToggle::HalvornToggle()
    : juce::ToggleButton (juce::String())
{
    setWantsKeyboardFocus (true);
}

void HalvornToggle::paintButton (juce::Graphics& g, bool /*shouldDrawButtonAsHighlighted*/, bool /*shouldDrawButtonAsDown*/)
{
    const auto on = getToggleState();
    // Integer halving: at an odd height the pill sits half a pixel above true centre.
    const auto top = getHeight() / 2;

    g.setColour (on ? paletteAccent : paletteOutline);
    g.fillRoundedRectangle (0.0f, (float) (top - pillHeight / 2), (float) pillWidth, (float) pillHeight, 8.0f);

    g.setColour (paletteText);
    g.fillEllipse (on ? 18.0f : 2.0f, (float) (top - thumbSize / 2), (float) thumbSize, (float) thumbSize);
}
