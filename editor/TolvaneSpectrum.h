#pragma once

#include "PolylineStroker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

// The running magnitude spectrum on a logarithmic frequency axis (20 Hz to 20 kHz) against a
// decibel axis (-96 to 0 dB), averaged over the last eight pushed frames, with a grid, axis
// labels, an optional overlay of the active bands and an optional strip of per-band activity
// bars below the plot. It does no analysis: the owner pushes the processor's magnitudes
// (|X_k| / 512 of a 1024-point FFT) with their sample rate and repaints.
// Message thread only. pushFrame reuses the frames' storage once it has grown to the frame
// length, and repaints the parts of the display a new frame changes. paint keeps the part under
// the curve in an image and has JUCE's renderer fill the curve and the activity strip over it,
// within the region being repainted; the curve's points and outlines are worked out once per
// frame, the strokes' outlines by a stroker with coarser round joints than JUCE's.
class TolvaneSpectrum : public juce::Component
{
public:
    TolvaneSpectrum();
    ~TolvaneSpectrum() override;

    // Stores the sample rate; when it is above 0 also keeps a copy of the count values as the
    // latest frame and in the oldest history slot.
    void pushFrame (const float* magnitudes, int count, float rate);

    void paint (juce::Graphics& g) override;

    // Sets the band overlay (numBands and showBands) and repaints when it changes.
    void setBandOverlay (int bands, bool show);

    // Plot geometry for a size: left 5, top 9, width W, bottom B (integer pixels).
    struct PlotArea
    {
        int width = 0;
        int bottom = 0;
    };

    static PlotArea plotAreaFor (int componentWidth, int componentHeight, bool withBandActivity) noexcept;

    // x of a frequency and y of a level in a plot of width W and bottom B.
    static float xOfFrequency (float frequency, int plotWidth) noexcept;
    static float yOfDecibels (float decibels, int plotBottom) noexcept;

    // An axis label: its text and the rectangle it is drawn in, in the axis font. The frequency
    // labels sit under the plot, centred on their lines, except the first and the last, which
    // start at the plot's left edge and end at its right edge so that neither leaves the
    // display; the level labels sit at the left, centred on their lines, except the lowest, which
    // ends at the plot's bottom so that it stays clear of the frequency labels below.
    struct AxisLabel
    {
        juce::String text;
        juce::Rectangle<float> area;
        juce::Justification justification;
    };

    std::vector<AxisLabel> axisLabels() const;
    const juce::Font& getAxisFont() const noexcept      { return axisFont; }

    // The names of the active bands, each centred in its column of the band overlay, at most 64
    // pixels wide, in the band-name font.
    std::vector<AxisLabel> bandNameLabels() const;
    const juce::Font& getBandFont() const noexcept      { return bandFont; }

    // The outlines the curve of the current frames is drawn with, in the order they are filled:
    // the area under the curve, the wide faint stroke and the line (empty before the first frame).
    std::array<const juce::Path*, 3> curveOutlines();

    // How far the flattened round joints of the curve's strokes may lie inside the true arcs, in
    // pixels: a twentieth of a pixel, far finer than the 0.6 pixel to which the renderer itself
    // flattens curves.
    static constexpr float curveJointDeviation = 0.05f;

    static constexpr int historyFrameCount = 8;
    static constexpr int plotLeft = 5;
    static constexpr int plotTop = 9;

    juce::Array<juce::Array<float>> history;
    juce::Array<float> latestFrame;
    int writeIndex = 0;
    float sampleRate = 44100.0f;
    int numBands = 3;
    bool showBands = false;
    bool showBandActivity = false;

private:
    void computeBinMeans();

    // What the curve's points, paths and strip were made for; any difference makes them again.
    struct CurveKey
    {
        int width = -1, height = -1;
        bool activity = false;
        float rate = 0.0f;
        juce::uint32 frames = 0;

        bool operator== (const CurveKey& o) const noexcept
        {
            return width == o.width && height == o.height && activity == o.activity && rate == o.rate && frames == o.frames;
        }
    };

    CurveKey currentCurveKey() const noexcept;

    // The points of the curve, one per bin, for the current frames and geometry; the points its
    // strokes run through; and, made only when asked for, the outlines of the area under the
    // curve and of the two strokes as paths.
    void updateCurvePoints();
    void updateLinePoints();
    void updateCurvePaths();

    // The frequency drawn for bin i of numBins at the current rate.
    float binFrequency (int i, int numBins) const noexcept { return (float) i * sampleRate / (float) (2 * numBins); }

    // The outline of the area under the curve.
    void addAreaOutline (juce::Path& outline, float plotBottom) const;
    static float strokeJointStep (float thickness) noexcept;

    // The activity strip's cells and bars for the current frames, band by band.
    void updateActivityStrip();

    // Counts the frames that changed the picture, so that the curve knows when it is out of date.
    juce::uint32 framesKept = 0;
    CurveKey pointsKey, linePointsKey, pathsKey, stripKey;

    juce::Array<float> binMeans, binXs;
    int binXsWidth = -1;
    float binXsRate = 0.0f;
    juce::Array<juce::Point<float>> curvePoints, linePoints;
    juce::Path fillPath, glowOutline, lineOutline;
    std::array<juce::Path, 4> stripCells, stripBars;
    int stripBands = 0;

    // Repaints the part of the display that a new frame can change: near the curve's lines that
    // moved and the lines closing the area under it, column by column, and the activity strip.
    void repaintCurve();

    // Repaints the given rows of each column, in a few areas.
    void repaintColumns (const std::vector<juce::Range<float>>& rows);

    // The geometry the previous frame's curve was placed in.
    struct CurveGeometry
    {
        int width = 0, height = 0;
        bool activity = false;

        bool operator== (const CurveGeometry& o) const noexcept
        {
            return width == o.width && height == o.height && activity == o.activity;
        }
    };

    // The width of the columns repainted separately; the curve's points when it was last
    // repainted, its geometry and the number of columns then; in each column, the rows to
    // repaint for the curve's lines and for the lines closing the area under it; the split into
    // areas.
    static constexpr int repaintColumnWidth = 16;
    juce::Array<juce::Point<float>> previousCurvePoints;
    CurveGeometry previousCurveGeometry;
    std::vector<juce::Range<float>> curveRows, closingRows;
    std::vector<juce::Range<int>> columnRows;
    std::vector<long long> bestSplitCost;
    std::vector<int> bestSplitStart;

    // Background, grid, axis labels and band overlay: everything under the curve.
    void paintStaticLayer (juce::Graphics& g) const;

    struct StaticLayerKey
    {
        int width = 0, height = 0, bands = 0;
        bool overlay = false, activity = false;
        float scale = 0.0f;

        bool operator== (const StaticLayerKey& o) const noexcept
        {
            return width == o.width && height == o.height && bands == o.bands && overlay == o.overlay
                && activity == o.activity && scale == o.scale;
        }
    };

    // The static layer, at the scale of the screen.
    juce::Image staticLayer;
    StaticLayerKey staticLayerKey;

    PolylineStroker stroker;
    juce::StringArray frequencyLabels, levelLabels, bandLabels;
    juce::Font axisFont, bandFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TolvaneSpectrum)
};
