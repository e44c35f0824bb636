#include "ControlRendering.h"
#include "DesktopSupport.h"
#include "HalvornKnob.h"
#include "Palette.h"

#include <gtest/gtest.h>

using ControlRendering::backdrop;
using ControlRendering::over;
using ControlRendering::pixelIs;

namespace
{
    // Pixel whose square lies between distance d and d + 1 to the right of an integer centre.
    juce::Point<int> threeOClock (int cx, int cy, int d) { return { cx + d, cy }; }
    juce::Point<int> nineOClock (int cx, int cy, int d)  { return { cx - d - 1, cy }; }

    const auto arcGlow = paletteAccent.withAlpha ((juce::uint8) 31);
    const auto arcCore = paletteAccent.withAlpha ((juce::uint8) 217);

    // Track grey with both passes of the value arc over it.
    juce::Colour litTrack() { return over (over (paletteOutline, arcGlow), arcCore); }
}

TEST (HalvornKnob, ConstructsAVerticalDragRotaryWithoutTextBox)
{
    HalvornKnob knob (KnobSize::Medium);

    EXPECT_EQ (knob.kind, KnobSize::Medium);
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_DOUBLE_EQ (knob.defaultValue, 0.5);
    EXPECT_FALSE (knob.valueToText);
    EXPECT_TRUE (knob.getWantsKeyboardFocus());
    EXPECT_TRUE (knob.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (knob.getDoubleClickReturnValue(), 0.5);
    EXPECT_EQ (knob.findColour (juce::Slider::rotarySliderFillColourId), paletteAccent);
    EXPECT_EQ (knob.findColour (juce::Slider::rotarySliderOutlineColourId), paletteOutline);
    EXPECT_EQ (knob.findColour (juce::Slider::textBoxTextColourId), paletteText);
    EXPECT_EQ (knob.findColour (juce::Slider::textBoxOutlineColourId), paletteOutline);
}

TEST (HalvornKnob, ValueTextIsTheFunctionsResultAloneOrTheSlidersOwnText)
{
    HalvornKnob knob (KnobSize::Small);
    knob.setRange (0.0, 1.0, 0.001);
    knob.setTextValueSuffix ("%");

    // Without valueToText: juce::Slider's number formatting (3 decimals for a 0.001 interval)
    // followed by the suffix.
    EXPECT_EQ (knob.getTextFromValue (0.25), "0.250%");

    knob.textFromValueFunction = [] (double v) { return juce::String (v * 4.0, 1); };
    EXPECT_EQ (knob.getTextFromValue (0.25), "1.0%");

    // With valueToText: exactly its result, no suffix.
    knob.valueToText = [] (double v) { return juce::String (juce::roundToInt (v * 100.0)) + " pct"; };
    EXPECT_EQ (knob.getTextFromValue (0.25), "25 pct");
    EXPECT_EQ (knob.getTextFromValue (0.0), "0 pct");

    // The virtual is what the knob's own users (the bubble, accessibility) go through.
    juce::Slider& asSlider = knob;
    EXPECT_EQ (asSlider.getTextFromValue (1.0), "100 pct");
}

TEST (HalvornKnob, DiscShrinksToHeightMinusEightWithEveryRadiusBasedElement)
{
    // Even sizes put the centre on a pixel corner: pixel cx + d covers distances d to d + 1.
    const struct { KnobSize size; int w, h, radius; } cases[] {
        { KnobSize::Large,  100, 100, 32 },
        { KnobSize::Large,  100,  60, 26 },
        { KnobSize::Medium,  80,  56, 24 },
        { KnobSize::Medium,  80,  40, 16 },
        { KnobSize::Small,   60,  60, 16 },
        { KnobSize::Small,   60,  30, 11 },
        { (KnobSize) 7,      60,  60, 16 },   // unknown sizes draw as Small
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.size) + " " + juce::String (c.w) + "x" + juce::String (c.h));

        HalvornKnob knob (c.size);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.0, juce::dontSendNotification);
        knob.setSize (c.w, c.h);

        const auto image = ControlRendering::render (knob);
        const auto cx = c.w / 2, cy = c.h / 2, r = c.radius;

        // Track of thickness 2 on the rim: distances r - 1 to r + 1.
        const auto track = threeOClock (cx, cy, r - 1);
        EXPECT_TRUE (pixelIs (image, track.x, track.y, paletteOutline));

        // Disc inside the track, nothing outside it.
        const auto disc = threeOClock (cx, cy, r - 3);
        EXPECT_TRUE (pixelIs (image, disc.x, disc.y, palettePanel));
        const auto outside = threeOClock (cx, cy, r + 2);
        EXPECT_TRUE (pixelIs (image, outside.x, outside.y, backdrop));

        // Below the centre, between the dial's ends (the 6 o'clock gap), only the disc and rim.
        EXPECT_TRUE (pixelIs (image, cx, cy + r - 3, palettePanel));
        EXPECT_TRUE (pixelIs (image, cx, cy + r + 2, backdrop));

        // Centre dot.
        EXPECT_TRUE (pixelIs (image, cx, cy, paletteText));
        EXPECT_TRUE (pixelIs (image, cx - 1, cy - 1, paletteText));
    }
}

