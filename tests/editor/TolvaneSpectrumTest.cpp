#include "ControlRendering.h"
#include "RepaintRecorder.h"
#include "Palette.h"
#include "SharedTypes.h"
#include "TolvaneSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

using ControlRendering::over;
using ControlRendering::pixelIs;

namespace
{
    const auto gridColour = paletteOutline.withAlpha ((juce::uint8) 0x59);
    const auto fillColour = paletteAccent.withAlpha ((juce::uint8) 0x14);
    const auto glowColour = paletteAccent.withAlpha ((juce::uint8) 0x33);
    const auto lineColour = paletteAccent.withAlpha ((juce::uint8) 0xe6);

    // The bin layout the display assumes: bin i of n at i * rate / (2n) hertz.
    float binFrequency (int i, int n, float rate) { return (float) i * rate / (float) (2 * n); }

    std::vector<float> frameOf (std::function<float (float)> magnitudeAt, float rate = 44100.0f)
    {
        std::vector<float> frame ((size_t) spectrumBinCount);

        for (int i = 0; i < spectrumBinCount; ++i)
            frame[(size_t) i] = magnitudeAt (binFrequency (i, spectrumBinCount, rate));

        return frame;
    }

    void push (TolvaneSpectrum& spectrum, const std::vector<float>& frame, int times = 1, float rate = 44100.0f)
    {
        for (int i = 0; i < times; ++i)
            spectrum.pushFrame (frame.data(), (int) frame.size(), rate);
    }

    // The ADVANCED placement: 808 x 120, W = 798, B = 103, plot height 94.
    struct Advanced
    {
        Advanced() { spectrum.setSize (808, 120); }
        TolvaneSpectrum spectrum;
    };

    // A column between the 5 kHz and 10 kHz grid lines, clear of every label.
    constexpr int clearColumn = 740;

    // The frequencies of the vertical grid lines and their labels.
    constexpr float gridFrequencies[] { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f };
}

TEST (TolvaneSpectrum, StartsWithEightZeroFramesAndNoLatestFrame)
{
    TolvaneSpectrum spectrum;

    ASSERT_EQ (spectrum.history.size(), 8);

    for (const auto& frame : spectrum.history)
    {
        ASSERT_EQ (frame.size(), 513);

        for (auto value : frame)
            ASSERT_EQ (value, 0.0f);
    }

    EXPECT_TRUE (spectrum.latestFrame.isEmpty());
    EXPECT_EQ (spectrum.writeIndex, 0);
    EXPECT_EQ (spectrum.sampleRate, 44100.0f);
    EXPECT_EQ (spectrum.numBands, 3);
    EXPECT_FALSE (spectrum.showBands);
    EXPECT_FALSE (spectrum.showBandActivity);
}

TEST (TolvaneSpectrum, PushKeepsACopyInTheOldestSlotAndAsTheLatestFrame)
{
    TolvaneSpectrum spectrum;
    const std::vector<float> a (513, 0.25f), shorter (100, 0.5f);

    push (spectrum, a);
    EXPECT_EQ (spectrum.writeIndex, 1);
    EXPECT_EQ (spectrum.latestFrame.size(), 513);
    EXPECT_EQ (spectrum.history[0][512], 0.25f);
    EXPECT_EQ (spectrum.history[1][512], 0.0f);

    push (spectrum, shorter);
    EXPECT_EQ (spectrum.latestFrame.size(), 100);
    EXPECT_EQ (spectrum.history[1].size(), 100);

    push (spectrum, a, 7);   // the ring wraps: slot 0 again, then slot 1
    EXPECT_EQ (spectrum.writeIndex, 1);
    EXPECT_EQ (spectrum.history[0].size(), 513);
    EXPECT_EQ (spectrum.history[1].size(), 100);

    push (spectrum, a);
    EXPECT_EQ (spectrum.history[1].size(), 513);
    EXPECT_EQ (spectrum.writeIndex, 2);
}

TEST (TolvaneSpectrum, PushWithoutAPositiveSampleRateStoresOnlyTheRate)
{
    for (auto rate : { 0.0f, -48000.0f })
    {
        TolvaneSpectrum spectrum;
        const std::vector<float> frame (513, 1.0f);
        spectrum.pushFrame (frame.data(), 513, rate);

        EXPECT_EQ (spectrum.sampleRate, rate);
        EXPECT_TRUE (spectrum.latestFrame.isEmpty());
        EXPECT_EQ (spectrum.writeIndex, 0);
        EXPECT_EQ (spectrum.history[0][0], 0.0f);
    }
}

