/*
 * Tests for the palette constants, the editor fonts and TolvaneLookAndFeel's colours, button
 * backgrounds and combo boxes. The drawing tests render one control through ControlRendering
 * helpers into an image and check chosen pixels against palette colours, with backdrop where
 * nothing is painted. Each test makes its own look-and-feel and attaches it to the controls it
 * draws. Every control is detached from the look-and-feel before either is destroyed.
 */
#include "ControlRendering.h"
#include "Palette.h"
#include "TolvaneLookAndFeel.h"

#include <gtest/gtest.h>

using ControlRendering::backdrop;
using ControlRendering::pixelIs;

// The exact ARGB words pin every palette value; an alpha byte of 0xff in each makes all ten
// opaque.
TEST (Palette, HoldsTheTenColoursAsOpaqueArgb)
{
    const struct { juce::Colour colour; juce::uint32 argb; } cases[] {
        { paletteBackground, 0xff0a0a0c }, { palettePanel,   0xff131316 }, { paletteFill,    0xff1c1c1f },
        { paletteOutline,    0xff2a2a2e }, { paletteAccent,  0xff2f6fff }, { paletteText,    0xffe8e8ea },
        { paletteTextDim,    0xff9b9ba0 }, { paletteOrange,  0xffb85c3f }, { paletteGold,    0xffd4af37 },
        { paletteRed,        0xffff4f4f },
    };

    // On a mismatch gtest prints both numbers, so a changed palette entry shows its old and new
    // value.
    for (const auto& c : cases)
        EXPECT_EQ (c.colour.getARGB(), c.argb);

    // A translucent variant keeps red, green and blue and takes the new alpha byte.
    EXPECT_EQ (paletteAccent.withAlpha ((juce::uint8) 102).getARGB(), 0x662f6fffu);
}

TEST (Palette, FontsUseTheDefaultTypefaceAtTheirHeightAndStyle)
{
    // Only label sizes differ: the three label fonts are bold, and axis alone is regular.
    const struct { juce::Font font; float height; bool bold; } cases[] {
        { EditorFonts::title(), 24.0f, true },  { EditorFonts::sectionHeader(), 13.0f, true },
        { EditorFonts::label(), 11.0f, true },  { EditorFonts::smallLabel(),    10.0f, true },
        { EditorFonts::axis(),  10.0f, false },
    };

    for (const auto& c : cases)
    {
        // The typeface is compared by name with JUCE's default sans-serif name, not with any named
        // family.
        EXPECT_EQ (c.font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height);
        EXPECT_EQ (c.font.isBold(), c.bold);
        EXPECT_FALSE (c.font.isItalic());
    }
}

TEST (TolvaneLookAndFeel, SetsItsThirteenColoursAndKeepsTheRestOfTheDarkScheme)
{
    TolvaneLookAndFeel lookAndFeel;

    // These ids are the complete set the look-and-feel overrides; any id not listed must match the
    // stock scheme, checked below.
    const struct { int id; juce::Colour colour; } table[] {
        { juce::ComboBox::outlineColourId,                paletteOutline },
        { juce::ComboBox::backgroundColourId,             palettePanel },
        { juce::ComboBox::textColourId,                   paletteTextDim },
        { juce::ComboBox::arrowColourId,                  paletteTextDim },
        { juce::PopupMenu::backgroundColourId,            palettePanel },
        { juce::PopupMenu::textColourId,                  paletteText },
        { juce::PopupMenu::highlightedBackgroundColourId, paletteAccent },
        { juce::PopupMenu::highlightedTextColourId,       paletteText },
        { juce::PopupMenu::headerTextColourId,            paletteTextDim },
        { juce::TextButton::buttonColourId,               paletteFill },
        { juce::TextButton::buttonOnColourId,             paletteAccent },
        { juce::TextButton::textColourOffId,              paletteText },
        { juce::TextButton::textColourOnId,               paletteBackground },
    };

    // The id is streamed in hex on failure so the failing table entry can be found.
    for (const auto& entry : table)
        EXPECT_EQ (lookAndFeel.findColour (entry.id), entry.colour) << "colour id 0x" << juce::String::toHexString (entry.id);

    // A default-constructed LookAndFeel_V4 serves as the reference for colours the look-and-feel
    // leaves alone.
    juce::LookAndFeel_V4 stock;

    for (auto id : { (int) juce::ResizableWindow::backgroundColourId, (int) juce::Slider::thumbColourId,
                     (int) juce::Label::textColourId, (int) juce::TooltipWindow::backgroundColourId })
        EXPECT_EQ (lookAndFeel.findColour (id), stock.findColour (id));
}

