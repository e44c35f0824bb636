#include "TolvaneSpectrum.h"

#include "LayerImage.h"
#include "Palette.h"
#include "SharedTypes.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <iterator>

namespace
{
    constexpr float gridFrequencies[] { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f };
    constexpr float gridLevels[] { -96.0f, -84.0f, -72.0f, -60.0f, -48.0f, -36.0f, -24.0f, -12.0f, 0.0f };
    constexpr float labelledLevels[] { -96.0f, -72.0f, -48.0f, -24.0f, 0.0f };

    constexpr float floorDecibels = -120.0f;

    constexpr int maxBands = 4;

    // The curve: the area under it, a wide faint stroke and the line, in the accent colour.
    const auto fillColour = paletteAccent.withAlpha ((juce::uint8) 0x14);
    const auto glowColour = paletteAccent.withAlpha ((juce::uint8) 0x33);
    const auto lineColour = paletteAccent.withAlpha ((juce::uint8) 0xe6);
    constexpr float glowThickness = 2.5f;
    constexpr float lineThickness = 1.2f;

    // The activity strip's cells and bars.
    const auto stripCellColour = paletteOutline.withAlpha ((juce::uint8) 0x8c);
    const auto stripBarColour = paletteAccent.withAlpha ((juce::uint8) 0xd9);
}

TolvaneSpectrum::TolvaneSpectrum()
    : axisFont (EditorFonts::axis()),
      bandFont (EditorFonts::smallLabel())
{
    // paint covers every pixel with the background first, so nothing behind the display needs
    // painting when it is repainted.
    setOpaque (true);

    for (int i = 0; i < historyFrameCount; ++i)
    {
        juce::Array<float> frame;
        frame.insertMultiple (0, 0.0f, spectrumBinCount);
        history.add (std::move (frame));
    }

    for (auto f : gridFrequencies)
        frequencyLabels.add (f < 1000.0f ? juce::String ((int) f) : juce::String ((int) (f / 1000.0f)) + "k");

    for (auto d : labelledLevels)
        levelLabels.add (juce::String ((int) d));

    for (auto* name : bandNames)
        bandLabels.add (name);

    binMeans.ensureStorageAllocated (spectrumBinCount);
    curvePoints.ensureStorageAllocated (spectrumBinCount);
}

TolvaneSpectrum::~TolvaneSpectrum() = default;

void TolvaneSpectrum::pushFrame (const float* magnitudes, int count, float rate)
{
    // The picture changes when the rate or the number of bins changes, or when the frame differs
    // from the one it replaces in the history (the mean of the history is what is drawn).
    auto& slot = history.getReference (writeIndex);
    const auto changesPicture = ! (rate == sampleRate) || latestFrame.size() != count || slot.size() != count
                             || std::memcmp (slot.getRawDataPointer(), magnitudes, sizeof (float) * (size_t) count) != 0;

    sampleRate = rate;

    if (! (rate > 0.0f))
        return;

    latestFrame.clearQuick();
    latestFrame.addArray (magnitudes, count);

    slot.clearQuick();
    slot.addArray (magnitudes, count);

    writeIndex = (writeIndex + 1) % historyFrameCount;

    if (changesPicture)
    {
        ++framesKept;
        repaintCurve();
    }
}