TEST (TolvaneSpectrum, PlotGeometryForTheTwoPlacements)
{
    const struct { int w, h; bool strip; int width, bottom; } cases[] {
        { 904, 198, true,  894, 169 },   // SIMPLE
        { 808, 120, false, 798, 103 },   // ADVANCED
        { 904, 198, false, 894, 181 },
        {   5,  10, false,   0,   1 },
    };

    for (const auto& c : cases)
    {
        const auto area = TolvaneSpectrum::plotAreaFor (c.w, c.h, c.strip);
        EXPECT_EQ (area.width, c.width) << c.w << "x" << c.h;
        EXPECT_EQ (area.bottom, c.bottom) << c.w << "x" << c.h;
    }
}

TEST (TolvaneSpectrum, AxesAreLogarithmicInFrequencyAndLinearInDecibels)
{
    // W = 798, B = 103: 20 Hz at x 5, 20 kHz at 803, their geometric mean (632.46 Hz) in the
    // middle; 0 dB at y 9, -96 dB and below at 103.
    const struct { float frequency, x; } xs[] {
        { 0.0f, 5.0f }, { 10.0f, 5.0f }, { 20.0f, 5.0f }, { 632.455532f, 404.0f },
        { 20000.0f, 803.0f }, { 22007.0f, 803.0f },
        { 44100.0f / 1026.0f, 5.0f + 798.0f * 0.1107540f },  // bin 1: about 11.1 % of the width
    };

    for (const auto& c : xs)
        EXPECT_NEAR (TolvaneSpectrum::xOfFrequency (c.frequency, 798), c.x, 0.01) << c.frequency;

    const struct { float decibels, y; } ys[] {
        { 6.0f, 9.0f }, { 0.0f, 9.0f }, { -12.0f, 20.75f }, { -48.0f, 56.0f }, { -96.0f, 103.0f }, { -120.0f, 103.0f },
    };

    for (const auto& c : ys)
        EXPECT_NEAR (TolvaneSpectrum::yOfDecibels (c.decibels, 103), c.y, 1.0e-4) << c.decibels;
}

TEST (TolvaneSpectrum, GridLinesAreOnePixelAtTruncatedPositions)
{
    Advanced a;
    const auto image = ControlRendering::render (a.spectrum);
    const auto grid = over (paletteBackground, gridColour);

    // Level lines at trunc (yOf (d)): 9, 20, 32, 44, 56, 67, 79, 91, 103.
    for (auto y : { 9, 20, 32, 44, 56, 67, 79, 91, 103 })
    {
        EXPECT_TRUE (pixelIs (image, clearColumn, y, grid)) << y;
        EXPECT_TRUE (pixelIs (image, 802, y, grid)) << y;
        EXPECT_TRUE (pixelIs (image, 804, y, paletteBackground)) << y;
    }

    for (auto y : { 8, 10, 19, 21, 102, 104 })
        EXPECT_TRUE (pixelIs (image, clearColumn, y, paletteBackground)) << y;

    // Frequency lines at trunc (xOf (f)) from y 9 to 103, xOf (f) = 5 + 798 log1000 (f / 20):
    // 5, 110.85, 190.93, 271, 376.85, 456.93, 537, 642.85, 722.93 and 803.
    const int gridX[] { 5, 110, 190, 271, 376, 456, 537, 642, 722, 803 };
    static_assert (std::size (gridX) == std::size (gridFrequencies));

    for (size_t i = 0; i < std::size (gridX); ++i)
    {
        const auto f = gridFrequencies[i];
        const auto x = gridX[i];

        EXPECT_TRUE (pixelIs (image, x, 50, grid)) << f;

        // Crossing the top level line (which ends before x 803), clear of the "0" label.
        if (x > 26)
        {
            EXPECT_TRUE (pixelIs (image, x, 9, x < 803 ? over (grid, gridColour) : grid)) << f;
        }

        EXPECT_TRUE (pixelIs (image, x + 1, 50, paletteBackground)) << f;
        EXPECT_TRUE (pixelIs (image, x, 104, paletteBackground)) << f;
    }
}

