#include "ScanlineFiller.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
    // Sub-pixel units per pixel, in x and in y.
    constexpr int subPixels = 256;

    // An edge's winding (a signed height of 1 to 256 sub-pixel rows) sits in the low bits of its
    // packed form, offset to be positive; x sits above it.
    constexpr int levelBits = 10;
    constexpr std::uint64_t levelMask = (1u << levelBits) - 1u;
    constexpr int windingOffset = 256;

    // The most pieces a line cut in steps of 1 to 256 sub-pixel rows leaves in one row.
    const auto piecesPerRow = []
    {
        std::array<int, 257> pieces {};

        for (int step = 1; step <= 256; ++step)
            pieces[(size_t) step] = (256 + step - 1) / step + 1;

        return pieces;
    }();

    // The number of bits that hold the values 0 to limit - 1.
    int bitsFor (int limit) noexcept
    {
        int bits = 0;

        while (bits < 31 && (1 << bits) < limit)
            ++bits;

        return bits;
    }

    // What a fill does with the pixels of one row, given as JUCE's edge-table walk reports them:
    // a pixel at a level below 255, a pixel covered fully, and a run of pixels at one level.
    struct BlendColour
    {
        BlendColour (const juce::Image::BitmapData& d, juce::Colour colour)
            : dest (d), source (colour.getPixelARGB())
        {
        }

        void setRow (int y) noexcept
        {
            line = dest.getLinePointer (y);
        }

        juce::PixelRGB* pixel (int x) const noexcept
        {
            return reinterpret_cast<juce::PixelRGB*> (line) + x;
        }

        void pixelAt (int x, int level) const noexcept   { pixel (x)->blend (source, (juce::uint32) level); }
        void pixelFull (int x) const noexcept             { pixel (x)->blend (source); }

        void run (int x, int width, int level) const noexcept
        {
            auto p = source;
            p.multiplyAlpha (level);
            auto* d = pixel (x);

            if (p.getAlpha() >= 0xff)
            {
                for (int i = 0; i < width; ++i)
                    d[i].set (p);
            }
            else
            {
                for (int i = 0; i < width; ++i)
                    d[i].blend (p);
            }
        }

        const juce::Image::BitmapData& dest;
        const juce::PixelARGB source;
        juce::uint8* line = nullptr;
    };

    // The same, with the pixels covered fully copied from an image that already holds them.
    struct BlendColourOrCopy : BlendColour
    {
        BlendColourOrCopy (const juce::Image::BitmapData& d, juce::Colour colour, const juce::Image::BitmapData& c)
            : BlendColour (d, colour), covered (c)
        {
        }

        void setRow (int y) noexcept
        {
            BlendColour::setRow (y);
            coveredLine = covered.getLinePointer (y);
        }

        void pixelFull (int x) const noexcept
        {
            *pixel (x) = reinterpret_cast<const juce::PixelRGB*> (coveredLine)[x];
        }

        void run (int x, int width, int level) const noexcept
        {
            if (level < 255)
                BlendColour::run (x, width, level);
            else
                std::memcpy (pixel (x), reinterpret_cast<const juce::PixelRGB*> (coveredLine) + x, (size_t) width * sizeof (juce::PixelRGB));
        }

        const juce::Image::BitmapData& covered;
        const juce::uint8* coveredLine = nullptr;
    };
}

void ScanlineFiller::fillPath (const juce::Image::BitmapData& dest, int first, int end, const juce::Path& path,
                               const juce::AffineTransform& transform, juce::Colour colour,
                               const juce::Image::BitmapData* covered)
{
    requestedRows.clearQuick();
    requestedRows.add ({ first, juce::jmax (first, end) });
    fillPath (dest, requestedRows, path, transform, colour, covered);
}

