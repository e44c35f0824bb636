/*
 * Paints a juce::Slider as a flat rotary disc. Its geometry comes fresh from the component's size
 * through discGeometry, which resized, paint and discBounds share. resized caches the fixed track
 * arc and scale marks in paths, so they change only with the size. paint strokes those paths,
 * rebuilds the value arc from the value's proportion of the range, and adds the default marker
 * and, while hovered or dragged, a bubble showing the value text. The bubble's text comes from
 * valueToText when that is set.
 */
#include "HalvornKnob.h"

#include "Palette.h"

HalvornKnob::HalvornKnob (KnobSize size)
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox),
      kind (size),
      bubbleFont (EditorFonts::label())
{
    setColour (juce::Slider::rotarySliderFillColourId,    paletteAccent);
    setColour (juce::Slider::rotarySliderOutlineColourId, paletteOutline);
    setColour (juce::Slider::textBoxTextColourId,         paletteText);
    setColour (juce::Slider::textBoxOutlineColourId,      paletteOutline);

    // A vertical drag of 300 pixels covers the whole range.
    setMouseDragSensitivity (300);
    setWantsKeyboardFocus (true);
    setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::altModifier);
}

HalvornKnob::~HalvornKnob() = default;

float HalvornKnob::diameterFor (KnobSize size) noexcept
{
    switch (size)
    {
        case KnobSize::Large:  return 64.0f;
        case KnobSize::Medium: return 48.0f;
        case KnobSize::Small:  break;
    }

    return 32.0f;
}

juce::String HalvornKnob::getTextFromValue (double value)
{
    if (valueToText)
        return valueToText (value);

    return juce::Slider::getTextFromValue (value);
}

namespace
{
    // The point at an angle (clockwise from 12 o'clock) and a distance from the centre.
    juce::Point<float> pointAt (float cx, float cy, float angle, float distance) noexcept
    {
        // Angle 0 gives the point straight above the centre and pi/2 the point to its right,
        // because screen y grows downwards.
        return { cx + distance * std::sin (angle), cy - distance * std::cos (angle) };
    }
}

HalvornKnob::DiscGeometry HalvornKnob::discGeometry() const noexcept
{
    // Only the height limits the disc, which is centred in the bounds. Example: a Large knob of 80
    // x 60 gets a diameter of min(52, 64) = 52, radius 26 and centre (40, 30).
    const auto diameter = juce::jmin ((float) getHeight() - 8.0f, diameterFor (kind));
    return { diameter, diameter / 2.0f, (float) getWidth() / 2.0f, (float) getHeight() / 2.0f };
}

juce::Rectangle<float> HalvornKnob::discBounds() const noexcept
{
    const auto [diameter, radius, cx, cy] = discGeometry();
    return { cx - radius, cy - radius, diameter, diameter };
}

void HalvornKnob::resized()
{
    juce::Slider::resized();

    const auto [diameter, radius, cx, cy] = discGeometry();
    juce::ignoreUnused (diameter);

    trackPath.clear();
    // addCentredArc also measures angles clockwise from 12 o'clock, so the track matches pointAt:
    // 270 degrees, with the opening at the bottom.
    trackPath.addCentredArc (cx, cy, radius, radius, 0.0f, startAngle, endAngle, true);

    scalePath.clear();

    for (int i = 0; i < numScaleMarks; ++i)
    {
        // The 270-degree sweep is split into 25 steps of 10.8 degrees, so the 26 marks run from
        // startAngle to endAngle. Each mark is a 0.8-pixel line from 8 to 5 pixels inside the rim.
        const auto angle = ((float) i * sweepAngle) / 25.0f + startAngle;
        scalePath.addLineSegment ({ pointAt (cx, cy, angle, radius - 8.0f), pointAt (cx, cy, angle, radius - 5.0f) }, 0.8f);
    }
}