void TolvaneSpectrum::repaintCurve()
{
    // A new frame changes pixels only near the lines it moves: those of the curve with its
    // strokes, and those that close the area under it (from the plot bottom straight up to the
    // first point, from the last point straight down to the plot bottom, and along the bottom
    // back to the start). Deep inside
    // the area, above and below it, and along the lines that stay, the pixels stay as they are.
    // So the display is cut into narrow columns, and in each the rows spanned by the lines that
    // moved, where they were and where they are now, are repainted. A stroke reaches 1.25 pixels
    // beyond its line, and its edge pixels one more. Columns are gathered into a few areas (see
    // repaintColumns). The window gathers the areas until it paints, so however many frames come
    // in between, the rows of every curve since the last paint are repainted. After a change of
    // the size or of the strip the previous curve lies elsewhere: all of the plot is repainted.
    const auto area = plotAreaFor (getWidth(), getHeight(), showBandActivity);
    const CurveGeometry geometry { getWidth(), getHeight(), showBandActivity };
    const auto columns = (getWidth() + repaintColumnWidth - 1) / repaintColumnWidth;

    if (columns <= 0 || getHeight() <= 0)
        return;

    const auto everything = ! (geometry == previousCurveGeometry);
    previousCurveGeometry = geometry;

    updateCurvePoints();

    constexpr float reach = 2.25f;
    const auto bottom = (float) area.bottom;

    // The rows a line spans in each column it reaches, widened by the reach.
    const auto spanLine = [columns] (std::vector<juce::Range<float>>& rows, juce::Point<float> p, juce::Point<float> q, float margin)
    {
        if (q.x < p.x)
            std::swap (p, q);

        const auto yAt = [p, q] (float x)
        {
            return q.x > p.x ? p.y + (q.y - p.y) * (juce::jlimit (p.x, q.x, x) - p.x) / (q.x - p.x) : p.y;
        };

        const auto firstColumn = juce::jmax (0, (int) std::floor (p.x - margin) / repaintColumnWidth);
        const auto lastColumn = juce::jmin (columns - 1, (int) std::floor (q.x + margin) / repaintColumnWidth);

        for (auto c = firstColumn; c <= lastColumn; ++c)
        {
            const auto left = yAt ((float) (c * repaintColumnWidth) - margin);
            const auto right = yAt ((float) ((c + 1) * repaintColumnWidth) + margin);
            const auto vertical = p.x == q.x ? juce::Range<float> (juce::jmin (p.y, q.y), juce::jmax (p.y, q.y))
                                             : juce::Range<float> (juce::jmin (left, right), juce::jmax (left, right));
            const auto spanned = vertical.expanded (margin);
            auto& r = rows[(size_t) c];
            r = r.isEmpty() ? spanned : r.getUnionWith (spanned);
        }
    };

    curveRows.assign ((size_t) columns, everything ? juce::Range<float> (0.0f, (float) getHeight()) : juce::Range<float>());
    closingRows.assign ((size_t) columns, {});

    // The lines of the previous curve and of the new one where they differ: the curve's, the one
    // from the plot bottom up to the first point, and the closing ones from the last point down
    // and along the bottom.
    const auto n = curvePoints.size();
    const auto m = previousCurvePoints.size();
    const auto& now = curvePoints;
    const auto& before = previousCurvePoints;
    const auto same = [&] (int i) { return i < n && i < m && now.getReference (i) == before.getReference (i); };

    if (! everything)
    {
        for (int i = 0; i + 1 < juce::jmax (n, m); ++i)
        {
            if (same (i) && same (i + 1))
                continue;

            if (i + 1 < n)
                spanLine (curveRows, now.getReference (i), now.getReference (i + 1), reach);

            if (i + 1 < m)
                spanLine (curveRows, before.getReference (i), before.getReference (i + 1), reach);
        }

        for (const auto* points : { &now, &before })
        {
            const auto count = points->size();

            if (count == 1 && ! same (0))
                spanLine (curveRows, points->getReference (0), points->getReference (0), reach);

            if (count > 1)
            {
                const juce::Point<float> start (points->getReference (0).x, bottom);
                const juce::Point<float> corner (points->getReference (count - 1).x, bottom);

                if (! same (0))
                    spanLine (curveRows, start, points->getReference (0), 1.5f);

                if (! (same (count - 1) && n == m))
                    spanLine (closingRows, points->getReference (count - 1), corner, 1.5f);

                // The edge along the bottom moves only when the curve's ends move sideways.
                const auto sameEnds = n == m && n > 1 && now.getReference (0).x == before.getReference (0).x
                                   && now.getReference (n - 1).x == before.getReference (n - 1).x;

                if (! sameEnds)
                    spanLine (closingRows, corner, start, 1.5f);
            }
        }
    }

    previousCurvePoints.clearQuick();
    previousCurvePoints.addArray (curvePoints);

    repaintColumns (curveRows);
    repaintColumns (closingRows);

    if (showBandActivity)
        repaint (0, area.bottom + 12, getWidth(), 8);
}