void ScanlineFiller::fillPath (const juce::Image::BitmapData& dest, const juce::Array<juce::Range<int>>& rowRanges,
                               const juce::Path& path, const juce::AffineTransform& transform, juce::Colour colour,
                               const juce::Image::BitmapData* covered)
{
    // Rows within the image only.
    auto& rows = clippedRows;
    rows.clearQuick();

    for (const auto& r : rowRanges)
    {
        const auto inside = r.getIntersectionWith ({ 0, dest.height });

        if (! inside.isEmpty())
            rows.add (inside);
    }

    if (rows.isEmpty() || dest.width <= 0)
        return;

    // As JUCE's renderer: nothing at all when the path's bounds miss the rows.
    const juce::Rectangle<int> clip (0, rows.getFirst().getStart(), dest.width, rows.getLast().getEnd() - rows.getFirst().getStart());

    if (! path.getBoundsTransformed (transform).getSmallestIntegerContainer().intersects (clip))
        return;

    beginFill (dest.width, rows);

    for (juce::PathFlatteningIterator iter (path, transform); iter.next();)
        addLine (iter.x1, iter.y1, iter.x2, iter.y2);

    finishFill (dest, colour, path.isUsingNonZeroWinding(), covered);
}

void ScanlineFiller::beginFill (int imageWidth, const juce::Array<juce::Range<int>>& rowRanges)
{
    firstRow = rowRanges.isEmpty() ? 0 : rowRanges.getFirst().getStart();
    const auto endRow = rowRanges.isEmpty() ? 0 : rowRanges.getLast().getEnd();
    jassert (imageWidth <= maximumWidth && endRow - firstRow <= maximumHeight);

    numRows = juce::jlimit (0, maximumHeight, endRow - firstRow);
    width = juce::jlimit (0, maximumWidth, imageWidth);
    numEdges = 0;
    hasPrevious = false;

    xBits = bitsFor (subPixels * juce::jmax (1, width));
    rowBits = bitsFor (juce::jmax (1, numRows));
    rowShift = levelBits + xBits;
    rightLimit = subPixels * width;
    topLimit = subPixels * firstRow;
    heightLimit = subPixels * numRows;

    ranges.clearQuick();

    for (const auto& r : rowRanges)
    {
        jassert (r.getStart() >= firstRow && (ranges.isEmpty() || r.getStart() * subPixels - topLimit >= ranges.getLast().getEnd()));
        const auto start = juce::jlimit (0, heightLimit, subPixels * (r.getStart() - firstRow));
        const auto end = juce::jlimit (start, heightLimit, subPixels * (r.getEnd() - firstRow));

        if (start < end)
            ranges.add ({ start, end });
    }
}

void ScanlineFiller::addLine (float x1, float y1, float x2, float y2)
{
    // The line is cut into pieces that stay within one row, at most a pixel's worth of x apart;
    // each piece adds its height, signed by the line's direction, at the x of its middle. The
    // arithmetic, roundings included, is that of juce::EdgeTable. A line usually starts where the
    // one before ended, so its start's rounding is known already.
    const auto roundedY1 = hasPrevious && y1 == previousY ? previousRoundedY : juce::roundToInt (y1 * 256.0f);
    const auto roundedY2 = juce::roundToInt (y2 * 256.0f);
    previousY = y2;
    previousRoundedY = roundedY2;
    hasPrevious = true;

    if (roundedY1 == roundedY2 || width <= 0)
        return;

    const auto startY = roundedY1 - topLimit;
    const auto endY = roundedY2 - topLimit;
    const auto downwards = startY > endY;
    const auto lineTop = juce::jmax (downwards ? endY : startY, 0);
    const auto lineBottom = juce::jmin (downwards ? startY : endY, heightLimit);

    if (lineTop >= lineBottom)
        return;

    const double startX = 256.0f * x1;
    const double multiplier = (x2 - x1) / (y2 - y1);
    const auto slope = (int) std::abs (multiplier);
    const auto stepSize = slope == 0 ? 256 : juce::jlimit (1, 256, 256 / (1 + slope));
    const auto direction = downwards ? 1 : -1;

    // Within a row the pieces start at the row's top (or the line's), so leaving out the rows
    // between the ranges changes none of the others.
    for (const auto& range : ranges)
    {
        auto top = juce::jmax (lineTop, range.getStart());
        const auto bottom = juce::jmin (lineBottom, range.getEnd());

        if (top >= bottom)
            continue;

        // Room for every piece: in each row it reaches, at most one per step and one more.
        const auto needed = numEdges + (size_t) ((((bottom - 1) >> 8) - (top >> 8) + 1) * piecesPerRow[(size_t) stepSize]);

        if (needed > edgeCapacity)
            reserveEdges (needed);

        auto* out = edgeData.get() + numEdges;

        const auto addPiece = [&] (int step)
        {
            const auto x = juce::jlimit (0, rightLimit - 1, juce::roundToInt (startX + multiplier * ((top + (step >> 1)) - startY)));

            *out++ = ((std::uint64_t) (top >> 8) << rowShift) | ((std::uint64_t) x << levelBits)
                   | (std::uint64_t) (direction * step + windingOffset);
            top += step;
        };

        if (stepSize == 256)
        {
            // A steep line: one piece per row, whole rows between a first and a last part.
            addPiece (juce::jmin (bottom - top, 256 - (top & 255)));

            while (bottom - top >= 256)
                addPiece (256);

            if (top < bottom)
                addPiece (bottom - top);
        }
        else
        {
            do
            {
                addPiece (juce::jmin (stepSize, bottom - top, 256 - (top & 255)));
            }
            while (top < bottom);
        }

        numEdges = (size_t) (out - edgeData.get());
    }
}

