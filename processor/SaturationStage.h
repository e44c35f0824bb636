#pragma once

#include "CompensationDelay.h"
#include "DcBlocker.h"
#include "SaturationCurves.h"
#include "StageBlocks.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

// One band's saturation: up-samples the band, drives every oversampled sample through one of the
// six curves, lowers the upper harmonics with a high shelf running on the oversampled signal and
// down-samples back into the band. A 4x oversampler serves the normal case, a 16x one the high
// path (the oversampling switch, or the Wavefold curve). A DC blocker after the curve removes the
// DC the asymmetric curves make.
//
// Whichever way the band goes, it leaves the stage delayed by getLatencyInSamples(): the 4x path
// is topped up to the 16x path's delay, and a band that skips the stage (skip()) goes through a
// plain delay of that length, which process() keeps current so either can take over at any block.
//
// Real-time rules: prepare() allocates (both oversamplers anew, the shelf's filter states, the
// delays, the DC blocker's state). process() and skip() allocate nothing: a shelf redesign is
// written into the existing coefficient object. reset() clears filter states, delays and the
// shelf cache and keeps every allocation.
class SaturationStage
{
public:
    void prepare (double newSampleRate, int newMaxBlockSize, int newNumChannels);

    // Processes the band in place with the band's current drive (0..2, pre-gain 1 + 2 x drive),
    // harmonic reduction (0..1, shelf -3 to -24 dB) and curve index (0..5).
    void process (juce::AudioBuffer<float>& band, float drive, float harmonicReduction, int modeIndex);

    // The band when the stage does not run: delayed by getLatencyInSamples(), nothing else.
    void skip (juce::AudioBuffer<float>& band) noexcept;

    void reset();

    // The latency this stage contributes to the plug-in, in whole host samples: that of the 16x
    // oversampler (of the 4x one when there is no 16x one), truncated; 0 before prepare().
    int getLatencyInSamples() const;

    // The oversampling path of a curve: true for the 16x path.
    bool usesHighPath (int modeIndex) const noexcept;

    // The whole samples by which the 4x path (highPath false) or the 16x path is topped up to
    // getLatencyInSamples().
    int pathTopUp (bool highPath) const noexcept;

    // Designs the harmonic shelf for the clamped harmonic reduction (0..1) and the path's rate
    // multiplier (2 for 4x, 4 for 16x) unless the last design was made from the same values, as
    // process() does before it filters; the band engine, which runs the filters itself, calls it too.
    void updateHarmonicShelf (float harmonicReduction, int rateMultiplier);

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler4x;  // low path: 4x the host rate
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler16x; // high path: 16x the host rate
    StageFilter harmonicShelf;              // all channels share one coefficient object
    CompensationDelay pathDelay;            // tops the 4x path up to the 16x path's delay
    CompensationDelay skipDelay;            // the stage's delay for a band that skips it
    DcBlocker dcBlocker;                    // after the curve, at the host rate
    int numChannels = 0;
    int maxBlockSize = 0;
    double sampleRate = 44100.0;
    bool useHighOversampling = false;       // set from the oversampling switch by the block driver
    float cachedHarmonicReduction = -1.0f;  // the clamped harmonic reduction of the last design
    int cachedRateMultiplier = 0;           // the rate multiplier (2 or 4) of the last design;
                                            // -1 and 0 never match, so the next block designs

    static constexpr float shelfCornerHz = 8000.0f;
    static constexpr float shelfQ = 0.707f;

private:
    // An oversampler's latency in whole host samples, truncated; 0 when there is none.
    static int wholeSamplesOf (const juce::dsp::Oversampling<float>* oversampler) noexcept;
};
