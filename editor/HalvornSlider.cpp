/*
 * Sets the slider's colours and its alt-double-click reset, then paints the track, fill, centre
 * tick, default marker and thumb at positions taken from each value's proportion of the track.
 */
#include "HalvornSlider.h"

#include "Palette.h"

HalvornSlider::HalvornSlider()
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
{
    setColour (juce::Slider::trackColourId,            paletteOutline);
    setColour (juce::Slider::rotarySliderFillColourId, paletteAccent);
    setColour (juce::Slider::thumbColourId,            paletteTextDim);

    setWantsKeyboardFocus (true);
    // Alt-double-click returns to defaultValue as it is at construction (0.0); a later change of
    // defaultValue needs this call again.
    setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::altModifier);
}

HalvornSlider::~HalvornSlider() = default;

void HalvornSlider::paint (juce::Graphics& g)
{
    const auto cy = (float) getHeight() / 2.0f;
    const auto trackWidth = (float) getWidth() - (trackLeft + trackRightMargin);
    const auto proportion = (float) valueToProportionOfLength (getValue());
    // Example: a width of 122 gives a 100-pixel track from x = 10, so a proportion of 0.25 puts
    // valueX at 35.
    const auto valueX = proportion * trackWidth + trackLeft;

    g.setColour (paletteOutline);
    g.fillRoundedRectangle (trackLeft, cy - 1.0f, trackWidth, 2.0f, 2.0f);

    // The fill always grows from the left end, also for ranges centred on zero.
    if (proportion > 0.0f)
    {
        g.setColour (paletteAccent);
        g.fillRoundedRectangle (trackLeft, cy - 1.0f, valueX - trackLeft, 2.0f, 2.0f);
    }

    // The tick marks the track's midpoint, not the value zero, so it lines up with zero only when
    // zero sits at proportion 0.5.
    const auto centreX = trackLeft + trackWidth / 2.0f;
    g.setColour (paletteTextDim.withAlpha ((juce::uint8) 115));
    g.drawLine (centreX, cy - 4.0f, centreX, cy + 4.0f, 1.0f);

    const auto defaultX = (float) valueToProportionOfLength (defaultValue) * trackWidth + trackLeft;
    g.setColour (paletteTextDim.withAlpha ((juce::uint8) 191));
    g.fillEllipse (defaultX - 1.5f, cy - 1.5f, 3.0f, 3.0f);

    const juce::Rectangle<float> thumb (valueX - 6.0f, cy - 2.0f, 12.0f, 4.0f);
    g.setColour (paletteBackground);
    g.fillRoundedRectangle (thumb, 2.0f);
    g.setColour (paletteTextDim);
    g.drawRoundedRectangle (thumb, 2.0f, 1.0f);
}
