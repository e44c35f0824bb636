#include "ScanlineFiller.h"

#include <algorithm>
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
            return reinterpret_cast<juce::PixelRGB*> (line + x * dest.pixelStride);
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
            *pixel (x) = *reinterpret_cast<const juce::PixelRGB*> (coveredLine + x * covered.pixelStride);
        }

        void run (int x, int width, int level) const noexcept
        {
            if (level < 255)
                BlendColour::run (x, width, level);
            else
                std::memcpy (pixel (x), coveredLine + x * covered.pixelStride, (size_t) width * sizeof (juce::PixelRGB));
        }

        const juce::Image::BitmapData& covered;
        const juce::uint8* coveredLine = nullptr;
    };
}

void ScanlineFiller::fillPath (const juce::Image::BitmapData& dest, int firstRow, int endRow, const juce::Path& path,
                               const juce::AffineTransform& transform, juce::Colour colour,
                               const juce::Image::BitmapData* covered)
{
    jassert (dest.pixelFormat == juce::Image::RGB && dest.pixelStride == (int) sizeof (juce::PixelRGB));
    jassert (covered == nullptr || (covered->pixelFormat == juce::Image::RGB && covered->width == dest.width
                                    && covered->height == dest.height));
    jassert (dest.width <= maximumWidth && dest.height <= maximumHeight);

    firstRow = juce::jmax (firstRow, 0);
    endRow = juce::jmin (endRow, dest.height);

    if (firstRow >= endRow || dest.width <= 0 || dest.width > maximumWidth || dest.height > maximumHeight || colour.isTransparent())
        return;

    // As JUCE's renderer: nothing at all when the path's bounds miss the rows.
    const juce::Rectangle<int> clip (0, firstRow, dest.width, endRow - firstRow);

    if (! path.getBoundsTransformed (transform).getSmallestIntegerContainer().intersects (clip))
        return;

    addEdges (path, transform, firstRow, endRow, dest.width);
    sortEdges();

    if (covered != nullptr)
    {
        BlendColourOrCopy filler (dest, colour, *covered);
        fillRows (filler, firstRow, path.isUsingNonZeroWinding());
    }
    else
    {
        BlendColour filler (dest, colour);
        fillRows (filler, firstRow, path.isUsingNonZeroWinding());
    }
}

void ScanlineFiller::addEdges (const juce::Path& path, const juce::AffineTransform& transform, int firstRow, int endRow, int width)
{
    const auto numRows = endRow - firstRow;
    numEdges = 0;
    xBits = bitsFor (subPixels * width);
    rowBits = bitsFor (numRows);
    const auto rowShift = levelBits + xBits;

    // Each line of the flattened path is cut into pieces that stay within one row, at most a
    // pixel's worth of x apart; each piece adds its height, signed by the line's direction, at
    // the x of its middle. The arithmetic, roundings included, is that of juce::EdgeTable.
    const auto leftLimit = 0;
    const auto rightLimit = subPixels * width;
    const auto topLimit = subPixels * firstRow;
    const auto heightLimit = subPixels * numRows;

    juce::PathFlatteningIterator iter (path, transform);

    while (iter.next())
    {
        auto y1 = juce::roundToInt (iter.y1 * 256.0f);
        auto y2 = juce::roundToInt (iter.y2 * 256.0f);

        if (y1 == y2)
            continue;

        y1 -= topLimit;
        y2 -= topLimit;

        const auto startY = y1;
        int direction = -1;

        if (y1 > y2)
        {
            std::swap (y1, y2);
            direction = 1;
        }

        if (y1 < 0)
            y1 = 0;

        if (y2 > heightLimit)
            y2 = heightLimit;

        if (y1 >= y2)
            continue;

        const double startX = 256.0f * iter.x1;
        const double multiplier = (iter.x2 - iter.x1) / (iter.y2 - iter.y1);
        const auto slope = (int) std::abs (multiplier);
        const auto stepSize = slope == 0 ? 256 : juce::jlimit (1, 256, 256 / (1 + slope));

        // Room for every piece: at most one per step and one more per row the line starts in.
        reserveEdges (numEdges + (size_t) ((y2 - y1) / stepSize + (y2 - y1) / subPixels + 2));
        auto* out = edgeData.get() + numEdges;

        do
        {
            const auto step = juce::jmin (stepSize, y2 - y1, 256 - (y1 & 255));
            auto x = juce::roundToInt (startX + multiplier * ((y1 + (step >> 1)) - startY));

            if (x < leftLimit)
                x = leftLimit;
            else if (x >= rightLimit)
                x = rightLimit - 1;

            *out++ = ((std::uint64_t) (y1 / subPixels) << rowShift) | ((std::uint64_t) x << levelBits)
                   | (std::uint64_t) (direction * step + windingOffset);
            y1 += step;
        }
        while (y1 < y2);

        numEdges = (size_t) (out - edgeData.get());
    }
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

    std::uint32_t counts[1 << 11];
    auto* from = edgeData.get();
    auto* to = sortSpace.get();

    for (int pass = 0; pass < passes; ++pass)
    {
        const auto shift = levelBits + pass * digitBits;
        std::fill (counts, counts + buckets, 0u);

        for (size_t i = 0; i < n; ++i)
            ++counts[(from[i] >> shift) & digitMask];

        std::uint32_t total = 0;

        for (size_t b = 0; b < buckets; ++b)
        {
            const auto c = counts[b];
            counts[b] = total;
            total += c;
        }

        for (size_t i = 0; i < n; ++i)
            to[counts[(from[i] >> shift) & digitMask]++] = from[i];

        std::swap (from, to);
    }

    if (from != edgeData.get())
        edgeData.swapWith (sortSpace);
}