void TolvaneSpectrum::repaintColumns (const std::vector<juce::Range<float>>& rows)
{
    // Neighbouring columns share an area, which spans the rows of all of them: an area costs
    // the window about as much as a few thousand pixels, so the split that costs least in pixels
    // plus areas is taken, found column by column from the left. Empty columns need no area.
    constexpr long long pixelsPerArea = 5000;
    const auto columns = (int) rows.size();

    columnRows.resize ((size_t) columns);

    for (int c = 0; c < columns; ++c)
    {
        const auto r = rows[(size_t) c];
        columnRows[(size_t) c] = r.isEmpty() ? juce::Range<int>()
                                             : juce::Range<int> (juce::jmax (0, (int) std::floor (r.getStart())),
                                                                 juce::jmin (getHeight(), (int) std::ceil (r.getEnd()) + 1));
    }

    bestSplitCost.assign ((size_t) columns + 1, 0);
    bestSplitStart.assign ((size_t) columns + 1, 0);

    for (int end = 1; end <= columns; ++end)
    {
        // The cheapest split ending with column end - 1 left empty, or with an area ending there.
        auto best = columnRows[(size_t) end - 1].isEmpty() ? bestSplitCost[(size_t) end - 1] : std::numeric_limits<long long>::max();
        auto bestStart = -1;
        auto top = getHeight(), bottom = 0;

        for (int start = end - 1; start >= 0; --start)
        {
            const auto r = columnRows[(size_t) start];

            if (! r.isEmpty())
            {
                top = juce::jmin (top, r.getStart());
                bottom = juce::jmax (bottom, r.getEnd());
            }

            const auto width = juce::jmin (end * repaintColumnWidth, getWidth()) - start * repaintColumnWidth;
            const auto cost = bestSplitCost[(size_t) start] + (long long) width * juce::jmax (0, bottom - top) + pixelsPerArea;

            if (cost < best)
            {
                best = cost;
                bestStart = start;
            }
        }

        bestSplitCost[(size_t) end] = best;
        bestSplitStart[(size_t) end] = bestStart;
    }

    for (int end = columns; end > 0;)
    {
        const auto start = bestSplitStart[(size_t) end];

        if (start < 0)
        {
            --end;
            continue;
        }

        auto top = getHeight(), bottom = 0;

        for (int c = start; c < end; ++c)
        {
            if (! columnRows[(size_t) c].isEmpty())
            {
                top = juce::jmin (top, columnRows[(size_t) c].getStart());
                bottom = juce::jmax (bottom, columnRows[(size_t) c].getEnd());
            }
        }

        if (top < bottom)
        {
            const auto x = start * repaintColumnWidth;
            repaint (x, top, juce::jmin (end * repaintColumnWidth, getWidth()) - x, bottom - top);
        }

        end = start;
    }
}

TolvaneSpectrum::PlotArea TolvaneSpectrum::plotAreaFor (int componentWidth, int componentHeight, bool withBandActivity) noexcept
{
    PlotArea area;
    area.width = juce::jmax (0, juce::jmax (0, componentWidth - 2) - 8);
    area.bottom = juce::jmax (0, juce::jmax (0, componentHeight - 2) - 16) + 1;

    if (withBandActivity)
        area.bottom -= 12;

    return area;
}

float TolvaneSpectrum::xOfFrequency (float frequency, int plotWidth) noexcept
{
    // ln (0) is -infinity, which the limit takes to the left edge.
    const auto position = std::log (frequency / 20.0f) / std::log (1000.0f);
    return (float) plotLeft + (float) plotWidth * juce::jlimit (0.0f, 1.0f, position);
}