TEST (HalvornKnob, ValueArcCoversTheTrackFromTheStartToTheValue)
{
    // p = 0: track only; p = 0.5: 7:30 through 9 o'clock to 12 o'clock; p = 1: the whole track.
    const struct { double value; bool litAtNine, litAtThree; } cases[] {
        { 0.0, false, false },
        { 0.5, true,  false },
        { 1.0, true,  true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);

        HalvornKnob knob (KnobSize::Medium);
        knob.setRange (0.0, 1.0);
        knob.setValue (c.value, juce::dontSendNotification);
        knob.setSize (80, 80);

        const auto image = ControlRendering::render (knob);
        const int cx = 40, cy = 40, r = 24;

        const auto nine = nineOClock (cx, cy, r - 1);
        const auto three = threeOClock (cx, cy, r - 1);
        EXPECT_TRUE (pixelIs (image, nine.x, nine.y, c.litAtNine ? litTrack() : paletteOutline));
        EXPECT_TRUE (pixelIs (image, three.x, three.y, c.litAtThree ? litTrack() : paletteOutline));

        // The glow (6.5 wide) reaches past the track, over the backdrop.
        const auto glowNine = nineOClock (cx, cy, r + 2);
        const auto glowThree = threeOClock (cx, cy, r + 2);
        EXPECT_TRUE (pixelIs (image, glowNine.x, glowNine.y, c.litAtNine ? over (backdrop, arcGlow) : backdrop));
        EXPECT_TRUE (pixelIs (image, glowThree.x, glowThree.y, c.litAtThree ? over (backdrop, arcGlow) : backdrop));

        // Never anything in the gap at 6 o'clock.
        EXPECT_TRUE (pixelIs (image, cx, cy + r + 2, backdrop));
        EXPECT_TRUE (pixelIs (image, cx - 1, cy + r + 1, backdrop));
    }
}

TEST (HalvornKnob, ArcColourIsTheKnobsOwnFillColour)
{
    HalvornKnob knob (KnobSize::Medium);
    knob.setRange (0.0, 1.0);
    knob.setValue (1.0, juce::dontSendNotification);
    knob.setColour (juce::Slider::rotarySliderFillColourId, paletteGold);
    knob.setSize (80, 80);

    const auto image = ControlRendering::render (knob);
    const auto expected = over (over (paletteOutline, paletteGold.withAlpha ((juce::uint8) 31)),
                                paletteGold.withAlpha ((juce::uint8) 217));
    EXPECT_TRUE (pixelIs (image, 40 + 23, 40, expected));
}

TEST (HalvornKnob, ScaleMarksLieBetweenEightAndFivePixelsInsideTheRim)
{
    // Mark 0 sits at the dial's start, 7:30, along the diagonal towards the lower left. With an
    // odd size the centre is a pixel centre, so the mark's pixels can be found on the diagonal.
    HalvornKnob knob (KnobSize::Large);
    knob.setRange (0.0, 1.0);
    knob.setSize (101, 101);

    const auto image = ControlRendering::render (knob);
    const float cx = 50.5f, cy = 50.5f;   // r = 32: the mark spans distances 24 to 27

    const auto onDiagonal = [&] (float distance)
    {
        const auto step = distance / std::sqrt (2.0f);
        return juce::Point<int> ((int) std::floor (cx - step), (int) std::floor (cy + step));
    };

    // On the mark (distance 24 to 27) the disc is tinted by the dim grey at alpha 76, at least
    // half-covered; inside it and outside it, plain disc.
    const auto mark = onDiagonal (25.5f);
    const auto markColour = image.getPixelAt (mark.x, mark.y);
    const auto halfTint = over (palettePanel, paletteTextDim.withAlpha ((juce::uint8) 76), 0.5f);
    EXPECT_GE (markColour.getRed(), halfTint.getRed()) << ControlRendering::describe (markColour);

    const auto inner = onDiagonal (22.0f);
    EXPECT_TRUE (pixelIs (image, inner.x, inner.y, palettePanel));
}