template <class Filler>
void ScanlineFiller::fillRows (Filler& filler, int firstRow, bool nonZeroWinding)
{
    const auto rowShift = levelBits + xBits;
    const auto xMask = ((std::uint64_t) 1 << xBits) - 1;

    const auto* edges = edgeData.get();

    for (size_t start = 0; start < numEdges;)
    {
        const auto rowKey = edges[start] >> rowShift;
        auto end = start + 1;

        while (end < numEdges && (edges[end] >> rowShift) == rowKey)
            ++end;

        const auto row = firstRow + (int) rowKey;

        // The edges in x order, those at one x merged, become runs: an x and the level from there
        // to the next x, the running winding made absolute and limited to 255 by the winding
        // rule; the last run's level is 0.
        runs.resize (2 * (end - start));
        auto* out = runs.data();
        int level = 0;

        for (auto i = start; i < end;)
        {
            const auto x = (edges[i] >> levelBits) & xMask;

            do
            {
                level += (int) (edges[i] & levelMask) - windingOffset;
                ++i;
            }
            while (i < end && ((edges[i] >> levelBits) & xMask) == x);

            auto corrected = std::abs (level);

            if (corrected >= subPixels)
            {
                if (nonZeroWinding)
                {
                    corrected = 255;
                }
                else
                {
                    corrected &= 511;

                    if (corrected >= subPixels)
                        corrected = 511 - corrected;
                }
            }

            *out++ = (int) x;
            *out++ = corrected;
        }

        start = end;
        out[-1] = 0;
        const auto numRuns = (int) (out - runs.data()) / 2;

        if (numRuns < 2)
            continue;

        // The runs become pixels as JUCE's edge-table walk makes them: a pixel that several runs
        // share gets the sum of their levels weighted by the 256ths of it each covers.
        filler.setRow (row);

        const int* item = runs.data();
        int x = item[0];
        int accumulator = 0;

        for (int r = 1; r < numRuns; ++r)
        {
            const auto runLevel = item[1];
            const auto endX = item[2];
            item += 2;

            const auto endOfRun = endX / subPixels;

            if (endOfRun == x / subPixels)
            {
                accumulator += (endX - x) * runLevel;
            }
            else
            {
                accumulator += (subPixels - (x & 0xff)) * runLevel;
                accumulator /= subPixels;
                x /= subPixels;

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
        }

        accumulator /= subPixels;

        if (accumulator > 0)
        {
            x /= subPixels;

            if (accumulator >= 255)
                filler.pixelFull (x);
            else
                filler.pixelAt (x, accumulator);
        }
    }
}