float TolvaneSpectrum::yOfDecibels (float decibels, int plotBottom) noexcept
{
    const auto plotHeight = (float) (plotBottom - plotTop);
    return (float) plotTop + plotHeight * juce::jlimit (0.0f, 1.0f, 1.0f - (decibels + 96.0f) / 96.0f);
}

std::vector<TolvaneSpectrum::AxisLabel> TolvaneSpectrum::axisLabels() const
{
    const auto area = plotAreaFor (getWidth(), getHeight(), showBandActivity);
    const auto plotRight = (float) (plotLeft + area.width);
    const auto labelTop = (float) area.bottom + 3.0f;
    const auto lastFrequency = (int) std::size (gridFrequencies) - 1;

    std::vector<AxisLabel> labels;
    labels.reserve (std::size (gridFrequencies) + std::size (labelledLevels));

    for (int i = 0; i <= lastFrequency; ++i)
    {
        if (i == 0)
            labels.push_back ({ frequencyLabels[i], { (float) plotLeft, labelTop, 24.0f, 10.0f }, juce::Justification::centredLeft });
        else if (i == lastFrequency)
            labels.push_back ({ frequencyLabels[i], { plotRight - 24.0f, labelTop, 24.0f, 10.0f }, juce::Justification::centredRight });
        else
            labels.push_back ({ frequencyLabels[i], { xOfFrequency (gridFrequencies[i], area.width) - 12.0f, labelTop, 24.0f, 10.0f },
                                juce::Justification::centred });
    }

    for (int i = 0; i < (int) std::size (labelledLevels); ++i)
    {
        const auto y = yOfDecibels (labelledLevels[i], area.bottom);
        const auto top = i == 0 ? y - 10.0f : y - 5.0f;
        labels.push_back ({ levelLabels[i], { 4.0f, top, 22.0f, 10.0f }, juce::Justification::centredLeft });
    }

    return labels;
}

std::vector<TolvaneSpectrum::AxisLabel> TolvaneSpectrum::bandNameLabels() const
{
    const auto area = plotAreaFor (getWidth(), getHeight(), showBandActivity);
    const auto plotRight = (float) (plotLeft + area.width);
    const auto plotHeight = (float) (area.bottom - plotTop);
    const auto bands = juce::jlimit (1, maxBands, numBands);

    std::vector<AxisLabel> labels;
    labels.reserve ((size_t) bands);
    auto left = (float) plotLeft;

    for (int i = 0; i < bands; ++i)
    {
        const auto right = i < bands - 1 ? xOfFrequency (crossoverFrequencies[(size_t) i], area.width) : plotRight;
        const auto width = right - left;
        const auto nameWidth = juce::jmin (width, 64.0f);

        labels.push_back ({ bandLabels[i],
                            { left + (width - nameWidth) / 2.0f, (float) plotTop + (plotHeight - 12.0f) / 2.0f, nameWidth, 12.0f },
                            juce::Justification::centred });
        left = right;
    }

    return labels;
}

void TolvaneSpectrum::computeBinMeans()
{
    const auto n = latestFrame.size();
    binMeans.clearQuick();
    binMeans.insertMultiple (0, 0.0f, n);

    // Frames shorter than a bin add nothing to its sum but still count in the divisor.
    for (const auto& frame : history)
    {
        const auto limit = juce::jmin (n, frame.size());

        for (int i = 0; i < limit; ++i)
            binMeans.getReference (i) += frame.getUnchecked (i);
    }

    for (auto& m : binMeans)
        m /= (float) historyFrameCount;
}

void TolvaneSpectrum::setBandOverlay (int bands, bool show)
{
    if (bands == numBands && show == showBands)
        return;

    numBands = bands;
    showBands = show;
    repaint();
}

