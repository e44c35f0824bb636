#include "ActivityMeter.h"
#include "ControlRendering.h"
#include "Palette.h"

#include <gtest/gtest.h>

#include <cmath>

using ControlRendering::backdrop;
using ControlRendering::pixelIs;

TEST (ActivityMeter, StartsAtZeroWithItsCaptionAndTimeConstantsOfNineAndTwentyFourTicks)
{
    ActivityMeter meter ("IN");

    EXPECT_EQ (meter.label, "IN");
    EXPECT_FALSE (meter.vertical);
    EXPECT_EQ (meter.target, 0.0f);
    EXPECT_EQ (meter.level, 0.0f);
    EXPECT_NEAR (meter.attack, 1.0 - std::exp (-1.0 / 9.0), 1.0e-7);
    EXPECT_NEAR (meter.release, 1.0 - std::exp (-1.0 / 24.0), 1.0e-7);
}

TEST (ActivityMeter, SetTargetLimitsToZeroToOne)
{
    const struct { float value, target; } cases[] {
        { -0.5f, 0.0f }, { 0.0f, 0.0f }, { 0.3f, 0.3f }, { 1.0f, 1.0f }, { 1.5f, 1.0f },
    };

    ActivityMeter meter ("OUT");

    for (const auto& c : cases)
    {
        meter.setTarget (c.value);
        EXPECT_EQ (meter.target, c.target) << c.value;
    }
}

TEST (ActivityMeter, BallisticsRiseFastAndFallSlowly)
{
    // level += (target - level) * a: after n ticks towards a fixed target the remaining distance
    // is (1 - a)^n of the first, with 1 - a = e^(-1/9) rising and e^(-1/24) falling.
    const struct { float start, target; int ticks; double expected, tolerance; } cases[] {
        { 0.0f, 1.0f,  1, 0.10516,                         1.0e-5 },
        { 0.0f, 1.0f, 10, 1.0 - std::exp (-10.0 / 9.0),    1.0e-5 },   // about 0.67
        { 1.0f, 0.0f,  1, 0.95919,                         1.0e-5 },
        { 1.0f, 0.0f, 24, std::exp (-1.0),                 1.0e-5 },
        { 0.4f, 0.4f,  5, (double) 0.4f,                    0.0 },      // a target equal to the level
    };

    for (const auto& c : cases)
    {
        ActivityMeter meter ("ACTIVITY");
        meter.level = c.start;
        meter.setTarget (c.target);

        for (int i = 0; i < c.ticks; ++i)
            meter.advanceLevel();

        EXPECT_NEAR (meter.level, c.expected, c.tolerance) << c.start << " -> " << c.target << " in " << c.ticks;
    }
}

namespace
{
    // The sizes the meters are drawn at: an upright 18-segment strip and a 32-segment row.
    constexpr int verticalWidth = 44, verticalHeight = 120;
    constexpr int horizontalWidth = 888, horizontalHeight = 16;

    void setOrientationAndSize (ActivityMeter& meter, bool vertical)
    {
        meter.vertical = vertical;
        meter.setSize (vertical ? verticalWidth : horizontalWidth, vertical ? verticalHeight : horizontalHeight);
    }

    struct Segment { int x, y; };

    // A pixel inside segment k of the meter at its size, clear of the segment's rounded corners
    // and anti-aliased edges.
    Segment segmentCentre (const ActivityMeter& meter, int k)
    {
        const auto w = meter.getWidth(), h = meter.getHeight();

        if (meter.vertical)
        {
            const auto s = ((float) (h - 11) - 34.0f) / 18.0f;
            const auto centre = (float) (h - 11) - (float) k * (s + 2.0f) - s / 2.0f;
            return { w / 2, (int) std::floor (centre) };
        }

        const auto s = ((float) (w - 72) - 62.0f) * 0.03125f;
        const auto centre = 72.0f + (float) k * (s + 2.0f) + s / 2.0f;
        return { (int) std::floor (centre), h / 2 };
    }

    int countLit (ActivityMeter& meter)
    {
        const auto image = ControlRendering::render (meter);
        const auto n = meter.vertical ? 18 : 32;
        int lit = 0;

        for (int k = 0; k < n; ++k)
        {
            const auto at = segmentCentre (meter, k);

            if (image.getPixelAt (at.x, at.y) != paletteOutline)
                ++lit;
        }

        return lit;
    }
}

TEST (ActivityMeter, LitCountIsTheNearestIntegerWithTiesToEven)
{
    const struct { bool vertical; float level; int lit; } cases[] {
        { true,  0.0f,      0 },
        { true,  0.75f,    14 },    // 13.5 goes to the even 14
        { true,  0.5f,      9 },
        { true,  1.0f,     18 },
        { false, 0.015625f, 0 },    // 0.5 goes to the even 0
        { false, 0.046875f, 2 },    // 1.5 goes to 2
        { false, 0.078125f, 2 },    // 2.5 goes to 2
        { false, 1.0f,     32 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.vertical ? "vertical " : "horizontal ") + juce::String (c.level));

        ActivityMeter meter ("M");
        setOrientationAndSize (meter, c.vertical);
        meter.level = c.level;

        EXPECT_EQ (ActivityMeter::litSegmentCount (c.level, c.vertical ? 18 : 32), c.lit);
        EXPECT_EQ (countLit (meter), c.lit);
    }
}