void ScanlineFiller::finishFill (const juce::Image::BitmapData& dest, juce::Colour colour, bool nonZeroWinding,
                                 const juce::Image::BitmapData* covered)
{
    jassert (dest.pixelFormat == juce::Image::RGB && dest.pixelStride == (int) sizeof (juce::PixelRGB));
    jassert (dest.width == width && firstRow >= 0 && firstRow + numRows <= dest.height);
    jassert (covered == nullptr || (covered->pixelFormat == juce::Image::RGB && covered->pixelStride == dest.pixelStride
                                    && covered->width == dest.width && covered->height == dest.height));

    if (dest.pixelFormat != juce::Image::RGB || dest.pixelStride != (int) sizeof (juce::PixelRGB)
         || (covered != nullptr && covered->pixelStride != dest.pixelStride))
        return;

    if (numEdges == 0 || colour.isTransparent() || dest.width != width || firstRow < 0 || firstRow + numRows > dest.height)
        return;

    sortEdges();

    if (covered != nullptr)
    {
        BlendColourOrCopy filler (dest, colour, *covered);
        nonZeroWinding ? fillRows<true> (filler) : fillRows<false> (filler);
    }
    else
    {
        BlendColour filler (dest, colour);
        nonZeroWinding ? fillRows<true> (filler) : fillRows<false> (filler);
    }
}

ScanlineFiller::Outline::Outline (ScanlineFiller& filler, const juce::AffineTransform& t)
    : owner (filler), transform (t), identity (t.isIdentity())
{
}

juce::Point<float> ScanlineFiller::Outline::place (float x, float y) const noexcept
{
    // As juce::PathFlatteningIterator places a path's points.
    if (! identity)
        transform.transformPoint (x, y);

    return { x, y };
}

void ScanlineFiller::Outline::startNewSubPath (float x, float y)
{
    current = subPathStart = place (x, y);
}

void ScanlineFiller::Outline::lineTo (float x, float y)
{
    const auto next = place (x, y);
    owner.addLine (current.x, current.y, next.x, next.y);
    current = next;
}

void ScanlineFiller::Outline::cubicTo (float x1, float y1, float x2, float y2, float x3, float y3)
{
    // Flattened as the renderer flattens a path: its points placed first, then divided in the
    // image's pixels to the same tolerance.
    const auto c1 = place (x1, y1), c2 = place (x2, y2), c3 = place (x3, y3);
    auto& curve = owner.outlineCurve;
    curve.clear();
    curve.startNewSubPath (current);
    curve.cubicTo (c1, c2, c3);

    for (juce::PathFlatteningIterator iter (curve); iter.next();)
        owner.addLine (iter.x1, iter.y1, iter.x2, iter.y2);

    current = c3;
}

void ScanlineFiller::Outline::closeSubPath()
{
    if (current != subPathStart)
        owner.addLine (current.x, current.y, subPathStart.x, subPathStart.y);

    current = subPathStart;
}

void ScanlineFiller::reserveEdges (size_t count)
{
    if (count <= edgeCapacity)
        return;

    edgeCapacity = juce::jmax (count, 2 * edgeCapacity, (size_t) 4096);
    edgeData.realloc (edgeCapacity);
    sortSpace.realloc (edgeCapacity);
}