void TolvaneSpectrum::paintStaticLayer (juce::Graphics& g) const
{
    const auto area = plotAreaFor (getWidth(), getHeight(), showBandActivity);
    const auto plotWidth = area.width;
    const auto plotBottom = area.bottom;
    const auto plotHeight = (float) (plotBottom - plotTop);
    const auto plotRight = (float) (plotLeft + plotWidth);
    const auto xOf = [plotWidth] (float f) { return xOfFrequency (f, plotWidth); };
    const auto yOf = [plotBottom] (float d) { return yOfDecibels (d, plotBottom); };
    const auto bands = juce::jlimit (1, maxBands, numBands);

    g.fillAll (paletteBackground);

    // Grid: 1-pixel lines at the truncated positions.
    g.setColour (paletteOutline.withAlpha ((juce::uint8) 0x59));

    if (plotWidth > 0)
        for (auto d : gridLevels)
            g.drawHorizontalLine ((int) yOf (d), (float) plotLeft, plotRight);

    if (plotBottom > plotTop)
        for (auto f : gridFrequencies)
            g.drawVerticalLine ((int) xOf (f), (float) plotTop, (float) plotBottom);

    g.setFont (axisFont);

    const auto labels = axisLabels();

    for (size_t i = 0; i < labels.size(); ++i)
    {
        // The frequency labels come first, in full colour; the level labels are a little dimmer.
        g.setColour (i < std::size (gridFrequencies) ? paletteTextDim : paletteTextDim.withAlpha ((juce::uint8) 0xcc));
        g.drawText (labels[i].text, labels[i].area, labels[i].justification, true);
    }

    if (showBands)
    {
        g.setFont (bandFont);
        auto left = (float) plotLeft;
        const auto names = bandNameLabels();

        for (int i = 0; i < bands; ++i)
        {
            const auto right = i < bands - 1 ? xOf (crossoverFrequencies[(size_t) i]) : plotRight;

            g.setColour (paletteFill.withAlpha ((juce::uint8) (i % 2 == 0 ? 0x8c : 0x40)));
            g.fillRect (juce::Rectangle<float> (left, (float) plotTop, right - left, plotHeight));

            g.setColour (paletteTextDim.withAlpha ((juce::uint8) 0xd9));
            g.drawText (names[(size_t) i].text, names[(size_t) i].area, names[(size_t) i].justification, true);

            left = right;
        }

        g.setColour (paletteOrange.withAlpha ((juce::uint8) 0xe6));

        if (plotBottom > plotTop)
            for (int k = 0; k < bands - 1; ++k)
                g.drawVerticalLine ((int) xOf (crossoverFrequencies[(size_t) k]), (float) plotTop, (float) plotBottom);
    }
}

void TolvaneSpectrum::addAreaOutline (juce::Path& outline, float plotBottom) const
{
    // From the plot bottom below the first point straight up to it, along the curve, straight
    // down from the last point to the plot bottom, and along the bottom back to the start, so
    // that the whole area under the curve is filled, under its first segment as under the rest. (The last bin lies at or beyond 20 kHz at any rate from 40 kHz,
    // so the corner below it is the plot's bottom-right corner.) JUCE's software renderer leaves
    // an open sub-path unfilled, so the closing edge is added explicitly.
    outline.preallocateSpace (3 * (curvePoints.size() + 3));

    const auto n = curvePoints.size();

    for (int i = 0; i < n; ++i)
    {
        const auto p = curvePoints.getReference (i);

        if (i == 0)
            outline.startNewSubPath (p.x, plotBottom);

        outline.lineTo (p.x, p.y);
    }

    if (n > 1)
        outline.lineTo (curvePoints.getReference (n - 1).x, plotBottom);

    outline.closeSubPath();
}

TolvaneSpectrum::CurveKey TolvaneSpectrum::currentCurveKey() const noexcept
{
    return { getWidth(), getHeight(), showBandActivity, sampleRate, framesKept };
}

