#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// Fills shapes in a solid colour into rows of an RGB image, giving the pixels that JUCE's
// software renderer gives for juce::Graphics::fillPath with those rows, across the image's whole
// width, as the clip: the same edge table (edges sampled in 256ths of a pixel, x to a 256th,
// sub-pixel runs summed per pixel, the winding rule applied per scanline) and the same blending
// arithmetic. It is faster for the long zigzag outlines of a spectrum: the edges are kept as
// packed integers in one list that is reused from fill to fill, sorted by rows and x in a few
// linear passes (a radix sort), and turned into pixels straight from the sorted list, where JUCE
// builds a fresh table per fill and sorts each scanline on its own. An outline can also be handed
// over line by line as it is made (Outline), without being stored in a path first.
//
// A fill can take the pixels it covers completely from a second image that holds the first with
// the colour already blended over it in full: a wide area then costs a copy instead of a blend
// per pixel, with the same result.
//
// Message thread (or any one thread at a time). The edge list, the row ranges and the path a
// curve is flattened through keep their storage from fill to fill, so they allocate only to grow
// past the largest fill seen; JUCE's path flattening (for fillPath and for curves in an Outline)
// allocates its own small working stack each time.
class ScanlineFiller
{
public:
    // Blends the colour over rows [firstRow, endRow) of an RGB image wherever the path, placed by
    // the transform, covers them. When covered is given (an RGB image of the same size), pixels
    // covered completely are copied from it instead; that is the same as blending only where
    // covered holds the destination's pixel with the colour blended over it in full.
    void fillPath (const juce::Image::BitmapData& dest, int firstRow, int endRow, const juce::Path& path,
                   const juce::AffineTransform& transform, juce::Colour colour,
                   const juce::Image::BitmapData* covered = nullptr);

    // The same over several ranges of rows, in order and apart.
    void fillPath (const juce::Image::BitmapData& dest, const juce::Array<juce::Range<int>>& rowRanges, const juce::Path& path,
                   const juce::AffineTransform& transform, juce::Colour colour,
                   const juce::Image::BitmapData* covered = nullptr);

    // The same fill in steps: the ranges of rows (in order and apart) of an image of the given
    // width, the lines of the outline in the image's pixels (as JUCE's renderer takes them from a
    // flattened path: a closed shape needs its closing line), then the colour, the winding rule
    // and the image.
    void beginFill (int imageWidth, const juce::Array<juce::Range<int>>& rowRanges);
    void addLine (float x1, float y1, float x2, float y2);
    void finishFill (const juce::Image::BitmapData& dest, juce::Colour colour, bool nonZeroWinding,
                     const juce::Image::BitmapData* covered = nullptr);

    // Takes an outline as a path does (sub-paths of lines and cubic curves), places it by a
    // transform and hands its lines to a fill begun on the filler, flattened as JUCE's renderer
    // flattens the path; closeSubPath adds the closing line.
    class Outline
    {
    public:
        Outline (ScanlineFiller& filler, const juce::AffineTransform& transform);

        void startNewSubPath (float x, float y);
        void lineTo (float x, float y);
        void cubicTo (float x1, float y1, float x2, float y2, float x3, float y3);
        void closeSubPath();

    private:
        juce::Point<float> place (float x, float y) const noexcept;

        ScanlineFiller& owner;
        const juce::AffineTransform transform;
        const bool identity;
        juce::Point<float> current, subPathStart;
    };

    // The largest image the packed edges can address, in pixels.
    static constexpr int maximumWidth = 1 << 16;
    static constexpr int maximumHeight = 1 << 16;

private:
    void sortEdges();
    void reserveEdges (size_t count);

    template <bool nonZeroWinding, class Filler>
    void fillRows (Filler& filler);

    // The fill being built: its rows and width, in whole pixels and in 256ths; the ranges of rows
    // it covers, in 256ths from its first row.
    int firstRow = 0, numRows = 0, width = 0;
    int rightLimit = 0, topLimit = 0, heightLimit = 0, rowShift = 0;
    juce::Array<juce::Range<int>> ranges;

    // The last line's end and its rounding: the next line usually starts there.
    float previousY = 0.0f;
    int previousRoundedY = 0;
    bool hasPrevious = false;

    // Every edge of the fill, packed as its row (from the first row of the fill), its x in 256ths
    // of a pixel and its winding (a signed height of 1 to 256 sub-pixel rows, offset to be
    // positive), in that order from the highest bits; sorted as numbers, they come in rows, and
    // in x within a row.
    juce::HeapBlock<std::uint64_t> edgeData, sortSpace;

    // Kept for their storage: the requested and the clipped ranges of rows of a fillPath, and the
    // path an Outline flattens a curve through.
    juce::Array<juce::Range<int>> requestedRows, clippedRows;
    juce::Path outlineCurve;
    size_t numEdges = 0, edgeCapacity = 0;
    int xBits = 0, rowBits = 0;
};