namespace
{
    // Whether a pixel differs visibly from what the grid alone leaves there.
    bool isInk (juce::Colour c) { return c.getRed() > 0x30; }

    bool insideAny (const std::vector<juce::Rectangle<float>>& areas, int x, int y)
    {
        for (const auto& r : areas)
            if (r.expanded (1.0f).intersects (juce::Rectangle<float> ((float) x, (float) y, 1.0f, 1.0f)))
                return true;

        return false;
    }

    // The display's two placements in the editor: its size, and whether it shows the activity
    // strip.
    struct Placement
    {
        int w, h;
        bool strip;
    };

    const Placement placements[] { { 904, 198, true }, { 808, 120, false } };

    // The display, with no frame pushed yet, rendered in a placement.
    juce::Image renderPlaced (const Placement& p)
    {
        TolvaneSpectrum spectrum;
        spectrum.showBandActivity = p.strip;
        spectrum.setSize (p.w, p.h);
        return ControlRendering::render (spectrum);
    }
}

TEST (TolvaneSpectrum, AxisLabelsStayInsideTheirRectangles)
{
    // SIMPLE and ADVANCED: frequency labels in (xOf (f) - 12, B + 3, 24, 10), except the first,
    // which starts at the plot's left edge, (5, B + 3, 24, 10), and the last, which ends at its
    // right edge, (5 + W - 24, B + 3, 24, 10); level labels in (4, yOf (d) - 5, 22, 10), except
    // the lowest, which ends at the plot bottom, (4, B - 10, 22, 10). Nothing else is painted
    // brighter than the grid.
    for (const auto& p : placements)
    {
        SCOPED_TRACE (juce::String (p.w) + "x" + juce::String (p.h));

        const auto area = TolvaneSpectrum::plotAreaFor (p.w, p.h, p.strip);

        std::vector<juce::Rectangle<float>> labels;

        const auto labelTop = (float) area.bottom + 3.0f;
        labels.emplace_back (5.0f, labelTop, 24.0f, 10.0f);

        for (size_t i = 1; i + 1 < std::size (gridFrequencies); ++i)
            labels.emplace_back (TolvaneSpectrum::xOfFrequency (gridFrequencies[i], area.width) - 12.0f, labelTop, 24.0f, 10.0f);

        labels.emplace_back ((float) (5 + area.width - 24), labelTop, 24.0f, 10.0f);
        labels.emplace_back (4.0f, (float) area.bottom - 10.0f, 22.0f, 10.0f);

        for (auto d : { -72.0f, -48.0f, -24.0f, 0.0f })
            labels.emplace_back (4.0f, TolvaneSpectrum::yOfDecibels (d, area.bottom) - 5.0f, 22.0f, 10.0f);

        const auto image = renderPlaced (p);

        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                if (isInk (image.getPixelAt (x, y)))
                {
                    ASSERT_TRUE (insideAny (labels, x, y)) << "ink at " << x << ", " << y;
                }

        for (const auto& r : labels)
        {
            bool inked = false;

            for (int y = (int) r.getY(); y < (int) r.getBottom() && ! inked; ++y)
                for (int x = juce::jmax (0, (int) r.getX()); x < (int) r.getRight() && ! inked; ++x)
                    inked = isInk (image.getPixelAt (x, y));

            EXPECT_TRUE (inked) << "no text in " << r.toString();
        }
    }
}