void TolvaneSpectrum::updateCurvePoints()
{
    const auto key = currentCurveKey();

    if (key == pointsKey)
        return;

    pointsKey = key;

    computeBinMeans();

    const auto area = plotAreaFor (getWidth(), getHeight(), showBandActivity);
    const auto n = binMeans.size();

    // The bins' x positions change only with the width, the rate and the number of bins.
    if (binXs.size() != n || binXsWidth != area.width || ! (binXsRate == sampleRate))
    {
        binXs.clearQuick();
        binXsWidth = area.width;
        binXsRate = sampleRate;

        for (int i = 0; i < n; ++i)
            binXs.add (xOfFrequency (binFrequency (i, n), area.width));
    }

    curvePoints.clearQuick();

    for (int i = 0; i < n; ++i)
    {
        const auto m = binMeans.getUnchecked (i);
        const auto d = m > 0.0f ? juce::jmax (20.0f * std::log10 (m), floorDecibels) : floorDecibels;
        curvePoints.add ({ binXs.getUnchecked (i), yOfDecibels (d, area.bottom) });
    }
}

void TolvaneSpectrum::updateLinePoints()
{
    updateCurvePoints();

    const auto key = currentCurveKey();

    if (key == linePointsKey)
        return;

    linePointsKey = key;
    linePoints.clearQuick();

    // The line runs through every point, except that a run of points on one vertical line (the
    // bins above 20 kHz, all on the right edge) is walked once from its first point through its
    // lowest and highest to its last: the stroke of the walk up and down that line covers the
    // same shape as the stroke of the single pass, and the renderer is spared the turns.
    for (int i = 0; i < curvePoints.size();)
    {
        auto end = i;

        while (end + 1 < curvePoints.size() && curvePoints.getReference (end + 1).x == curvePoints.getReference (i).x)
            ++end;

        auto lowest = i, highest = i;

        for (int k = i; k <= end; ++k)
        {
            lowest = curvePoints.getReference (k).y > curvePoints.getReference (lowest).y ? k : lowest;
            highest = curvePoints.getReference (k).y < curvePoints.getReference (highest).y ? k : highest;
        }

        // Runs of up to three points are kept as they are.
        const int walk[] { i, end - i < 3 ? i + 1 : juce::jmin (lowest, highest),
                              end - i < 3 ? i + 2 : juce::jmax (lowest, highest), end };
        auto previous = -1;

        for (auto k : walk)
        {
            if (k <= previous || k > end)
                continue;

            linePoints.add (curvePoints.getReference (k));
            previous = k;
        }

        i = end + 1;
    }
}

void TolvaneSpectrum::updateCurvePaths()
{
    updateLinePoints();

    const auto key = currentCurveKey();

    if (key == pathsKey)
        return;

    pathsKey = key;

    const auto plotBottom = plotAreaFor (getWidth(), getHeight(), showBandActivity).bottom;

    fillPath.clear();
    addAreaOutline (fillPath, (float) plotBottom);

    for (auto [outline, thickness] : { std::pair { &glowOutline, glowThickness }, std::pair { &lineOutline, lineThickness } })
    {
        outline->clear();
        outline->setUsingNonZeroWinding (true);
        stroker.createStroke (*outline, linePoints.getRawDataPointer(), linePoints.size(), thickness, strokeJointStep (thickness));
    }
}

float TolvaneSpectrum::strokeJointStep (float thickness) noexcept
{
    return PolylineStroker::jointStepFor (thickness / 2.0f, curveJointDeviation);
}

std::array<const juce::Path*, 3> TolvaneSpectrum::curveOutlines()
{
    updateCurvePaths();
    return { &fillPath, &glowOutline, &lineOutline };
}

