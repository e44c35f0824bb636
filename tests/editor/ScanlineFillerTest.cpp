/*
 * Checks ScanlineFiller against JUCE's own path renderer pixel for pixel: each outline from
 * cases() is filled over a striped gradient both ways and differingPixels must report no
 * difference. The fillPath entry point is tried over several row clips, transforms and colours,
 * with the even-odd rule, and with a covered picture. The lower-level sequence is also used:
 * beginFill with the row ranges, then addLine for each flattened line, then finishFill. The last
 * test confirms that rows outside the requested range stay untouched.
 */
#include "ControlRendering.h"
#include "PolylineStroker.h"
#include "ScanlineFiller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
    using ControlRendering::differingPixels;
    using ControlRendering::polyline;

    // The image size every test draws into; the outlines below are placed against these bounds,
    // some of them on purpose beyond them.
    constexpr int width = 920, height = 140;

    // Outlines of every kind the display fills, and others that reach the corners of the
    // edge-table walk: a fill under a zigzag closed by a diagonal, stroke outlines whose parts
    // overlap many times over (winding far above one), sub-pixel slivers, lines almost
    // horizontal, curves, a shape crossing the image's edges, several sub-paths.
    struct Case
    {
        std::string name;
        juce::Path path;
    };

    // Yields ten outlines: two seeds give a fill and two strokes each, then the zigzag, the
    // slivers, the curves and the edge-crossing line.
    std::vector<Case> cases()
    {
        std::vector<Case> result;
        PolylineStroker stroker;

        for (const auto& [seed, depth] : { std::pair { 3, 18.0f }, std::pair { 8, 45.0f } })
        {
            const auto points = ControlRendering::spectrumPoints (seed, 20.0f, 70.0f, depth);
            const auto line = polyline (points);

            juce::Path fill;
            // Starting at y 110, below the curve, makes closeSubPath draw a diagonal from the
            // curve's last point back to this start.
            fill.startNewSubPath (points.front().x, 110.0f);

            for (size_t i = 1; i < points.size(); ++i)
                fill.lineTo (points[i]);

            fill.closeSubPath();
            result.push_back ({ "fill under a curve " + std::to_string (seed), fill });

            for (const auto thickness : { 1.2f, 2.5f })
            {
                juce::Path outline;
                // Thicknesses of 1.2 and 2.5 give strokes whose joints overlap each other
                // differently, so the winding counts differ.
                stroker.createStroke (outline, line, thickness, PolylineStroker::jointStepFor (thickness / 2.0f, 0.05f));
                result.push_back ({ "stroke " + std::to_string (thickness) + " of curve " + std::to_string (seed), outline });
            }
        }

        {
            juce::Path outline;
            std::vector<juce::Point<float>> points;

            // The x step of 0.37 puts about 2.7 vertices in each pixel column, spanning x 10 to
            // about 83.6. Every edge runs almost the full height, so the winding in a single pixel
            // climbs far above one.
            for (int i = 0; i < 200; ++i)
                points.push_back ({ 10.0f + 0.37f * (float) i, i % 2 == 0 ? 15.0f : 120.5f });

            juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                .createStrokedPath (outline, polyline (points));
            result.push_back ({ "JUCE's stroke of a zigzag denser than the pixels", outline });
        }

        // Vertices only tenths of a pixel apart give slivers narrower than a pixel, and the run
        // from y 50.01 to 50.02 over 300 pixels is almost horizontal.
        result.push_back ({ "slivers", polyline ({ { 100.2f, 10.1f }, { 100.3f, 130.7f }, { 100.25f, 10.4f }, { 400.0f, 50.01f },
                                                    { 700.0f, 50.02f }, { 700.0f, 50.9f }, { 100.0f, 50.5f } }) });

        {
            juce::Path curves;
            curves.addEllipse (30.5f, 12.25f, 310.0f, 101.0f);
            curves.addRoundedRectangle (400.3f, 30.7f, 200.0f, 60.0f, 12.0f);
            curves.addStar ({ 750.0f, 70.0f }, 9, 20.0f, 66.0f, 0.3f);
            result.push_back ({ "curves and sub-paths", curves });
        }

        // The start lies above and left of the image, and later points lie past its right and
        // bottom edges, so the filler has to clip lines on every side.
        result.push_back ({ "crossing the edges", polyline ({ { -40.0f, -20.0f }, { 960.0f, 60.0f }, { 500.0f, 190.0f }, { 910.0f, 139.9f } }) });

        return result;
    }

    // JUCE's own fill of the path over a picture, with rows [first, end) as the clip.
    juce::Image juceFill (const juce::Image& picture, const juce::Path& path, const juce::AffineTransform& transform,
                          juce::Colour colour, int first, int end)
    {
        auto image = picture.createCopy();
        juce::Graphics g (image);
        // The clip height is end - first, so an empty range clips everything; rows outside the
        // image are simply cut off by the image bounds.
        g.reduceClipRegion (0, first, image.getWidth(), end - first);
        g.setColour (colour);
        g.fillPath (path, transform);
        return image;
    }

    // The same fill through ScanlineFiller on a copy of the picture. When covered is given, its
    // pixel data goes along as the picture to copy fully covered pixels from.
    juce::Image filled (const juce::Image& picture, const juce::Path& path, const juce::AffineTransform& transform,
                        juce::Colour colour, int first, int end, const juce::Image* covered = nullptr)
    {
        auto image = picture.createCopy();
        ScanlineFiller filler;
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

        if (covered != nullptr)
        {
            const juce::Image::BitmapData coveredData (*covered, juce::Image::BitmapData::readOnly);
            filler.fillPath (data, first, end, path, transform, colour, &coveredData);
        }
        else
        {
            filler.fillPath (data, first, end, path, transform, colour);
        }

        return image;
    }

    // A background of stripes and a gradient, so that every blend shows in the result.
    juce::Image picture()
    {
        // Stripes nine pixels wide every 37 columns, on top of the gradient, make neighbouring
        // pixels differ, so any error in coverage or blending shows up.
        juce::Image image (juce::Image::RGB, width, height, true);
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0a0a0cu), 0.0f, 0.0f, juce::Colour (0xff8fa0b3u), (float) width, (float) height, false));
        g.fillAll();
        g.setColour (juce::Colour (0xff2a2a2eu));

        for (int x = 0; x < width; x += 37)
            g.fillRect (x, 0, 9, height);

        return image;
    }
}