TEST (TolvaneSpectrum, TheLabelsAtTheCornersAreWholeAndClearOfEachOther)
{
    // "20" at the left end and "20k" at the right end of the frequency axis show every pixel of
    // the word drawn alone at the same fractions of a pixel, and the "-96" above the bottom line
    // leaves clear rows between its ink and the ink of the "20" below it.
    for (const auto& p : placements)
    {
        SCOPED_TRACE (juce::String (p.w) + "x" + juce::String (p.h));

        const auto area = TolvaneSpectrum::plotAreaFor (p.w, p.h, p.strip);
        const auto image = renderPlaced (p);

        const auto inkIn = [&image] (juce::Rectangle<int> r) { return ControlRendering::inkIn (image, r, isInk); };
        const auto wholeInk = [] (const char* text, juce::Justification justification)
        {
            const auto alone = ControlRendering::textAlone (text, EditorFonts::axis(), paletteTextDim, 24, 10, justification, paletteBackground);
            return ControlRendering::inkIn (alone, alone.getBounds(), isInk).count;
        };

        const auto low = inkIn ({ 0, area.bottom + 3, 40, 10 });
        const auto wholeLow = wholeInk ("20", juce::Justification::centredLeft);
        EXPECT_GT (wholeLow, 10);
        EXPECT_EQ (low.count, wholeLow) << "20";

        const auto wholeHigh = wholeInk ("20k", juce::Justification::centredRight);
        EXPECT_GT (wholeHigh, 10);
        EXPECT_EQ (inkIn ({ p.w - 40, area.bottom + 3, 40, 10 }).count, wholeHigh) << "20k";

        const auto level = inkIn ({ 0, area.bottom - 12, 24, 12 });
        EXPECT_GT (level.count, 10) << "-96";
        EXPECT_GE (low.top - level.bottom, 3) << "rows between the ink of -96 and of 20";
    }
}

TEST (TolvaneSpectrum, ZeroMagnitudesLieOnThePlotBottom)
{
    // All bins at 0 give -120 dB, clamped to y = B = 103: the curve runs along the bottom line
    // and the fill has no area.
    Advanced a;
    push (a.spectrum, std::vector<float> (513, 0.0f));
    const auto image = ControlRendering::render (a.spectrum);

    // Line 2.5 wide (101.75 to 104.25) and 1.2 wide (102.4 to 103.6) around y = 103.
    const auto row102 = over (over (paletteBackground, glowColour), lineColour, 0.6f);
    EXPECT_TRUE (pixelIs (image, clearColumn, 102, row102, 6));
    ControlRendering::expectPixels (image, {
        { clearColumn, 100, paletteBackground },
        { clearColumn, 60, paletteBackground },
        { clearColumn, 105, paletteBackground },
    });
}

TEST (TolvaneSpectrum, NothingIsDrawnBeforeTheFirstFrameOrWithoutASampleRate)
{
    const auto rowAboveBottom = [] (TolvaneSpectrum& spectrum)
    {
        return ControlRendering::render (spectrum).getPixelAt (clearColumn, 102);
    };

    Advanced before;
    EXPECT_EQ (rowAboveBottom (before.spectrum), paletteBackground);

    // A frame was shown, then a push with rate 0: the rate alone is stored and the curve goes.
    Advanced after;
    push (after.spectrum, std::vector<float> (513, 0.0f));
    EXPECT_NE (rowAboveBottom (after.spectrum), paletteBackground);

    const std::vector<float> frame (513, 0.0f);
    after.spectrum.pushFrame (frame.data(), 513, 0.0f);
    EXPECT_EQ (after.spectrum.latestFrame.size(), 513);
    EXPECT_EQ (rowAboveBottom (after.spectrum), paletteBackground);
}

TEST (TolvaneSpectrum, ZeroDecibelBinsReachThePlotTopAndTheFillCoversAllUnderThem)
{
    // Every bin at 0 dB: the line runs along y = 9 from x 5 to 803. The fill runs from (5, B) up
    // to the first point (5, 9), through the points, down to the plot's bottom-right corner
    // (803, 103) and along the bottom back: it covers everything under the curve, the lower
    // right and the lower left included.
    Advanced a;
    push (a.spectrum, std::vector<float> (513, 1.0f), 8);
    const auto image = ControlRendering::render (a.spectrum);
    const auto filled = over (paletteBackground, fillColour);

    // The line at y = 9: row 8 carries both strokes (2.5 wide fully, 1.2 wide to 60 %).
    EXPECT_TRUE (pixelIs (image, clearColumn, 8, over (over (paletteBackground, glowColour), lineColour, 0.6f), 6));
    EXPECT_TRUE (pixelIs (image, clearColumn, 6, paletteBackground));

    // Below the line's strokes down to the bottom row (102), at the left, in the middle and at
    // the right edge, where a straight edge from the last point back to (5, 103) used to leave a
    // wedge empty.
    for (auto x : { 100, 400, clearColumn, 790, 801 })
        for (auto y : { 13, 40, 62, 90, 93, 102 })
            EXPECT_TRUE (pixelIs (image, x, y, filled)) << x << ", " << y;

    // Under the first segment: bin 0 lies on the left edge, bin 1 (43 Hz at 44.1 kHz) at x 93.
    // A straight edge from (5, 103) up to the second point used to leave the triangle above it
    // (up to y 87 at x 20, y 23 at x 80) empty.
    for (auto x : { 7, 20, 50, 80, 92 })
        for (auto y : { 13, 40, 62, 86, 102 })
            EXPECT_TRUE (pixelIs (image, x, y, filled)) << x << ", " << y;

    // Left of the plot nothing.
    EXPECT_TRUE (pixelIs (image, 3, 60, paletteBackground));

    // Nothing below the plot or right of its right edge.
    ControlRendering::expectPixels (image, {
        { clearColumn, 104, paletteBackground },
        { 805, 60, paletteBackground },
    });
}

