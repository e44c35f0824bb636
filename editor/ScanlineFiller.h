#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

// Fills paths in a solid colour into rows of an RGB image, giving the pixels that JUCE's software
// renderer gives for juce::Graphics::fillPath with those rows, across the image's whole width, as
// the clip: the same edge table (edges sampled in 256ths of a pixel, x to a 256th, sub-pixel runs
// summed per pixel, the winding rule applied per scanline) and the same blending arithmetic. It
// is faster for the long zigzag outlines of a spectrum: each scanline's edges are kept as packed
// integers in one list that is reused from fill to fill, sorted by rows and x in a few linear
// passes (a radix sort), and turned into pixels straight from the sorted list, where JUCE builds
// a fresh table per fill and sorts each scanline on its own.
//
// A fill can also take the pixels it covers completely from a second image that holds the first
// with the colour already blended over it in full: a wide area then costs a copy instead of a
// blend per pixel, with the same result.
//
// Message thread (or any one thread at a time); nothing is allocated once the storage has grown
// to the largest fill seen.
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

    // The largest image the packed edges can address, in pixels.
    static constexpr int maximumWidth = 1 << 16;
    static constexpr int maximumHeight = 1 << 16;

private:
    void addEdges (const juce::Path& path, const juce::AffineTransform& transform, int firstRow, int endRow, int width);
    void sortEdges();
    void reserveEdges (size_t count);

    template <class Filler>
    void fillRows (Filler& filler, int firstRow, bool nonZeroWinding);

    // Every edge of the fill, packed as its row (from the first row of the fill), its x in 256ths
    // of a pixel and its winding (a signed height of 1 to 256 sub-pixel rows, offset to be
    // positive), in that order from the highest bits; sorted as numbers, they come in rows, and
    // in x within a row.
    juce::HeapBlock<std::uint64_t> edgeData, sortSpace;
    size_t numEdges = 0, edgeCapacity = 0;
    int xBits = 0, rowBits = 0;

    // A row's edges after merging those at one x: x and the level up to the next x.
    std::vector<int> runs;
};
