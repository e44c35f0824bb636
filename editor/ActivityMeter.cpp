/*
 * Keeps a meter's shown level easing towards a target limited to 0..1 and draws it as a row or
 * column of lit segments. setTarget only stores the goal; each advanceLevel call moves level one
 * exponential step and asks for a repaint only when the rounded segment count changes. paint
 * derives the same count from level, so what is drawn matches what triggered the repaint. The
 * vertical flag, read on every call, picks the segment count, the caption area and the font.
 */
#include "ActivityMeter.h"

#include "Palette.h"
#include "RangeLimit.h"

#include <cmath>

// Each coefficient is 1 - exp(-1/N), so N steps close about 63% of the gap: attack ≈ 0.105 (N = 9)
// for rising, release ≈ 0.041 (N = 24) for falling.
ActivityMeter::ActivityMeter (const juce::String& caption)
    : label (caption),
      attack (1.0f - std::exp (-1.0f / 9.0f)),
      release (1.0f - std::exp (-1.0f / 24.0f)),
      verticalFont (EditorFonts::smallLabel()),
      horizontalFont (EditorFonts::label())
{
}

ActivityMeter::~ActivityMeter() = default;

void ActivityMeter::setTarget (float value) noexcept
{
    target = limitTo (value, 0.0f, 1.0f);
}

void ActivityMeter::advanceLevel()
{
    const auto n = vertical ? verticalSegments : horizontalSegments;
    const auto litBefore = litSegmentCount (level, n);

    // Example: level 0.2 and target 0.8 use attack, so 0.2 + 0.6 x 0.105 ≈ 0.263; with 18 segments
    // the lit count goes from lrint(3.6) = 4 to lrint(4.73) = 5, so the meter repaints.
    level = level + (target - level) * (target > level ? attack : release);

    // The picture shows only the number of lit segments.
    if (litSegmentCount (level, n) != litBefore)
        repaint();
}

// Example: level 0.25 with 18 segments gives exactly 4.5, which becomes 4.
int ActivityMeter::litSegmentCount (float levelToShow, int numSegments) noexcept
{
    // lrint under the default rounding mode rounds halfway cases to even.
    return (int) std::lrint (levelToShow * (float) numSegments);
}

juce::Colour ActivityMeter::litSegmentColour (int k, int numSegments) noexcept
{
    // position is segment k's top as a fraction of the bar: with 18 segments k = 17 gives 1.0
    // (red), k = 14 to 16 give 0.83 to 0.94 (gold), k = 13 gives 0.78 (accent).
    const auto position = (float) (k + 1) / (float) numSegments;

    if (position > 0.95f)
        return paletteRed;

    if (position > 0.8f)
        return paletteGold;

    return paletteAccent;
}

juce::Rectangle<int> ActivityMeter::captionArea() const noexcept
{
    if (vertical)
        return { 0, getHeight() - verticalCaptionHeight, getWidth(), verticalCaptionHeight };

    return { 0, 0, horizontalCaptionWidth, getHeight() };
}

void ActivityMeter::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto n = vertical ? verticalSegments : horizontalSegments;
    const auto lit = litSegmentCount (level, n);

    g.setColour (paletteTextDim);

    if (vertical)
    {
        g.setFont (verticalFont);
        g.drawText (label, captionArea(), juce::Justification::centred, true);

        // The 17 gaps come out of the height above the caption first: a height of 111 leaves 100 -
        // 34 = 66 pixels, so each segment is about 3.67 pixels.
        const auto barHeight = (float) juce::jmax (h - verticalCaptionHeight, 0);
        const auto segment = (barHeight - segmentGap * (float) (verticalSegments - 1)) / (float) verticalSegments;

        // A bar no taller than its gaps leaves segments of zero or negative size, so only the
        // caption is drawn.
        if (segment <= 0.0f)
            return;

        const auto x = 3.0f;
        const auto width = (float) juce::jmax (w - 6, 0);
        const auto bottom = (float) (h - verticalCaptionHeight);

        for (int k = 0; k < verticalSegments; ++k)
        {
            g.setColour (k < lit ? litSegmentColour (k, verticalSegments) : paletteOutline);
            g.fillRoundedRectangle (x, bottom - (float) k * (segment + segmentGap) - segment, width, segment, 2.0f);
        }
    }
    else
    {
        g.setFont (horizontalFont);
        g.drawText (label, captionArea(), juce::Justification::centredLeft, true);

        const auto barWidth = (float) juce::jmax (w - horizontalCaptionWidth, 0);
        // 0.03125 is 1/32, one share per horizontal segment: a width of 392 leaves 320 - 62 = 258
        // pixels, about 8.06 per segment.
        const auto segment = (barWidth - segmentGap * (float) (horizontalSegments - 1)) * 0.03125f;

        if (segment <= 0.0f)
            return;

        const auto height = (float) juce::jmax (h - 4, 0);

        for (int k = 0; k < horizontalSegments; ++k)
        {
            g.setColour (k < lit ? litSegmentColour (k, horizontalSegments) : paletteOutline);
            g.fillRoundedRectangle ((float) horizontalCaptionWidth + (float) k * (segment + segmentGap), 2.0f, segment, height, 2.0f);
        }
    }
}
