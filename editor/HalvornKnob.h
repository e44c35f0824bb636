#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Disc diameter of a knob: 64, 48 or 32 pixels. Any value other than Large and Medium is drawn
// as Small.
enum class KnobSize : int
{
    Large  = 0,
    Medium = 1,
    Small  = 2
};

// The editor's rotary control: a juce::Slider in vertical-drag rotary mode without a text box
// that paints itself as a flat disc with a 270-degree track, a glowing value arc, a scale of 26
// marks, a centre dot, a default marker, a focus ring and a value bubble while the pointer is
// over it (above the disc, or over its top where the knob leaves no room above it). Mouse
// handling, value and range are juce::Slider's.
// Message thread only. The track and the scale depend only on the knob's size, so resized builds
// them; paint rebuilds only the value arc, into a reused path member.
class HalvornKnob : public juce::Slider
{
public:
    explicit HalvornKnob (KnobSize size);
    ~HalvornKnob() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // With valueToText set, its result alone is the knob's value text (no suffix appended);
    // otherwise juce::Slider's text, suffix included.
    juce::String getTextFromValue (double value) override;

    // Disc diameter in pixels for a size.
    static float diameterFor (KnobSize size) noexcept;

    // The disc at the knob's current size, in its own coordinates: centred, as large as its kind
    // and no larger than the height less 8 pixels.
    juce::Rectangle<float> discBounds() const noexcept;

    // Dial angles in radians, clockwise from 12 o'clock: 7:30 to 4:30.
    static constexpr float startAngle = 3.9269907f;   // 1.25 pi
    static constexpr float sweepAngle = 4.712389f;    // 1.5 pi
    static constexpr float endAngle   = 8.6393795f;   // 2.75 pi
    static constexpr int numScaleMarks = 26;

    const KnobSize kind;

    // The value the default marker shows. Whoever changes it also calls
    // setDoubleClickReturnValue (true, newValue, juce::ModifierKeys::altModifier).
    double defaultValue = 0.5;

    std::function<juce::String (double)> valueToText;

private:
    // Disc geometry for the current size: diameter, centre and radius.
    struct DiscGeometry
    {
        float diameter, radius, cx, cy;
    };

    DiscGeometry discGeometry() const noexcept;

    juce::Path trackPath, valuePath, scalePath;
    juce::Font bubbleFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvornKnob)
};