TEST (TolvaneSpectrum, CurveIsTheMeanOfTheLastEightFrames)
{
    // One frame of ones among seven zero frames: mean 1/8, -18.06 dB, y = 26.69. Its line
    // reaches 25.44 to 27.94; rows 24 and above stay empty, rows 28 and below are filled.
    Advanced a;
    push (a.spectrum, std::vector<float> (513, 1.0f));
    auto image = ControlRendering::render (a.spectrum);

    EXPECT_TRUE (pixelIs (image, clearColumn, 24, paletteBackground));
    EXPECT_TRUE (pixelIs (image, clearColumn, 29, over (paletteBackground, fillColour)));

    // Eight more pushes of zeros overwrite every slot: nothing left to fill.
    push (a.spectrum, std::vector<float> (513, 0.0f), 8);
    image = ControlRendering::render (a.spectrum);
    EXPECT_TRUE (pixelIs (image, clearColumn, 29, paletteBackground));
    EXPECT_TRUE (pixelIs (image, clearColumn, 60, paletteBackground));
}

TEST (TolvaneSpectrum, BandOverlayColumnsAndCrossoverLines)
{
    const auto even = over (paletteBackground, paletteFill.withAlpha ((juce::uint8) 0x8c));
    const auto odd = over (paletteBackground, paletteFill.withAlpha ((juce::uint8) 0x40));
    const auto orange = paletteOrange.withAlpha ((juce::uint8) 0xe6);

    // Column centres (x) of bands 0 to 3 with four bands, and the crossover lines at
    // trunc (xOf (f)) for 250 Hz, 1.5 kHz and 6 kHz (x 296.78, 503.77 and 663.91).
    const int crossoverX[] { 296, 503, 663 };
    const int probeX[] { 150, 380, 560, clearColumn };

    const struct { int numBands, bands; } cases[] { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 7, 4 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.numBands);

        Advanced a;
        a.spectrum.showBands = true;
        a.spectrum.numBands = c.numBands;
        const auto image = ControlRendering::render (a.spectrum);

        // Row 14: inside the plot, above the first level line below the top and the names.
        for (int b = 0; b < 4; ++b)
        {
            const auto band = juce::jmin (b, c.bands - 1);

            EXPECT_TRUE (pixelIs (image, probeX[b], 14, band % 2 == 0 ? even : odd)) << "probe " << b;
        }

        for (int k = 0; k < 3; ++k)
        {
            const auto underneath = k < c.bands - 1 ? even : (juce::jmin (k, c.bands - 1) % 2 == 0 ? even : odd);
            const auto expected = k < c.bands - 1 ? over (underneath, orange) : underneath;
            EXPECT_TRUE (pixelIs (image, crossoverX[k], 14, expected, 3)) << "crossover " << k;
        }
    }
}

