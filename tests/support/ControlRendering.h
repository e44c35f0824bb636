#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace ControlRendering
{
    // The path through the points in order, as one open sub-path of straight lines.
    inline juce::Path polyline (const std::vector<juce::Point<float>>& points)
    {
        juce::Path path;

        for (size_t i = 0; i < points.size(); ++i)
        {
            if (i == 0)
                path.startNewSubPath (points[i]);
            else
                path.lineTo (points[i]);
        }

        return path;
    }

    // A spectrum-like run of 513 points over x from 5 to 899, spaced as a log-frequency axis
    // spaces FFT bins: smooth at the left, a dense zigzag at the right, several points on the
    // last column. The line falls from top by slope over its width, with noise of the given
    // depth that grows to the right; the same seed gives the same points.
    inline std::vector<juce::Point<float>> spectrumPoints (juce::int64 seed, float top, float slope, float depth)
    {
        juce::Random random (seed);
        std::vector<juce::Point<float>> points;

        for (int i = 0; i < 513; ++i)
        {
            const auto x = juce::jmin (5.0f + 894.0f * std::log1p ((float) i) / std::log (430.0f), 899.0f);
            const auto y = top + slope * (float) i / 513.0f + depth * random.nextFloat() * (float) i / 513.0f;
            points.push_back ({ x, y });
        }

        return points;
    }

    // A mid grey that no palette colour shares, so every painted pixel stands out from it.
    inline const juce::Colour backdrop { 0xff808080u };

    // A width x height picture of what the drawing function paints over an opaque background.
    inline juce::Image draw (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                             juce::Colour background = backdrop)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (background);
        paint (g);
        return image;
    }

    // Renders a component and its children as a person would see them over an opaque backdrop.
    inline juce::Image render (juce::Component& component, juce::Colour background = backdrop)
    {
        return draw (juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                     [&component] (juce::Graphics& g) { component.paintEntireComponent (g, false); }, background);
    }

    // A text drawn alone in a width x height area at the origin, over an opaque background:
    // what the text leaves when nothing covers or cuts it, at the same fractions of a pixel as
    // in an area of that size at whole-pixel coordinates.
    inline juce::Image textAlone (const juce::String& text, const juce::Font& font, juce::Colour colour, int width, int height,
                                  juce::Justification justification, juce::Colour background, bool useEllipsesIfTooBig = false)
    {
        return draw (width, height, [&] (juce::Graphics& g)
        {
            g.setFont (font);
            g.setColour (colour);
            g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), justification, useEllipsesIfTooBig);
        }, background);
    }

    // The pixels of an area (within the image) that count as ink, and the rows they span: from
    // top up to but not including bottom, an empty span when there is none.
    struct Ink
    {
        int count = 0;
        int top = 0, bottom = 0;
    };

    inline Ink inkIn (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& isInk)
    {
        Ink ink { 0, area.getBottom(), area.getY() };

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getBounds().contains (x, y) && isInk (image.getPixelAt (x, y)))
                {
                    ++ink.count;
                    ink.top = juce::jmin (ink.top, y);
                    ink.bottom = juce::jmax (ink.bottom, y + 1);
                }

        return ink;
    }

    // What a colour with a translucent alpha looks like over an opaque colour, when it covers
    // the given fraction of the pixel.
    inline juce::Colour over (juce::Colour below, juce::Colour above, float coverage = 1.0f)
    {
        const auto a = above.getFloatAlpha() * coverage;
        const auto mix = [a] (juce::uint8 top, juce::uint8 bottom)
        {
            return (juce::uint8) juce::roundToInt ((float) top * a + (float) bottom * (1.0f - a));
        };

        return juce::Colour (mix (above.getRed(), below.getRed()),
                             mix (above.getGreen(), below.getGreen()),
                             mix (above.getBlue(), below.getBlue()));
    }

    inline juce::String describe (juce::Colour c)
    {
        return "0x" + juce::String::toHexString ((int) c.getARGB()).paddedLeft ('0', 8);
    }

    // Pixel (x, y) is within tolerance of the expected opaque colour in every channel.
    inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 2)
    {
        if (! image.getBounds().contains (x, y))
            return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") lies outside the image";

        const auto actual = image.getPixelAt (x, y);
        const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

        if (close (actual.getAlpha(), expected.getAlpha()) && close (actual.getRed(), expected.getRed())
            && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue()))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << describe (actual)
                                             << ", expected " << describe (expected) << " within " << tolerance;
    }

    // Where two pictures differ within an area: how many pixels, the first of them in reading
    // order, and the largest difference of any channel.
    struct PixelDifference
    {
        int count = 0;
        juce::Point<int> first;
        int largest = 0;
    };

    inline PixelDifference differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        PixelDifference d;
        area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

                if (p == q)
                    continue;

                if (d.count++ == 0)
                    d.first = { x, y };

                d.largest = std::max ({ d.largest, std::abs (p.getAlpha() - q.getAlpha()), std::abs (p.getRed() - q.getRed()),
                                        std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
            }
        }

        return d;
    }

    inline PixelDifference differingPixels (const juce::Image& a, const juce::Image& b)
    {
        return differingPixels (a, b, a.getBounds());
    }

    // A pixel and the opaque colour a person should see there.
    struct Probe
    {
        int x, y;
        juce::Colour colour;
    };

    inline void expectPixels (const juce::Image& image, const std::vector<Probe>& probes, int tolerance = 2)
    {
        for (const auto& p : probes)
            EXPECT_TRUE (pixelIs (image, p.x, p.y, p.colour, tolerance));
    }
}