TEST (ScanlineFiller, FillsEveryPixelAsJucesRendererDoes)
{
    const auto background = picture();
    // The alpha bytes run from nearly transparent to fully opaque, so both the partial blends and
    // the plain overwrite are exercised.
    const juce::Colour colours[] { juce::Colour (0x142f6fffu), juce::Colour (0x332f6fffu), juce::Colour (0xe62f6fffu), juce::Colour (0xffb85c3fu) };

    struct Placement
    {
        const char* name;
        juce::AffineTransform transform;
        int first, end;
    };

    // Row ranges of all rows, a band, a single row and more than the image, plus a fractional
    // shift and an enlargement that pushes parts of the outlines off the image.
    const Placement placements[] {
        { "all rows", {}, 0, height },
        { "some rows", {}, 37, 91 },
        { "one row", {}, 64, 65 },
        { "rows beyond the image", {}, -10, height + 10 },
        { "shifted by a fraction", juce::AffineTransform::translation (0.37f, -0.81f), 5, 120 },
        { "enlarged", juce::AffineTransform::scale (1.5f, 1.25f).translated (-200.0f, -20.0f), 0, height },
    };

    // Ten outlines times six placements times four colours gives 240 comparisons, each one traced
    // by name.
    for (const auto& c : cases())
        for (const auto& p : placements)
            for (const auto colour : colours)
            {
                SCOPED_TRACE (c.name + ", " + p.name + ", colour 0x" + colour.toString().toStdString());
                const auto expected = juceFill (background, c.path, p.transform, colour, p.first, p.end);
                const auto difference = differingPixels (filled (background, c.path, p.transform, colour, p.first, p.end), expected);
                EXPECT_EQ (difference.count, 0) << "first at (" << difference.first.x << ", " << difference.first.y << ")";
            }
}

