#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The running magnitude spectrum on a logarithmic frequency axis (20 Hz to 20 kHz) against a
// decibel axis (-96 to 0 dB), averaged over the last eight pushed frames, with a grid, axis
// labels, an optional overlay of the active bands and an optional strip of per-band activity
// bars below the plot. It does no analysis: the owner pushes the processor's magnitudes
// (|X_k| / 512 of a 1024-point FFT) with their sample rate and repaints.
// Message thread only. pushFrame reuses the frames' storage once it has grown to the frame
// length; paint keeps its paths, per-bin means and label texts in members.
class TolvaneSpectrum : public juce::Component
{
public:
    TolvaneSpectrum();
    ~TolvaneSpectrum() override;

    // Stores the sample rate; when it is above 0 also keeps a copy of the count values as the
    // latest frame and in the oldest history slot.
    void pushFrame (const float* magnitudes, int count, float rate);

    void paint (juce::Graphics& g) override;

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

    juce::Array<float> binMeans;
    juce::Path curvePath, fillPath;
    juce::StringArray frequencyLabels, levelLabels, bandLabels;
    juce::Font axisFont, bandFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TolvaneSpectrum)
};
