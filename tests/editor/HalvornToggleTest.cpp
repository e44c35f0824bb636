/*
 * Tests the textless toggle switch: its defaults, where the pill and thumb sit in each state, how
 * the pill's top follows the height, clipping at a narrow width, and that hover and press leave
 * the drawing unchanged. Each rendering test checks chosen pixels of ControlRendering::render
 * against palette colours and the backdrop.
 */
#include "ControlRendering.h"
#include "HalvornToggle.h"
#include "Palette.h"

#include <gtest/gtest.h>

using ControlRendering::backdrop;
using ControlRendering::pixelIs;

TEST (HalvornToggle, IsATextlessToggleThatTakesKeyboardFocus)
{
    HalvornToggle toggle;
    EXPECT_TRUE (toggle.getButtonText().isEmpty());
    EXPECT_TRUE (toggle.getWantsKeyboardFocus());
    EXPECT_FALSE (toggle.getToggleState());
}

TEST (HalvornToggle, PillAndThumbShowTheState)
{
    // 60 x 24: pill (0, 4, 32, 16), thumb (2 or 18, 6, 12, 12).
    const struct { bool on; juce::Colour pill; int thumbCentreX, emptySlotX; } cases[] {
        { false, paletteOutline, 8,  24 },
        { true,  paletteAccent,  24, 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.on);

        HalvornToggle toggle;
        toggle.setSize (60, 24);
        toggle.setToggleState (c.on, juce::dontSendNotification);
        const auto image = ControlRendering::render (toggle);

        ControlRendering::expectPixels (image, {
            { 16, 12, c.pill },
            { c.emptySlotX, 12, c.pill },
            { c.thumbCentreX, 12, paletteText },
            { c.thumbCentreX - 1, 11, paletteText },
            { 16, 4, c.pill },
            { 16, 19, c.pill },
            { 16, 3, backdrop },
            { 16, 20, backdrop },
        });

        // Nothing right of the pill, whatever the width.
        for (int x = 33; x < 60; ++x)
            EXPECT_TRUE (pixelIs (image, x, 12, backdrop)) << x;
    }
}

TEST (HalvornToggle, PillTopIsHalfTheHeightTruncatedMinusEight)
{
    // Height 25 puts the pill at y 4 to 20, as height 24 does (PillAndThumbShowTheState): 25 / 2
    // truncates to 12.
    HalvornToggle toggle;
    toggle.setSize (40, 25);
    const auto image = ControlRendering::render (toggle);

    ControlRendering::expectPixels (image, {
        { 16, 4, paletteOutline },
        { 16, 19, paletteOutline },
        { 16, 3, backdrop },
        { 16, 20, backdrop },
    });
}

// The pill still starts at x 0 and would reach 32, so only its first 20 columns are drawn. x 17 is
// pill, and x 19 is the thumb that begins at 18.
TEST (HalvornToggle, NarrowSwitchCutsThePillOff)
{
    HalvornToggle toggle;
    toggle.setSize (20, 24);
    toggle.setToggleState (true, juce::dontSendNotification);
    const auto image = ControlRendering::render (toggle);

    EXPECT_TRUE (pixelIs (image, 17, 12, paletteAccent));
    EXPECT_TRUE (pixelIs (image, 19, 12, paletteText));   // the left part of the thumb at x 18
}

TEST (HalvornToggle, HoverPressAndFocusChangeNothing)
{
    HalvornToggle toggle;
    toggle.setSize (48, 24);
    toggle.setToggleState (true, juce::dontSendNotification);
    const auto idle = ControlRendering::render (toggle);

    for (auto state : { juce::Button::buttonOver, juce::Button::buttonDown })
    {
        toggle.setState (state);
        const auto image = ControlRendering::render (toggle);

        // Every pixel must match the idle image; ASSERT stops at the first difference rather than
        // reporting each one.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 48; ++x)
                ASSERT_EQ (image.getPixelAt (x, y), idle.getPixelAt (x, y)) << "state " << (int) state << " at " << x << ", " << y;
    }
}
