/*
 * Restyles JUCE's stock combo boxes, popup menus and text buttons with the palette's colours and
 * flat rounded shapes. The constructor fills the colour table, and both drawing methods read parts
 * of it back through findColour, so changing a colour here changes what they paint.
 */
#include "TolvaneLookAndFeel.h"

#include "Palette.h"

TolvaneLookAndFeel::TolvaneLookAndFeel()
{
    // The four ComboBox colours are read back in drawComboBox, except that the text colour is left
    // to the base class.
    setColour (juce::ComboBox::outlineColourId,                 paletteOutline);
    setColour (juce::ComboBox::backgroundColourId,              palettePanel);
    setColour (juce::ComboBox::textColourId,                    paletteTextDim);
    setColour (juce::ComboBox::arrowColourId,                   paletteTextDim);
    setColour (juce::PopupMenu::backgroundColourId,             palettePanel);
    setColour (juce::PopupMenu::textColourId,                   paletteText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId,  paletteAccent);
    setColour (juce::PopupMenu::highlightedTextColourId,        paletteText);
    setColour (juce::PopupMenu::headerTextColourId,             paletteTextDim);
    setColour (juce::TextButton::buttonColourId,                paletteFill);
    // drawButtonBackground fills toggled-on buttons with this colour.
    setColour (juce::TextButton::buttonOnColourId,              paletteAccent);
    setColour (juce::TextButton::textColourOffId,               paletteText);
    // On-state text uses the background colour because the on fill is the accent.
    setColour (juce::TextButton::textColourOnId,                paletteBackground);
}

void TolvaneLookAndFeel::drawButtonBackground (juce::Graphics& g,
                                               juce::Button& button,
                                               const juce::Colour& backgroundColour,
                                               bool shouldDrawButtonAsHighlighted,
                                               bool shouldDrawButtonAsDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    // The rectangle is inset by half a pixel so the 1-pixel outline lands on whole pixels, and
    // jmax keeps its size from going negative on tiny buttons. For example, a 40 by 20 button
    // gives a rectangle at (0.5, 0.5) sized 39 by 19.
    const juce::Rectangle<float> bounds (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));

    // A switched-on button keeps its on colour: hover and press feedback exist only while off.
    juce::Colour fill;

    // The fill is chosen in this order: on colour, then the outline colour for hover or press,
    // then the passed colour if it is not fully transparent, then buttonColourId.
    if (button.getToggleState())
        fill = button.findColour (juce::TextButton::buttonOnColourId);
    else if (shouldDrawButtonAsDown || shouldDrawButtonAsHighlighted)
        fill = paletteOutline;
    else if (backgroundColour.getAlpha() != 0)
        fill = backgroundColour;
    else
        fill = button.findColour (juce::TextButton::buttonColourId);

    g.setColour (fill);
    g.fillRoundedRectangle (bounds, 10.0f);

    g.setColour (paletteOutline);
    g.drawRoundedRectangle (bounds, 10.0f, 1.0f);
}

void TolvaneLookAndFeel::drawComboBox (juce::Graphics& g,
                                       int /*width*/, int /*height*/,
                                       bool /*isButtonDown*/,
                                       int buttonX, int buttonY, int buttonW, int buttonH,
                                       juce::ComboBox& box)
{
    // A pressed or open box looks the same as an idle one, and no focus outline is drawn.
    const auto w = (float) box.getWidth();
    const auto h = (float) box.getHeight();

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    // The fill covers the full bounds, and the outline below is inset half a pixel like the
    // buttons'.
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 10.0f);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 10.0f, 1.0f);

    // The arrow button's area with 7 pixels taken off its top and bottom holds a downward
    // triangle as wide as the zone.
    const auto zoneX = (float) buttonX;
    // Worked example with buttonY 0 and buttonH 30: the zone spans y 7 to 23, and the triangle
    // runs from y 9 down to y 22.
    const auto zoneY = (float) (buttonY + 7);
    const auto zoneW = (float) juce::jmax (buttonW, 0);
    // A button shorter than 14 pixels gives a zero-height zone, not a negative one.
    const auto zoneH = (float) juce::jmax (buttonH - 14, 0);

    juce::Path arrow;
    arrow.addTriangle (zoneX,               zoneY + 2.0f,
                       zoneX + zoneW * 0.5f, zoneY + zoneH - 1.0f,
                       zoneX + zoneW,       zoneY + 2.0f);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrow);
}