TEST (TolvaneSpectrum, BandNamesAreCentredInTheirColumnsAndShortenedToFit)
{
    // Name rectangle: (left + (wi - nw) / 2, 9 + (Hp - 12) / 2, nw, 12), nw = min (wi, 64), with
    // Hp = 94 at height 120: y 50 to 62. The columns of bands 1 to 3 lie between the crossovers
    // xOf (250 Hz), xOf (1500 Hz), xOf (6000 Hz) and the plot's right edge 5 + W. A 200-pixel
    // display (W = 190) has columns narrower than 64, so each name fills its column.
    struct Column { float left, right; juce::Rectangle<float> name; };

    const struct { int w; Column columns[3]; } sizes[] {
        { 808, {                                                          // W = 798
            { 296.78f, 503.77f, { 368.27f, 50.0f, 64.0f, 12.0f } },       // wi 206.99
            { 503.77f, 663.91f, { 551.84f, 50.0f, 64.0f, 12.0f } },       // wi 160.15
            { 663.91f, 803.0f,  { 701.46f, 50.0f, 64.0f, 12.0f } },       // wi 139.09
        } },
        { 200, {                                                          // W = 190
            { 74.47f,  123.75f, { 74.47f,  50.0f, 49.28f, 12.0f } },
            { 123.75f, 161.88f, { 123.75f, 50.0f, 38.13f, 12.0f } },
            { 161.88f, 195.0f,  { 161.88f, 50.0f, 33.12f, 12.0f } },
        } },
    };

    constexpr int plotBottom = 103;

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (size.w);

        TolvaneSpectrum spectrum;
        spectrum.showBands = true;
        spectrum.numBands = 4;
        spectrum.setSize (size.w, 120);
        const auto image = ControlRendering::render (spectrum);

        // Bands 1 to 3: inside each column, away from the crossover lines, the level labels and
        // the grid, text shows only within the name rectangle.
        for (int b = 1; b < 4; ++b)
        {
            const auto& column = size.columns[b - 1];
            const auto& name = column.name;

            bool inked = false;

            for (int y = 10; y < plotBottom; ++y)
            {
                for (int x = (int) column.left + 2; x < (int) column.right - 1; ++x)
                {
                    const auto pixel = image.getPixelAt (x, y);

                    if (pixel.getRed() > 0x50)
                    {
                        inked = true;
                        ASSERT_TRUE (name.expanded (1.0f).contains ((float) x + 0.5f, (float) y + 0.5f))
                            << bandNames[(size_t) b] << " ink at " << x << ", " << y << " outside " << name.toString();
                    }
                }
            }

            EXPECT_TRUE (inked) << bandNames[(size_t) b];
        }
    }
}

namespace
{
    // The SIMPLE placement with the activity strip: 904 x 198, W = 894, B = 169, cells at
    // y 182 to 188, three bands of cw = 296 at x 5, 304 and 603.
    struct Simple
    {
        Simple()
        {
            spectrum.setSize (904, 198);
            spectrum.showBandActivity = true;
            spectrum.numBands = 3;
        }

        TolvaneSpectrum spectrum;
    };

    const auto cell = over (paletteBackground, paletteOutline.withAlpha ((juce::uint8) 0x8c));
    const auto bar = over (cell, paletteAccent.withAlpha ((juce::uint8) 0xd9));
    constexpr int cellCentreX[] { 153, 452, 751 };
}

TEST (TolvaneSpectrum, ActivityCellsShowOnlyTheirBackgroundForSilence)
{
    Simple s;
    push (s.spectrum, std::vector<float> (513, 0.0f));
    const auto image = ControlRendering::render (s.spectrum);

    for (auto x : cellCentreX)
    {
        for (auto y : { 182, 185, 187 })
            EXPECT_TRUE (pixelIs (image, x, y, cell)) << x << ", " << y;

        EXPECT_TRUE (pixelIs (image, x, 181, paletteBackground)) << x;
        EXPECT_TRUE (pixelIs (image, x, 188, paletteBackground)) << x;
    }

    // Between the cells, 3 pixels apart: 301 to 304.
    EXPECT_TRUE (pixelIs (image, 302, 185, paletteBackground));
}

TEST (TolvaneSpectrum, ActivityBarsRiseWithEachBandsShareOfThePeak)
{
    // Band means 1, (sqrt (10) - 1) / 9 and 0.003862: activities log10 (1 + 9 e / peak) = 1, 0.5
    // and 0.015 (under the 0.02 threshold: no bar at all).
    Simple s;
    const auto half = (std::sqrt (10.0f) - 1.0f) / 9.0f;
    const auto tiny = (std::pow (10.0f, 0.015f) - 1.0f) / 9.0f;
    push (s.spectrum, frameOf ([=] (float f) { return f < 250.0f ? 1.0f : (f < 1500.0f ? half : tiny); }), 8);
    const auto image = ControlRendering::render (s.spectrum);

    // Band 0: full height, 182 to 188.
    EXPECT_TRUE (pixelIs (image, cellCentreX[0], 182, bar));
    EXPECT_TRUE (pixelIs (image, cellCentreX[0], 187, bar));

    // Band 1: bottom half, 185 to 188.
    EXPECT_TRUE (pixelIs (image, cellCentreX[1], 183, cell));
    EXPECT_TRUE (pixelIs (image, cellCentreX[1], 186, bar));

    // Band 2: only the cell.
    EXPECT_TRUE (pixelIs (image, cellCentreX[2], 187, cell));
    EXPECT_TRUE (pixelIs (image, cellCentreX[2], 182, cell));
}