void TolvaneSpectrum::paint (juce::Graphics& g)
{
    // The grid, the labels and the band overlay change only with the size, the band count and
    // the two flags: they are drawn once into an image, at the scale of the screen, and copied
    // from there, as far as the region being repainted reaches. The curve and the activity strip
    // are filled over them; JUCE's renderer fills only within that region.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const StaticLayerKey key { getWidth(), getHeight(), juce::jlimit (1, maxBands, numBands), showBands, showBandActivity, scale };

    if (staticLayer.isNull() || ! (key == staticLayerKey))
    {
        staticLayerKey = key;
        staticLayer = layer_image::make (getWidth(), getHeight(), scale);

        juce::Graphics layerGraphics (staticLayer);
        layerGraphics.addTransform (juce::AffineTransform::scale (scale));
        paintStaticLayer (layerGraphics);
    }

    layer_image::draw (g, staticLayer, getWidth(), getHeight(), scale);

    if (latestFrame.isEmpty() || ! (sampleRate > 0.0f))
        return;

    // The area under the curve, then the wide faint stroke, then the line.
    updateCurvePaths();

    for (auto [outline, colour] : { std::pair { &fillPath, fillColour }, std::pair { &glowOutline, glowColour },
                                    std::pair { &lineOutline, lineColour } })
    {
        g.setColour (colour);
        g.fillPath (*outline);
    }

    // The activity strip below the plot: each band's cell, then its bar.
    if (showBandActivity)
    {
        updateActivityStrip();

        for (size_t b = 0; b < stripCells.size(); ++b)
        {
            g.setColour (stripCellColour);
            g.fillPath (stripCells[b]);
            g.setColour (stripBarColour);
            g.fillPath (stripBars[b]);
        }
    }
}

void TolvaneSpectrum::updateActivityStrip()
{
    // Mean magnitude of the bins inside each band's edges, and each band's share of the highest.
    updateCurvePoints();

    const auto key = currentCurveKey();
    const auto bands = juce::jlimit (1, maxBands, numBands);

    if (key == stripKey && bands == stripBands)
        return;

    stripKey = key;
    stripBands = bands;

    const auto area = plotAreaFor (getWidth(), getHeight(), showBandActivity);
    const auto n = binMeans.size();
    float energies[maxBands] {};

    for (int b = 0; b < bands; ++b)
    {
        const auto low = b == 0 ? 20.0f : crossoverFrequencies[(size_t) (b - 1)];
        const auto high = b == bands - 1 ? 20000.0f : crossoverFrequencies[(size_t) b];
        float sum = 0.0f;
        int count = 0;

        for (int i = 0; i < n; ++i)
        {
            const auto f = binFrequency (i, n);

            if (low <= f && f < high)
            {
                sum += binMeans.getUnchecked (i);
                ++count;
            }
        }

        if (count > 0)
            energies[b] = sum / (float) count;
    }

    auto peak = 0.0f;

    for (int b = 0; b < bands; ++b)
        peak = juce::jmax (peak, energies[b]);

    if (! (peak > 0.0f))
        peak = 1.0f;

    // Each band's cell, then its bar when it shows: rounded rectangles as
    // juce::Graphics::fillRoundedRectangle makes them.
    const auto stripTop = (float) (area.bottom + 13);
    const auto cellWidth = ((float) area.width - 3.0f * (float) (bands - 1)) / (float) bands;

    for (int b = 0; b < maxBands; ++b)
    {
        stripCells[(size_t) b].clear();
        stripBars[(size_t) b].clear();

        if (b >= bands)
            continue;

        const auto activity = juce::jlimit (0.0f, 1.0f, std::log10 (1.0f + 9.0f * energies[b] / peak));
        const auto x = (float) plotLeft + (float) b * (cellWidth + 3.0f);

        stripCells[(size_t) b].addRoundedRectangle (juce::Rectangle<float> (x, stripTop, cellWidth, 6.0f), 2.0f);

        if (activity > 0.02f)
            stripBars[(size_t) b].addRoundedRectangle (juce::Rectangle<float> (x, stripTop + 6.0f - 6.0f * activity, cellWidth, 6.0f * activity), 2.0f);
    }
}