// The cases trace the rule order. On uses the button's on colour, ownOn if set, else the accent,
// whatever the hover, press or passed colour. Off and hovered or pressed gives the outline grey.
// Off and idle takes an opaque passed colour as is. A transparent one falls back to the button's
// own off colour, ownOff or paletteFill.
TEST (TolvaneLookAndFeel, ButtonBackgroundFillFollowsTheFirstRuleThatApplies)
{
    TolvaneLookAndFeel lookAndFeel;

    // These three colours appear nowhere in the palette, so each expected pixel shows which source
    // the rule picked.
    const auto ownOn = juce::Colour (0xff00c000);
    const auto ownOff = juce::Colour (0xffc0c000);
    const auto given = juce::Colour (0xff3060a0);

    const struct
    {
        const char* name;
        bool on, highlighted, down, ownColours;
        juce::Colour background, expected;
    } cases[] {
        { "off idle, stock colour",          false, false, false, false, paletteFill,        paletteFill },
        { "off hovered",                     false, true,  false, false, paletteFill,        paletteOutline },
        { "off pressed",                     false, false, true,  false, paletteFill,        paletteOutline },
        { "on idle",                         true,  false, false, false, paletteAccent,      paletteAccent },
        { "on hovered and pressed",          true,  true,  true,  false, paletteAccent,      paletteAccent },
        { "on, button's own on colour",      true,  true,  false, true,  given,              ownOn },
        { "off, opaque colour passed in",    false, false, false, true,  given,              given },
        { "off, transparent colour passed",  false, false, false, true,  juce::Colour(),     ownOff },
        { "off, transparent, stock colour",  false, false, false, false, juce::Colour(),     paletteFill },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // A fresh button per case keeps colours and toggle state set in one case out of the next.
        juce::TextButton button;
        button.setSize (100, 30);
        button.setToggleState (c.on, juce::dontSendNotification);
        // Attaching the look-and-feel lets the button's colour lookups fall back to the
        // look-and-feel's table when the button has no colour of its own.
        button.setLookAndFeel (&lookAndFeel);

        if (c.ownColours)
        {
            button.setColour (juce::TextButton::buttonOnColourId, ownOn);
            button.setColour (juce::TextButton::buttonColourId, ownOff);
        }

        // Only drawButtonBackground runs, so no text lands on the probed pixels.
        const auto image = ControlRendering::draw (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g)
        {
            lookAndFeel.drawButtonBackground (g, button, c.background, c.highlighted, c.down);
        });

        // Fill; the 1-pixel outline 0.5 pixels inside the edge, always the fixed outline grey;
        // corner radius 10, leaving the corner pixels empty.
        ControlRendering::expectPixels (image, {
            { 50, 15, c.expected }, { 6, 15, c.expected },
            { 50, 0, paletteOutline }, { 50, 29, paletteOutline }, { 0, 15, paletteOutline }, { 99, 15, paletteOutline },
            { 1, 1, backdrop }, { 98, 28, backdrop },
        });

        // The button is destroyed at the end of each iteration, and its look-and-feel pointer is
        // cleared first.
        button.setLookAndFeel (nullptr);
    }
}