TEST (TolvaneSpectrum, NoActivityStripUnlessShown)
{
    TolvaneSpectrum spectrum;
    spectrum.setSize (904, 198);
    push (spectrum, frameOf ([] (float) { return 0.5f; }), 8);
    const auto image = ControlRendering::render (spectrum);

    // Without the strip the plot reaches down to B = 181 (its -96 dB line) and nothing is drawn
    // at 182 to 188 except the frequency labels (x +- 12 around their lines).
    ControlRendering::expectPixels (image, {
        { 153, 100, over (paletteBackground, fillColour) },
        { 153, 181, over (paletteBackground, gridColour) },
        { 153, 196, paletteBackground },
        { 660, 186, paletteBackground },
    });
}

TEST (TolvaneSpectrum, TheCurveHasThePixelsOfJucesFillsOfItsOutlines)
{
    // The display copies its grid, labels and band overlay from an image it keeps and fills the
    // curve's three outlines over them. The result is what JUCE's renderer gives when it fills
    // those outlines over the display painted afresh without a curve, pixel for pixel, at the
    // screen's scale and at twice it.
    juce::Random random (4);
    std::vector<std::vector<float>> frames;

    for (int i = 0; i < 8; ++i)
        frames.push_back (frameOf ([&random] (float f) { return (0.05f + random.nextFloat()) * 0.3f / (1.0f + f / 300.0f); }, 48000.0f));

    for (const auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE ("scale " + std::to_string (scale));

        TolvaneSpectrum withCurve, without;

        for (auto* s : { &withCurve, &without })
        {
            s->setSize (904, 198);
            s->showBandActivity = true;
            s->setBandOverlay (3, true);
        }

        for (const auto& frame : frames)
            push (withCurve, frame, 1, 48000.0f);

        const auto size = [scale] (int n) { return juce::roundToInt ((float) n * scale); };
        const auto composed = ControlRendering::draw (size (904), size (198), [&] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (scale));
            withCurve.paintEntireComponent (g, false);
        });

        const auto outlines = withCurve.curveOutlines();
        const juce::Colour colours[] { fillColour, glowColour, lineColour };
        const auto filled = ControlRendering::draw (size (904), size (198), [&] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (scale));
            without.paintEntireComponent (g, false);

            for (size_t i = 0; i < outlines.size(); ++i)
            {
                g.setColour (colours[i]);
                g.fillPath (*outlines[i]);
            }
        });

        // Everything above the activity strip (which only the display with a curve shows).
        const auto stripTop = size (TolvaneSpectrum::plotAreaFor (904, 198, true).bottom + 13);
        EXPECT_EQ (ControlRendering::differingPixels (composed, filled, { 0, 0, composed.getWidth(), stripTop }).count, 0);

        // And the curve is there: the outlines cover a good part of the plot.
        EXPECT_GT (outlines[1]->getBounds().getWidth(), 880.0f);
    }
}