TEST (HalvornKnob, DefaultMarkerFollowsDefaultValue)
{
    // Default 0.5 on a linear range: at 12 o'clock, 1.25 pixels inside the rim. Default 1: at
    // the dial's end, 4:30.
    const struct { double defaultValue; bool atTwelve; } cases[] { { 0.5, true }, { 1.0, false } };

    for (const auto& c : cases)
    {
        HalvornKnob knob (KnobSize::Large);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.0, juce::dontSendNotification);
        knob.defaultValue = c.defaultValue;
        knob.setSize (101, 101);

        const auto image = ControlRendering::render (knob);

        // Centre (50.5, 50.5), r 32: the marker's centre at 12 o'clock is (50.5, 19.75), so
        // pixel (50, 18) lies (all but its far corners) inside the 3.5-pixel dot, over the track
        // (y 17.5 to 19.5 there).
        const auto expectedAtTwelve = over (paletteOutline, paletteTextDim.withAlpha ((juce::uint8) 230));
        EXPECT_TRUE (pixelIs (image, 50, 18, c.atTwelve ? expectedAtTwelve : paletteOutline, 4)) << c.defaultValue;
    }
}

TEST (HalvornKnob, NoBubbleOrFocusRingWithoutPointerOrFocus)
{
    HalvornKnob knob (KnobSize::Medium);
    knob.setRange (0.0, 1.0);
    knob.setSize (81, 100);

    const auto image = ControlRendering::render (knob);

    // The bubble would sit 20 pixels above the disc (by = 26), the focus ring 5 pixels outside.
    for (int x = 20; x < 60; ++x)
        EXPECT_TRUE (pixelIs (image, x, 14, backdrop)) << x;

    EXPECT_TRUE (pixelIs (image, 40 + 29, 50, backdrop));
}

//==================================================================================================
// The pointer and keyboard focus need a real window: these run under a display (Xvfb in CI).

namespace
{
    // A knob in a window of its own; an active window is in front with the keyboard focus.
    struct KnobOnScreen
    {
        explicit KnobOnScreen (bool active, KnobSize size = KnobSize::Medium,
                               juce::Rectangle<int> bounds = { 20, 20, 81, 100 })   // disc top by = 26: the bubble fits
            : knob (size)
        {
            knob.setRange (0.0, 1.0, 0.001);
            knob.setValue (0.25, juce::dontSendNotification);
            knob.valueToText = [] (double v) { return juce::String (juce::roundToInt (v * 100.0)) + "%"; };
            knob.setBounds (bounds);

            window.setBounds (100, 100, 200, 160);
            window.addAndMakeVisible (knob);
            DesktopSupport::showOnDesktop (window, active);
        }

        ~KnobOnScreen()
        {
            window.removeFromDesktop();
        }

        juce::Component window;
        HalvornKnob knob;
    };
}

TEST (HalvornKnobOnDisplay, BubbleShowsTheValueTextAboveTheDiscWhileThePointerIsOver)
{
    if (! DesktopSupport::displayAvailable())
        GTEST_SKIP() << "no display";

    KnobOnScreen screen (false);
    ASSERT_TRUE (DesktopSupport::movePointerTo (screen.window, { 60.0f, 70.0f }));
    ASSERT_TRUE (screen.knob.isMouseOverOrDragging());

    // Bubble (cx - tw / 2 - 6, by - 20, tw + 12, 16) with cx = 40.5, by = 26: y 6 to 22.
    const auto tw = EditorFonts::label().getStringWidthFloat ("25%");
    const auto left = 40.5f - tw / 2.0f - 6.0f;
    const auto right = left + tw + 12.0f;
    const auto bubble = ControlRendering::over (backdrop, paletteBackground.withAlpha ((juce::uint8) 235));

    auto image = ControlRendering::render (screen.knob);
    ControlRendering::expectPixels (image, {
        { (int) std::ceil (left) + 2, 14, bubble },
        { (int) std::floor (right) - 3, 14, bubble },
        { 40, 7, bubble },
        { 40, 20, bubble },
        { (int) std::floor (left) - 2, 14, backdrop },
        { (int) std::ceil (right) + 1, 14, backdrop },
        { 40, 4, backdrop },
    });

    // The text is light and inside the bubble.
    bool inked = false;

    for (int y = 6; y < 22; ++y)
        for (int x = (int) left; x < (int) right; ++x)
            inked = inked || image.getPixelAt (x, y).getRed() > 0xa0;

    EXPECT_TRUE (inked);

    // Pointer away: no bubble.
    ASSERT_TRUE (DesktopSupport::movePointerTo (screen.window, { 190.0f, 150.0f }));
    ASSERT_FALSE (screen.knob.isMouseOverOrDragging());
    image = ControlRendering::render (screen.knob);
    EXPECT_TRUE (pixelIs (image, 40, 14, backdrop));
}