TEST (ScanlineFiller, SeveralRangesOfRowsAsJucesRendererWithThoseBandsAsTheClip)
{
    // Lines that cross the gaps between the ranges leave in the ranges what they leave there
    // when all rows are filled.
    const auto background = picture();
    const juce::Colour colour (0xe62f6fffu);
    // Three ranges with gaps between them, one of which is a single row, 44.
    juce::Array<juce::Range<int>> ranges;
    ranges.add ({ 3, 30 });
    ranges.add ({ 44, 45 });
    ranges.add ({ 60, 121 });

    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);

        auto expected = background.createCopy();
        {
            juce::RectangleList<int> bands;

            for (const auto& r : ranges)
                bands.add ({ 0, r.getStart(), width, r.getLength() });

            juce::Graphics g (expected);
            // The bands go into a RectangleList as a single clip, so JUCE fills all three ranges
            // in one pass, as the filler does.
            g.reduceClipRegion (bands);
            g.setColour (colour);
            g.fillPath (c.path);
        }

        auto result = background.createCopy();
        {
            ScanlineFiller filler;
            const juce::Image::BitmapData data (result, juce::Image::BitmapData::readWrite);
            // beginFill has to come before any addLine, because it sets the width and the rows
            // that the lines are gathered for. finishFill then writes the result.
            filler.beginFill (width, ranges);

            // The path is flattened with no transform, so the lines are already in image
            // coordinates.
            for (juce::PathFlatteningIterator it (c.path); it.next();)
                filler.addLine (it.x1, it.y1, it.x2, it.y2);

            // The winding rule is passed in at the end instead of being read from lines, because
            // addLine only receives end points.
            filler.finishFill (data, colour, c.path.isUsingNonZeroWinding());
        }

        const auto difference = differingPixels (result, expected);
        EXPECT_EQ (difference.count, 0) << "first at (" << difference.first.x << ", " << difference.first.y << ")";
    }
}

TEST (ScanlineFiller, TheEvenOddRuleAsJucesRendererDoes)
{
    const auto background = picture();

    // c is taken by value, so switching it to even-odd below leaves the shared cases untouched.
    for (auto c : cases())
    {
        SCOPED_TRACE (c.name);
        c.path.setUsingNonZeroWinding (false);
        const juce::Colour colour (0x992f6fffu);
        const auto difference = differingPixels (filled (background, c.path, {}, colour, 0, height),
                                                 juceFill (background, c.path, {}, colour, 0, height));
        EXPECT_EQ (difference.count, 0) << "first at (" << difference.first.x << ", " << difference.first.y << ")";
    }
}

TEST (ScanlineFiller, PixelsCoveredFullyComeFromThePictureWithTheColourOver)
{
    // The covered picture holds the background with the colour blended in full: copying from it
    // gives what blending does.
    const auto background = picture();
    const juce::Colour colour (0x142f6fffu);
    // The whole background with the colour blended over it: this is what a fully covered pixel of
    // the fill should become.
    auto covered = background.createCopy();
    {
        juce::Graphics g (covered);
        g.setColour (colour);
        g.fillAll();
    }

    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        const auto difference = differingPixels (filled (background, c.path, {}, colour, 12, 130, &covered),
                                                 juceFill (background, c.path, {}, colour, 12, 130));
        EXPECT_EQ (difference.count, 0) << "first at (" << difference.first.x << ", " << difference.first.y << ")";
    }

    // And they do come from it: a covered picture of another colour shows inside a large shape
    // and nowhere else.
    auto marked = background.createCopy();
    // Red everywhere, so any pixel copied from this picture instead of blended stands out.
    marked.clear (marked.getBounds(), juce::Colours::red);
    juce::Path square;
    // The edges lie on half pixels, from x 100.5 to 300.5, so column 100 is half covered, column
    // 200 is fully inside and column 400 is outside.
    square.addRectangle (100.5f, 20.5f, 200.0f, 80.0f);
    const auto result = filled (background, square, {}, colour, 0, height, &marked);

    EXPECT_EQ (result.getPixelAt (200, 60), juce::Colours::red);
    EXPECT_EQ (result.getPixelAt (400, 60), background.getPixelAt (400, 60));
    EXPECT_NE (result.getPixelAt (100, 60), juce::Colours::red);   // half covered: blended
    EXPECT_NE (result.getPixelAt (100, 60), background.getPixelAt (100, 60));
}

TEST (ScanlineFiller, NothingOutsideItsRows)
{
    const auto background = picture();
    juce::Path big;
    // The rectangle reaches five pixels past every edge, so every row in [40, 50) is covered
    // completely. With opaque white, those rows should come out white exactly.
    big.addRectangle (-5.0f, -5.0f, width + 10.0f, height + 10.0f);
    const auto result = filled (background, big, {}, juce::Colours::white, 40, 50);

    for (int y = 0; y < height; ++y)
    {
        // Column 300 of each row must be white inside the range and unchanged from the background
        // outside it.
        const auto inside = y >= 40 && y < 50;
        EXPECT_EQ (result.getPixelAt (300, y) == juce::Colours::white, inside) << y;
        EXPECT_EQ (result.getPixelAt (300, y) == background.getPixelAt (300, y), ! inside) << y;
    }
}