TEST (ActivityMeter, LitSegmentsTakeTheirZoneColourAndUnlitOnesTheOutlineGrey)
{
    const struct { bool vertical; int k; juce::Colour lit; } cases[] {
        { true,   0, paletteAccent }, { true,  13, paletteAccent }, { true,  14, paletteGold },
        { true,  16, paletteGold },   { true,  17, paletteRed },
        { false,  0, paletteAccent }, { false, 24, paletteAccent }, { false, 25, paletteGold },
        { false, 29, paletteGold },   { false, 30, paletteRed },    { false, 31, paletteRed },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.vertical ? "vertical " : "horizontal ") + juce::String (c.k));

        ActivityMeter meter ("M");
        setOrientationAndSize (meter, c.vertical);
        const auto at = segmentCentre (meter, c.k);

        meter.level = 1.0f;
        EXPECT_TRUE (pixelIs (ControlRendering::render (meter), at.x, at.y, c.lit, 0));

        meter.level = 0.0f;
        EXPECT_TRUE (pixelIs (ControlRendering::render (meter), at.x, at.y, paletteOutline, 0));
    }
}

TEST (ActivityMeter, VerticalSegmentsFillTheStripAboveTheCaption)
{
    // 44 x 120: H = 109, s = 75 / 18 = 4.1667; 38 wide at x = 3. The lowest spans y 104.83 to
    // 109, the highest 0 to 4.17, with 2-pixel gaps between.
    ActivityMeter meter ("IN");
    setOrientationAndSize (meter, true);
    meter.level = 1.0f;
    const auto image = ControlRendering::render (meter);

    EXPECT_TRUE (pixelIs (image, 22, 108, paletteAccent, 0));     // lowest segment's last row
    EXPECT_TRUE (pixelIs (image, 22, 105, paletteAccent, 0));
    EXPECT_TRUE (pixelIs (image, 22, 103, backdrop, 0));          // gap 102.83 to 104.83
    EXPECT_TRUE (pixelIs (image, 22, 0, paletteRed, 0));          // highest segment's first row
    EXPECT_TRUE (pixelIs (image, 22, 3, paletteRed, 0));
    EXPECT_TRUE (pixelIs (image, 22, 5, backdrop, 0));            // gap 4.17 to 6.17

    const auto centre = segmentCentre (meter, 7);
    EXPECT_TRUE (pixelIs (image, 4, centre.y, paletteAccent, 0));
    EXPECT_TRUE (pixelIs (image, 39, centre.y, paletteAccent, 0));
    EXPECT_TRUE (pixelIs (image, 2, centre.y, backdrop, 0));
    EXPECT_TRUE (pixelIs (image, 41, centre.y, backdrop, 0));

    // The caption strip's sides hold no segment.
    EXPECT_TRUE (pixelIs (image, 2, 114, backdrop, 0));
    EXPECT_TRUE (pixelIs (image, 41, 114, backdrop, 0));
}

TEST (ActivityMeter, HorizontalSegmentsFillTheRowRightOfTheCaption)
{
    // 888 x 16: W = 816, s = 754 / 32 = 23.5625, 12 high at y = 2; the first starts at x = 72,
    // the last ends at x = 888.
    ActivityMeter meter ("ACTIVITY");
    setOrientationAndSize (meter, false);
    meter.level = 1.0f;
    const auto image = ControlRendering::render (meter);

    EXPECT_TRUE (pixelIs (image, 72, 8, paletteAccent, 0));
    EXPECT_TRUE (pixelIs (image, 94, 8, paletteAccent, 0));       // first spans 72 to 95.56
    EXPECT_TRUE (pixelIs (image, 96, 8, backdrop, 0));            // gap 95.56 to 97.56
    EXPECT_TRUE (pixelIs (image, 887, 8, paletteRed, 1));         // last ends at 888
    EXPECT_TRUE (pixelIs (image, 865, 8, paletteRed, 0));         // last starts at 864.44

    const auto centre = segmentCentre (meter, 10);
    EXPECT_TRUE (pixelIs (image, centre.x, 2, paletteAccent, 0));
    EXPECT_TRUE (pixelIs (image, centre.x, 13, paletteAccent, 0));
    EXPECT_TRUE (pixelIs (image, centre.x, 1, backdrop, 0));
    EXPECT_TRUE (pixelIs (image, centre.x, 14, backdrop, 0));
}

TEST (ActivityMeter, TooSmallForItsSegmentsDrawsNoSegment)
{
    // A vertical meter 45 pixels high, or a horizontal one 134 wide, has no room left for
    // segments after the gaps.
    const struct { bool vertical; int w, h; } cases[] { { true, 44, 45 }, { false, 134, 16 } };

    for (const auto& c : cases)
    {
        ActivityMeter meter ("");
        meter.vertical = c.vertical;
        meter.level = 1.0f;
        meter.setSize (c.w, c.h);
        const auto image = ControlRendering::render (meter);

        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ (image.getPixelAt (x, y), backdrop) << x << ", " << y;
    }
}
