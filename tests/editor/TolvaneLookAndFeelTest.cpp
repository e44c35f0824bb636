#include "ControlRendering.h"
#include "Palette.h"
#include "TolvaneLookAndFeel.h"

#include <gtest/gtest.h>

using ControlRendering::backdrop;
using ControlRendering::pixelIs;

TEST (Palette, HoldsTheTenColoursAsOpaqueArgb)
{
    const struct { juce::Colour colour; juce::uint32 argb; } cases[] {
        { paletteBackground, 0xff0a0a0c }, { palettePanel,   0xff131316 }, { paletteFill,    0xff1c1c1f },
        { paletteOutline,    0xff2a2a2e }, { paletteAccent,  0xff2f6fff }, { paletteText,    0xffe8e8ea },
        { paletteTextDim,    0xff9b9ba0 }, { paletteOrange,  0xffb85c3f }, { paletteGold,    0xffd4af37 },
        { paletteRed,        0xffff4f4f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.colour.getARGB(), c.argb);

    // A translucent variant keeps red, green and blue and takes the new alpha byte.
    EXPECT_EQ (paletteAccent.withAlpha ((juce::uint8) 102).getARGB(), 0x662f6fffu);
}

TEST (Palette, FontsUseTheDefaultTypefaceAtTheirHeightAndStyle)
{
    const struct { juce::Font font; float height; bool bold; } cases[] {
        { EditorFonts::title(), 24.0f, true },  { EditorFonts::sectionHeader(), 13.0f, true },
        { EditorFonts::label(), 11.0f, true },  { EditorFonts::smallLabel(),    10.0f, true },
        { EditorFonts::axis(),  10.0f, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height);
        EXPECT_EQ (c.font.isBold(), c.bold);
        EXPECT_FALSE (c.font.isItalic());
    }
}

TEST (TolvaneLookAndFeel, SetsItsThirteenColoursAndKeepsTheRestOfTheDarkScheme)
{
    TolvaneLookAndFeel lookAndFeel;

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

    for (const auto& entry : table)
        EXPECT_EQ (lookAndFeel.findColour (entry.id), entry.colour) << "colour id 0x" << juce::String::toHexString (entry.id);

    juce::LookAndFeel_V4 stock;

    for (auto id : { (int) juce::ResizableWindow::backgroundColourId, (int) juce::Slider::thumbColourId,
                     (int) juce::Label::textColourId, (int) juce::TooltipWindow::backgroundColourId })
        EXPECT_EQ (lookAndFeel.findColour (id), stock.findColour (id));
}

namespace
{
    juce::Image drawBackground (TolvaneLookAndFeel& lookAndFeel, juce::TextButton& button,
                                juce::Colour backgroundColour, bool highlighted, bool down)
    {
        juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (backdrop);
        lookAndFeel.drawButtonBackground (g, button, backgroundColour, highlighted, down);
        return image;
    }
}

TEST (TolvaneLookAndFeel, ButtonBackgroundFillFollowsTheFirstRuleThatApplies)
{
    TolvaneLookAndFeel lookAndFeel;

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

        juce::TextButton button;
        button.setSize (100, 30);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setLookAndFeel (&lookAndFeel);

        if (c.ownColours)
        {
            button.setColour (juce::TextButton::buttonOnColourId, ownOn);
            button.setColour (juce::TextButton::buttonColourId, ownOff);
        }

        const auto image = drawBackground (lookAndFeel, button, c.background, c.highlighted, c.down);

        EXPECT_TRUE (pixelIs (image, 50, 15, c.expected));
        EXPECT_TRUE (pixelIs (image, 6, 15, c.expected));

        // The 1-pixel outline 0.5 pixels inside the edge is always the fixed outline grey.
        EXPECT_TRUE (pixelIs (image, 50, 0, paletteOutline));
        EXPECT_TRUE (pixelIs (image, 50, 29, paletteOutline));
        EXPECT_TRUE (pixelIs (image, 0, 15, paletteOutline));
        EXPECT_TRUE (pixelIs (image, 99, 15, paletteOutline));

        // Corner radius 10: the corner pixels stay empty.
        EXPECT_TRUE (pixelIs (image, 1, 1, backdrop));
        EXPECT_TRUE (pixelIs (image, 98, 28, backdrop));

        button.setLookAndFeel (nullptr);
    }
}