TEST (TolvaneSpectrum, AFrameRepaintsOnlyNearTheCurveWhereItMoved)
{
    // Eight equal frames, then one that differs only between 8 and 16 kHz: the curve moves only
    // there (the average moves by an eighth of the change). Nothing left of the 5 kHz line is
    // repainted but the activity strip's row, and nothing far below the curve where it moved:
    // the area under it keeps its pixels.
    TolvaneSpectrum spectrum;
    spectrum.setSize (904, 198);
    spectrum.showBandActivity = true;
    spectrum.setBandOverlay (3, true);
    repaint_recorder::Window window (spectrum);

    const auto base = frameOf ([] (float f) { return 0.02f / (1.0f + f / 1000.0f); }, 48000.0f);
    const auto moved = frameOf ([] (float f) { return (f > 8000.0f && f < 16000.0f ? 8.0f : 1.0f) * 0.02f / (1.0f + f / 1000.0f); }, 48000.0f);

    push (spectrum, base, 8, 48000.0f);
    ControlRendering::render (window);
    window.takeRepaintedAreas();

    const auto before = ControlRendering::render (window);
    push (spectrum, moved, 1, 48000.0f);
    const auto after = ControlRendering::render (window);
    const auto areas = window.takeRepaintedAreas();

    const auto plot = TolvaneSpectrum::plotAreaFor (904, 198, true);
    const auto x5k = TolvaneSpectrum::xOfFrequency (5000.0f, plot.width);
    const auto stripTop = plot.bottom + 12;

    // The lowest point of the unmoved curve from a column's width before 8 kHz to a column's
    // width after 16 kHz (the moved curve is higher).
    const auto x8k = TolvaneSpectrum::xOfFrequency (8000.0f, plot.width), x16k = TolvaneSpectrum::xOfFrequency (16000.0f, plot.width);
    auto lowest = 0.0f;

    for (int i = 0; i < spectrumBinCount; ++i)
    {
        const auto x = TolvaneSpectrum::xOfFrequency ((float) i * 48000.0f / (float) (2 * spectrumBinCount), plot.width);

        if (x > x8k - 16.0f && x < x16k + 16.0f)
            lowest = juce::jmax (lowest, TolvaneSpectrum::yOfDecibels (20.0f * std::log10 (base[(size_t) i]), plot.bottom));
    }

    ASSERT_FALSE (areas.isEmpty());

    for (const auto& r : areas)
    {
        if (r.getY() >= stripTop)
            continue;

        EXPECT_GT (r.getX(), (int) x5k) << r.toString();
        EXPECT_LE (r.getBottom(), (int) lowest + 5) << r.toString();
    }

    // And the picture did change there, inside the areas.
    const auto outside = repaint_recorder::firstChangeOutside (before, after, areas);
    ASSERT_FALSE (outside.has_value()) << "(" << outside->x << ", " << outside->y << ") changed unrepainted";
    EXPECT_GT (ControlRendering::differingPixels (before, after).count, 100);
}

TEST (TolvaneSpectrum, APushRepaintsWhatItChangesAndAnUnchangedPictureNothing)
{
    // The display in a window whose peer records what is asked to be repainted: every pixel a
    // push changes lies in those areas, in both placements and across a change of placement.
    TolvaneSpectrum spectrum;
    spectrum.setSize (904, 198);
    spectrum.showBandActivity = true;
    spectrum.showBands = true;
    repaint_recorder::Window window (spectrum);

    juce::Random random (9);
    const auto frameAt = [&random] (float level)
    {
        return frameOf ([&] (float f) { return level * (0.2f + random.nextFloat()) / (1.0f + f / 500.0f); }, 48000.0f);
    };

    for (int i = 0; i < 40; ++i)
    {
        SCOPED_TRACE ("push " + std::to_string (i));

        // The other placement, just before a quiet frame follows a loud one.
        if (i == 25)
        {
            spectrum.showBandActivity = false;
            spectrum.setSize (808, 120);
        }

        const auto before = ControlRendering::render (window);
        window.takeRepaintedAreas();

        // Loud, then quiet, then loud again: the curve rises and falls by tens of pixels.
        push (spectrum, frameAt (i % 10 < 5 ? 0.5f : 0.0005f), 1, 48000.0f);

        const auto after = ControlRendering::render (window);
        const auto areas = window.takeRepaintedAreas();

        const auto outside = repaint_recorder::firstChangeOutside (before, after, areas);
        ASSERT_FALSE (outside.has_value()) << "(" << outside->x << ", " << outside->y << ") changed unrepainted";
    }

    // Once the history holds one frame eight times over, pushing it again changes nothing and
    // repaints nothing.
    const auto steady = frameAt (0.1f);
    push (spectrum, steady, 8, 48000.0f);
    window.takeRepaintedAreas();
    push (spectrum, steady, 3, 48000.0f);
    EXPECT_TRUE (window.takeRepaintedAreas().isEmpty());
}