void ScanlineFiller::sortEdges()
{
    // Only the row and x need ordering; the windings below them ride along.
    const auto n = numEdges;

    if (n < 256)
    {
        std::sort (edgeData.get(), edgeData.get() + n);
        return;
    }

    // Least significant digit first, each pass stable, in as few passes of at most 11 bits as the
    // row and x bits need.
    const auto keyBits = xBits + rowBits;
    const auto passes = (keyBits + 10) / 11;
    const auto digitBits = (keyBits + passes - 1) / passes;
    const auto buckets = (size_t) 1 << digitBits;
    const auto digitMask = (std::uint64_t) buckets - 1;

    // The counts of every pass come from one sweep over the edges.
    constexpr int maxPasses = 4;
    std::uint32_t counts[maxPasses][1 << 11];
    jassert (passes <= maxPasses);

    for (int pass = 0; pass < passes; ++pass)
        std::fill (counts[pass], counts[pass] + buckets, 0u);

    for (size_t i = 0; i < n; ++i)
        for (int pass = 0; pass < passes; ++pass)
            ++counts[pass][(edgeData[i] >> (levelBits + pass * digitBits)) & digitMask];

    auto* from = edgeData.get();
    auto* to = sortSpace.get();

    for (int pass = 0; pass < passes; ++pass)
    {
        // A digit that all edges share leaves their order as it is.
        const auto shift = levelBits + pass * digitBits;
        auto* count = counts[pass];

        if (count[(from[0] >> shift) & digitMask] == n)
            continue;

        std::uint32_t total = 0;

        for (size_t b = 0; b < buckets; ++b)
        {
            const auto c = count[b];
            count[b] = total;
            total += c;
        }

        for (size_t i = 0; i < n; ++i)
            to[count[(from[i] >> shift) & digitMask]++] = from[i];

        std::swap (from, to);
    }

    if (from != edgeData.get())
        edgeData.swapWith (sortSpace);
}

template <bool nonZeroWinding, class Filler>
void ScanlineFiller::fillRows (Filler& filler)
{
    // The level of a run from its running winding: absolute, limited to 255 by the winding rule.
    const auto levelOf = [] (int winding) noexcept
    {
        auto level = std::abs (winding);

        if constexpr (nonZeroWinding)
            return juce::jmin (level, 255);

        level &= 511;
        return level >= subPixels ? 511 - level : level;
    };

    const auto xMask = ((std::uint64_t) 1 << xBits) - 1;
    const auto* edge = edgeData.get();
    const auto* const end = edge + numEdges;

    while (edge < end)
    {
        // One row. Its edges come in x order; those at one x are merged, and the running winding
        // gives the level of the run from that x to the next. The runs become pixels as JUCE's
        // edge-table walk makes them: a pixel that several runs share gets the sum of their
        // levels weighted by the 256ths of it each covers. Every x, level and sum here is
        // positive, so the divisions by 256 are shifts.
        const auto rowKey = *edge >> rowShift;
        filler.setRow (firstRow + (int) rowKey);

        auto key = *edge >> levelBits;
        auto x = (int) (key & xMask);
        int winding = 0, accumulator = 0;

        do
        {
            winding += (int) (*edge & levelMask) - windingOffset;
            ++edge;
        }
        while (edge < end && (*edge >> levelBits) == key);

        auto runLevel = levelOf (winding);

        while (edge < end && (*edge >> rowShift) == rowKey)
        {
            key = *edge >> levelBits;
            const auto endX = (int) (key & xMask);

            do
            {
                winding += (int) (*edge & levelMask) - windingOffset;
                ++edge;
            }
            while (edge < end && (*edge >> levelBits) == key);

            const auto endOfRun = endX >> 8;

            if (endOfRun == (x >> 8))
            {
                accumulator += (endX - x) * runLevel;
            }
            else
            {
                accumulator += (subPixels - (x & 0xff)) * runLevel;
                accumulator >>= 8;
                x >>= 8;

                if (accumulator > 0)
                {
                    if (accumulator >= 255)
                        filler.pixelFull (x);
                    else
                        filler.pixelAt (x, accumulator);
                }

                if (runLevel > 0)
                {
                    const auto numPixels = endOfRun - ++x;

                    if (numPixels > 0)
                        filler.run (x, numPixels, runLevel);
                }

                accumulator = (endX & 0xff) * runLevel;
            }

            x = endX;
            runLevel = levelOf (winding);
        }

        accumulator >>= 8;

        if (accumulator > 0)
        {
            x >>= 8;

            if (accumulator >= 255)
                filler.pixelFull (x);
            else
                filler.pixelAt (x, accumulator);
        }
    }
}