TEST (HalvornKnobOnDisplay, TheWholeValueTextShowsInKnobsWithNoRoomAboveTheDisc)
{
    if (! DesktopSupport::displayAvailable())
        GTEST_SKIP() << "no display";

    // The knobs' sizes in the editor, where the disc's top lies 4 to 19 pixels below the knob's
    // top: the bubble would reach above the knob's bounds and lose some or all of its text. The
    // light ink of the value text must be as much as the text drawn alone in the bubble's font
    // (its ink does not depend on where in the knob the text lands, to within the rounding of
    // its edges), and it must lie in one 16-pixel band inside the knob. Only the rows above the
    // centre dot, which is as light, are searched.
    const struct { KnobSize size; int w, h; } knobs[] {
        { KnobSize::Medium, 140, 56 },   // the Saturator page's knobs
        { KnobSize::Large, 80, 76 },     // ADVANCED's LIFT
        { KnobSize::Medium, 80, 76 },    // ADVANCED's CHARACTER and MIX
        { KnobSize::Medium, 108, 86 },   // SIMPLE's CHARACTER and MIX
        { KnobSize::Small, 80, 70 },     // the EQ page's knobs, both sizes
        { KnobSize::Medium, 80, 70 },
        { KnobSize::Small, 36, 40 },     // with barely the bubble's width
    };

    const auto isLight = [] (juce::Colour c) { return c.getRed() > 0xa0; };

    for (const auto& k : knobs)
    {
        SCOPED_TRACE (juce::String (k.w) + "x" + juce::String (k.h));

        KnobOnScreen screen (false, k.size, { 20, 20, k.w, k.h });
        ASSERT_TRUE (DesktopSupport::movePointerTo (screen.window, { 20.0f + (float) k.w / 2.0f + 3.0f, 20.0f + (float) k.h - 3.0f }));
        ASSERT_TRUE (screen.knob.isMouseOverOrDragging());

        const auto text = screen.knob.getTextFromValue (screen.knob.getValue());
        const auto alone = ControlRendering::textAlone (text, EditorFonts::label(), paletteText, 80, 16,
                                                        juce::Justification::centred, paletteBackground);
        const auto expectedInk = ControlRendering::inkIn (alone, alone.getBounds(), isLight).count;
        ASSERT_GT (expectedInk, 20);

        const auto ink = ControlRendering::inkIn (ControlRendering::render (screen.knob), { 0, 0, k.w, k.h / 2 - 2 }, isLight);
        EXPECT_NEAR (ink.count, expectedInk, 4);
        EXPECT_LE (ink.bottom - ink.top, 16) << "the light ink spreads over rows " << ink.top << " to " << ink.bottom - 1;
    }
}

TEST (HalvornKnobOnDisplay, FocusRingSurroundsTheDiscWhileTheKnobHasKeyboardFocus)
{
    if (! DesktopSupport::displayAvailable())
        GTEST_SKIP() << "no display";

    KnobOnScreen screen (true);
    screen.knob.grabKeyboardFocus();
    DesktopSupport::pumpMessagesFor (100);
    ASSERT_TRUE (screen.knob.hasKeyboardFocus (true));

    // Centre (40.5, 50), r = 24: the ring is 1.5 wide at distance 29 (28.25 to 29.75).
    const auto ring = ControlRendering::over (backdrop, paletteAccent.withAlpha ((juce::uint8) 102));
    auto image = ControlRendering::render (screen.knob);
    ControlRendering::expectPixels (image, {
        { 69, 50, ring },
        { 11, 50, ring },
        { 67, 50, backdrop },
        { 71, 50, backdrop },
    });

    // Focus moves on to another control: the ring goes.
    juce::Component other;
    other.setWantsKeyboardFocus (true);
    other.setBounds (150, 0, 20, 20);
    screen.window.addAndMakeVisible (other);
    other.grabKeyboardFocus();
    DesktopSupport::pumpMessagesFor (50);
    ASSERT_FALSE (screen.knob.hasKeyboardFocus (true));
    image = ControlRendering::render (screen.knob);
    EXPECT_TRUE (pixelIs (image, 69, 50, backdrop));
}
