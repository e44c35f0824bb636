#include "ControlRendering.h"
#include "HalvornSlider.h"
#include "Palette.h"

#include <gtest/gtest.h>

#include <vector>

using ControlRendering::backdrop;
using ControlRendering::over;
using ControlRendering::pixelIs;

namespace
{
    // 201 x 20: cy = 10, track x 10 to 189 (tw = 179), y 9 to 11; centre tick at x 99.5.
    juce::Image renderSlider (double value, double defaultValue = 0.0, double minimum = 0.0, double maximum = 1.0)
    {
        HalvornSlider slider;
        slider.setRange (minimum, maximum);
        slider.setValue (value, juce::dontSendNotification);
        slider.defaultValue = defaultValue;
        slider.setSize (201, 20);
        return ControlRendering::render (slider);
    }

    const auto tick = paletteTextDim.withAlpha ((juce::uint8) 115);
    const auto marker = paletteTextDim.withAlpha ((juce::uint8) 191);
}

TEST (HalvornSlider, ConstructsALinearHorizontalSliderWithoutTextBox)
{
    HalvornSlider slider;

    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_DOUBLE_EQ (slider.defaultValue, 0.0);
    EXPECT_TRUE (slider.getWantsKeyboardFocus());
    EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), 0.0);
    EXPECT_EQ (slider.findColour (juce::Slider::trackColourId), paletteOutline);
    EXPECT_EQ (slider.findColour (juce::Slider::rotarySliderFillColourId), paletteAccent);
    EXPECT_EQ (slider.findColour (juce::Slider::thumbColourId), paletteTextDim);

    // Its value text is juce::Slider's: the text function, then the suffix.
    slider.setRange (-6.0, 6.0, 0.1);
    slider.textFromValueFunction = [] (double v) { return juce::String (v, 1) + " dB"; };
    EXPECT_EQ (slider.getTextFromValue (6.0), "6.0 dB");
}

TEST (HalvornSlider, ThumbAndFillFollowTheValue)
{
    // On a range of -1 to 1: vx = p * 179 + 10. The thumb (vx - 6, 8, 12, 4) is filled with the
    // background colour inside a 1-pixel dim outline; the accent fill runs from x 10 to vx. At
    // the minimum the thumb spans x 4 to 16, at the maximum W - 18 to W - 6 (183 to 195).
    const struct { double value; std::vector<ControlRendering::Probe> probes; } cases[] {
        { -1.0, {                              // vx 10
            { 5, 9, paletteBackground },       // thumb
            { 7, 9, paletteBackground },
            { 12, 10, paletteBackground },
            { 14, 10, paletteBackground },
            { 2, 9, backdrop },                // left of the thumb
            { 2, 10, backdrop },
            { 18, 9, paletteOutline },         // plain track, no fill
            { 18, 10, paletteOutline },
            { 10, 6, backdrop },               // above the thumb (y 8 to 12)
            { 10, 13, backdrop },              // below it
        } },
        { 0.2, {                               // vx 117.4
            { 114, 9, paletteBackground },
            { 119, 10, paletteBackground },
            { 109, 9, paletteAccent },
            { 125, 10, paletteOutline },
        } },
        { 1.0, {                               // vx 189
            { 184, 9, paletteBackground },     // thumb
            { 186, 9, paletteBackground },
            { 191, 10, paletteBackground },
            { 193, 10, paletteBackground },
            { 197, 10, backdrop },             // right of the thumb
            { 12, 9, paletteAccent },          // the fill covers the track
            { 180, 10, paletteAccent },
            { 181, 9, paletteAccent },
        } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        ControlRendering::expectPixels (renderSlider (c.value, -1.0, -1.0, 1.0), c.probes);
    }
}

TEST (HalvornSlider, FillAlwaysGrowsFromTheLeftEnd)
{
    // A range centred on zero at a value just above the minimum still fills from x = 10.
    const auto image = renderSlider (-5.0, 0.0, -6.0, 6.0);   // p = 1/12, vx = 24.9
    EXPECT_TRUE (pixelIs (image, 12, 9, paletteAccent));
    EXPECT_TRUE (pixelIs (image, 40, 9, paletteOutline));
}

TEST (HalvornSlider, CentreTickMarksTheMiddleOfTheTrack)
{
    // Tick x 99 to 100, y 6 to 14: over the backdrop above and below the track, over the track
    // in it.
    const auto image = renderSlider (0.0, 1.0);
    ControlRendering::expectPixels (image, {
        { 99, 6, over (backdrop, tick) },
        { 99, 13, over (backdrop, tick) },
        { 99, 9, over (paletteOutline, tick) },
        { 99, 5, backdrop },
        { 99, 14, backdrop },
        { 101, 6, backdrop },
    });
}

TEST (HalvornSlider, DefaultMarkerSitsOnTheTrackOverTheFillOrUnderTheThumb)
{
    // Default 0.25: marker centred at (54.75, 10), 3 pixels wide, so pixel (54, 9) is inside it.
    const struct { double value; juce::Colour expected; } cases[] {
        { 0.0,  over (paletteOutline, marker) },   // default above the value: over the plain track
        { 0.75, over (paletteAccent, marker) },    // default below the value: over the accent fill
        { 0.25, paletteBackground },               // value at the default: hidden under the thumb
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        const auto image = renderSlider (c.value, 0.25);
        EXPECT_TRUE (pixelIs (image, 54, 9, c.expected));
    }
}