TEST (TolvaneLookAndFeel, ComboBoxIsAFlatRoundedBoxWithADownArrowInTheButtonArea)
{
    TolvaneLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.setBounds (0, 0, 200, 26);

    const auto image = ControlRendering::render (box);

    EXPECT_TRUE (pixelIs (image, 100, 13, palettePanel));
    EXPECT_TRUE (pixelIs (image, 100, 0, paletteOutline));
    EXPECT_TRUE (pixelIs (image, 100, 25, paletteOutline));
    EXPECT_TRUE (pixelIs (image, 1, 1, backdrop));

    // The base class leaves the rightmost 29 pixels to the button, so the arrow zone is x 171 to
    // 200, y 7 to 19: the triangle runs from its base at y = 9 to its tip at y = 18, x = 185.5.
    EXPECT_TRUE (pixelIs (image, 185, 8, palettePanel));
    EXPECT_TRUE (pixelIs (image, 185, 9, paletteTextDim));
    EXPECT_TRUE (pixelIs (image, 174, 9, paletteTextDim));
    EXPECT_TRUE (pixelIs (image, 196, 9, paletteTextDim));
    EXPECT_TRUE (pixelIs (image, 185, 16, paletteTextDim));
    EXPECT_TRUE (pixelIs (image, 185, 18, palettePanel));
    EXPECT_TRUE (pixelIs (image, 174, 16, palettePanel));
    EXPECT_TRUE (pixelIs (image, 166, 11, palettePanel));

    box.setLookAndFeel (nullptr);
}

TEST (TolvaneLookAndFeel, ComboBoxTakesItsOwnColoursFirstAndIgnoresThePressedState)
{
    TolvaneLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.setBounds (0, 0, 200, 26);
    box.setColour (juce::ComboBox::backgroundColourId, paletteFill);
    box.setColour (juce::ComboBox::arrowColourId, paletteRed);

    const auto drawn = [&] (bool pressed)
    {
        juce::Image image (juce::Image::ARGB, 200, 26, true);
        juce::Graphics g (image);
        g.fillAll (backdrop);
        lookAndFeel.drawComboBox (g, 200, 26, pressed, 171, 0, 29, 26, box);
        return image;
    };

    const auto idle = drawn (false);
    const auto pressed = drawn (true);

    EXPECT_TRUE (pixelIs (idle, 100, 13, paletteFill));
    EXPECT_TRUE (pixelIs (idle, 185, 12, paletteRed));

    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ (idle.getPixelAt (x, y), pressed.getPixelAt (x, y)) << "at " << x << ", " << y;

    box.setLookAndFeel (nullptr);
}

TEST (TolvaneLookAndFeel, ArrowPointsUpInABoxLessThanSeventeenPixelsHigh)
{
    TolvaneLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.setBounds (0, 0, 200, 12);

    // Zone y 7, height 0: base at y = 9, tip at y = 6.
    juce::Image image (juce::Image::ARGB, 200, 12, true);
    juce::Graphics g (image);
    g.fillAll (backdrop);
    box.setColour (juce::ComboBox::arrowColourId, paletteRed);
    lookAndFeel.drawComboBox (g, 200, 12, false, 171, 0, 29, 12, box);

    EXPECT_TRUE (pixelIs (image, 185, 8, paletteRed));
    EXPECT_TRUE (pixelIs (image, 180, 8, paletteRed));
    EXPECT_TRUE (pixelIs (image, 185, 4, palettePanel));
    EXPECT_TRUE (pixelIs (image, 185, 10, palettePanel));

    box.setLookAndFeel (nullptr);
}