void HalvornKnob::paint (juce::Graphics& g)
{
    const auto [diameter, radius, cx, cy] = discGeometry();
    const auto bx = cx - radius;
    const auto by = cy - radius;
    // proportion is the value's 0..1 position along the slider's range, skew included; the value
    // arc ends at startAngle + proportion x sweepAngle.
    const auto proportion = (float) valueToProportionOfLength (getValue());

    g.setColour (palettePanel);
    g.fillEllipse (bx, by, diameter, diameter);

    g.setColour (paletteOutline);
    g.drawEllipse (bx, by, diameter, diameter, 1.0f);

    // Passing true also counts focus held by a child. The ring sits 5 pixels outside the disc all
    // round.
    if (hasKeyboardFocus (true))
    {
        const auto ringSize = juce::jmax (diameter + 10.0f, 0.0f);
        g.setColour (paletteAccent.withAlpha ((juce::uint8) 102));
        g.drawEllipse (bx - 5.0f, by - 5.0f, ringSize, ringSize, 1.5f);
    }

    const juce::PathStrokeType thinStroke (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    g.setColour (paletteOutline);
    g.strokePath (trackPath, thinStroke);

    // At proportion 0 the arc would have no length, so only the track shows. A wide faint stroke
    // (alpha 31) under a narrow strong one (alpha 217) gives the arc its glow.
    if (proportion > 0.0f)
    {
        const auto fill = findColour (juce::Slider::rotarySliderFillColourId);

        valuePath.clear();
        valuePath.addCentredArc (cx, cy, radius, radius, 0.0f, startAngle, proportion * sweepAngle + startAngle, true);

        g.setColour (fill.withAlpha ((juce::uint8) 31));
        g.strokePath (valuePath, juce::PathStrokeType (6.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        g.setColour (fill.withAlpha ((juce::uint8) 217));
        g.strokePath (valuePath, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (paletteTextDim.withAlpha ((juce::uint8) 76));
    g.fillPath (scalePath);

    g.setColour (paletteText);
    g.fillEllipse (cx - 2.0f, cy - 2.0f, 4.0f, 4.0f);

    const auto defaultProportion = (float) valueToProportionOfLength (defaultValue);
    // The marker sits 1.25 pixels inside the rim at the default's angle. For example, defaultValue
    // 0.5 on a linear 0..1 range gives 1.25 pi + 0.75 pi = 2 pi, straight up.
    const auto marker = pointAt (cx, cy, defaultProportion * sweepAngle + startAngle, radius - 1.25f);
    g.setColour (paletteTextDim.withAlpha ((juce::uint8) 230));
    g.fillEllipse (marker.x - 1.75f, marker.y - 1.75f, 3.5f, 3.5f);

    if (isMouseOverOrDragging())
    {
        const auto text = getTextFromValue (getValue());

        g.setFont (bubbleFont);
        const auto textWidth = bubbleFont.getStringWidthFloat (text);
        // Above the disc where the knob leaves room for it; otherwise as high and, for a text
        // wider than the knob's margins, as central as the knob's own bounds allow, overlapping
        // the disc's top, so that the whole value stays readable (the knob cannot paint outside
        // its bounds).
        const auto bubbleWidth = textWidth + 12.0f;
        // maxLeft never drops below 0, so jlimit's bounds stay ordered. Example: a knob 64 wide
        // with text 60 wide gives a 72-pixel bubble, maxLeft 0 and left 0; with the disc's top at
        // 4, the bubble's top is 0, overlapping the disc.
        const auto maxLeft = juce::jmax (0.0f, (float) getWidth() - bubbleWidth);
        const juce::Rectangle<float> bubble (juce::jlimit (0.0f, maxLeft, cx - bubbleWidth / 2.0f),
                                             juce::jmax (0.0f, by - 20.0f), bubbleWidth, 16.0f);

        g.setColour (paletteBackground.withAlpha ((juce::uint8) 235));
        g.fillRoundedRectangle (bubble, 5.0f);

        g.setColour (paletteText);
        g.drawText (text, bubble, juce::Justification::centred, true);
    }
}