namespace
{
    // A 200-pixel-wide combo box using the look-and-feel; the base class gives its arrow button
    // the rightmost 29 pixels over the full height.
    struct StyledComboBox
    {
        explicit StyledComboBox (int height)
        {
            box.setLookAndFeel (&lookAndFeel);
            box.setBounds (0, 0, 200, height);
        }

        // The box is detached in the destructor, and lookAndFeel, declared before box, outlives
        // it.
        ~StyledComboBox() { box.setLookAndFeel (nullptr); }

        juce::Image draw (bool pressed)
        {
            const auto w = box.getWidth(), h = box.getHeight();
            return ControlRendering::draw (w, h, [&] (juce::Graphics& g)
            {
                // 171 is 200 minus the 29-pixel button width, matching the base class layout, so
                // draw and render give the same arrow zone.
                lookAndFeel.drawComboBox (g, w, h, pressed, 171, 0, 29, h, box);
            });
        }

        TolvaneLookAndFeel lookAndFeel;
        juce::ComboBox box;
    };
}

TEST (TolvaneLookAndFeel, ComboBoxIsAFlatRoundedBoxWithADownArrowInTheButtonArea)
{
    StyledComboBox styled (26);
    // render paints the whole component, so the arrow area comes from the base class layout rather
    // than from arguments given here.
    const auto image = ControlRendering::render (styled.box);

    // The base class leaves the rightmost 29 pixels to the button, so the arrow zone is x 171 to
    // 200, y 7 to 19: the triangle runs from its base at y = 9 to its tip at y = 18, x = 185.5.
    ControlRendering::expectPixels (image, {
        { 100, 13, palettePanel }, { 100, 0, paletteOutline }, { 100, 25, paletteOutline }, { 1, 1, backdrop },
        { 185, 8, palettePanel }, { 185, 9, paletteTextDim }, { 174, 9, paletteTextDim }, { 196, 9, paletteTextDim },
        { 185, 16, paletteTextDim }, { 185, 18, palettePanel }, { 174, 16, palettePanel }, { 166, 11, palettePanel },
    });
}

TEST (TolvaneLookAndFeel, ComboBoxTakesItsOwnColoursFirstAndIgnoresThePressedState)
{
    StyledComboBox styled (26);
    // Colours set on the box itself must win over the look-and-feel's table entries.
    styled.box.setColour (juce::ComboBox::backgroundColourId, paletteFill);
    styled.box.setColour (juce::ComboBox::arrowColourId, paletteRed);

    // The same box is drawn idle and pressed; every pixel must agree.
    const auto idle = styled.draw (false);
    const auto pressed = styled.draw (true);

    EXPECT_TRUE (pixelIs (idle, 100, 13, paletteFill));
    EXPECT_TRUE (pixelIs (idle, 185, 12, paletteRed));

    // ASSERT_EQ stops at the first differing pixel instead of reporting thousands.
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ (idle.getPixelAt (x, y), pressed.getPixelAt (x, y)) << "at " << x << ", " << y;
}

TEST (TolvaneLookAndFeel, ArrowPointsUpInABoxLessThanSeventeenPixelsHigh)
{
    // Zone y 7, height 0: base at y = 9, tip at y = 6.
    StyledComboBox styled (12);
    // Red differs from both palettePanel and paletteTextDim, so arrow pixels cannot be mistaken
    // for the box fill.
    styled.box.setColour (juce::ComboBox::arrowColourId, paletteRed);
    const auto image = styled.draw (false);

    // The red probes lie between tip and base. The panel-coloured probes at y 4 and 10 lie past
    // the tip and below the base, so they confirm the triangle is flipped and not merely clipped.
    ControlRendering::expectPixels (image, {
        { 185, 8, paletteRed }, { 180, 8, paletteRed }, { 185, 4, palettePanel }, { 185, 10, palettePanel },
    });
}
