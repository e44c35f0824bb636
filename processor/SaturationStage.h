#pragma once

#include "CoefficientStep.h"
#include "CompensationDelay.h"
#include "DcBlocker.h"
#include "DesignGlide.h"
#include "LinearRamp.h"
#include "PathCrossfade.h"
#include "RangeLimit.h"
#include "SaturationCurves.h"
#include "StageBlocks.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

// One band's saturation: up-samples the band, drives every oversampled sample through one of the
// six curves, lowers the upper harmonics with a high shelf running on the oversampled signal and
// down-samples back into the band. A 4x oversampler serves the normal case, a 16x one the high
// path (the oversampling switch, or the Wavefold curve). A DC blocker after the curve removes the
// DC the asymmetric curves make.
//
// Whichever way the band goes, it leaves the stage delayed by getLatencyInSamples(): the 4x path
// is topped up to the 16x path's delay, and a band that skips the stage (skip()) goes through a
// plain delay of that length, which a running stage keeps current so either can take over at any
// block.
//
// Nothing plays back what it held when it stopped: an oversampler, a shelf or the DC blocker that
// did not run in the previous block starts from rest. When the band moves to the other path while
// the stage runs, the path it leaves keeps running (on its own shelf, with its own curve) while the
// new one starts from rest, settles unheard and then takes over in a short crossfade
// (PathCrossfade). A new curve on a path that is being heard crossfades the same way: for the
// length of the fade each oversampled sample goes through both curves, the old one fading out;
// a third curve asked for during that fade waits for it to end. The only path or curve change that
// is not faded is the one the first values from the parameters bring after a reset, which carries
// the shelf over as it is. A new harmonic reduction glides to its value over about 20 ms
// (DesignGlide), as the equalisers' values do: the shelf in use is designed at each of the glide's
// design points, counted from the glide's start, and its coefficients move from those in force to
// each design sample by sample of the oversampled rate it runs at (CoefficientStep), landing
// exactly on the design of the new value. While any band's reduction glides, every band's shelves
// run in the same stretches, cut at the design points of all the moving glides (shelfStretches),
// so the band engine can run its lanes together; a stretch in which the coefficients move runs
// sample by sample. A harmonic reduction at rest gives exactly the design it always had.
//
// The drive follows its ramp through the block: each host sample takes the drive the ramp has at
// it, and every oversampled sample made from it goes through the curve with that sample's pre-gain.
//
// A block runs in three steps: beginBlock() decides what runs and what starts from rest, then
// runBlock() or skipBlock() processes the band (the band engine instead reads the decisions and
// runs the same work in its lanes), then endBlock() moves the fade and the glide on. process() and
// skip() do all three for one block.
//
// Real-time rules: prepare() allocates (both oversamplers anew, the shelves' filter states, the
// delays, the DC blocker's state, the copy buffers). Nothing else allocates, except that the copy
// buffer a crossfade uses grows for a block longer than any announced; shelf redesigns are written
// into the existing coefficient objects. reset() clears every state and the shelf caches and keeps
// every allocation.
class SaturationStage
{
public:
    void prepare (double newSampleRate, int newMaxBlockSize, int newNumChannels);
    void reset();

    // One block with the stage running: the band's current drive (0..2, pre-gain 1 + 2 x drive),
    // harmonic reduction (0..1, shelf -3 to -24 dB) and curve index (0..5).
    void process (juce::AudioBuffer<float>& band, float drive, float harmonicReduction, int modeIndex);

    // One block without the stage: the band delayed by getLatencyInSamples(), nothing else.
    void skip (juce::AudioBuffer<float>& band) noexcept;

    //==============================================================================================
    // Decides the block: whether the stage runs, the curve, the harmonic reduction, whether these
    // values are the first the parameters gave since a reset (takeOver: then a path change is not
    // faded and the harmonic reduction does not glide), and whether the band starts anew (restart:
    // every state from rest, no fade).
    void beginBlock (bool runs, int modeIndex, float harmonicReduction, bool takeOver, bool restart);

    // The running stage over the band, with the drive ramp (sample i of the block takes its value
    // i + 1 samples in). When skipped is given, it receives the band delayed as skipBlock() would
    // give it (the stage's skip delay runs over it); otherwise the skip delay only takes the band in.
    void runBlock (juce::AudioBuffer<float>& band, const LinearRamp& drive, juce::AudioBuffer<float>* skipped);

    // The pre-gain a drive gives: 1 + 2 x the drive held to 0..2.
    static float preGainFor (float drive) noexcept { return limitTo (drive, 0.0f, 2.0f) * 2.0f + 1.0f; }

    // The band when the stage does not run.
    void skipBlock (juce::AudioBuffer<float>& band) noexcept;

    void endBlock (int numSamples) noexcept;

    // Clears every filter state, oversampler and delay (the designs, their caches and the decisions
    // of the block stay): what a band starting anew needs.
    void clearStates();

    // The block's decisions, read by runBlock() and the band engine.
    bool runs() const noexcept                    { return stageRuns; }
    bool runsPath (bool highPath) const noexcept  { return highPath ? highRuns : lowRuns; }
    bool pathStartsFromRest (bool highPath) const noexcept;
    bool shelfStartsFromRest (int index) const noexcept;
    bool dcBlockerStartsFromRest() const noexcept { return stageRuns && ! stageRan; }
    bool isFadingPaths() const noexcept           { return stageRuns && pathFade.isFading(); }
    bool highPathInUse() const noexcept           { return highPathSelected; }
    int modeFor (bool highPath) const noexcept    { return curves[(size_t) highPath].mode; }

    // A path's curve crossfade: whether it runs in this block, the curve that fades out, and the
    // fade (incoming: the curve modeFor() gives).
    bool curveFades (bool highPath) const noexcept { return runsPath (highPath) && curves[(size_t) highPath].fade.isFading(); }
    int outgoingModeFor (bool highPath) const noexcept { return curves[(size_t) highPath].outgoingMode; }
    const PathCrossfade& getCurveFade (bool highPath) const noexcept { return curves[(size_t) highPath].fade; }
    int shelfIndexFor (bool highPath) const noexcept { return highPath == highPathSelected ? shelfInUse : 1 - shelfInUse; }
    bool shelfFollowsGlide (int index) const noexcept { return index == shelfInUse; }
    bool shelfGlides() const noexcept             { return stageRuns && glide.isMoving(); }
    const PathCrossfade& getPathFade() const noexcept { return pathFade; }

    // The glide of the harmonic reduction the shelf in use follows.
    const DesignGlide& shelfGlide() const noexcept { return glide; }

    // Makes the shelf in use ready for a stretch starting offset host samples into the block, on
    // the path whose design rate multiplier is rateMultiplier and which runs factor samples per host
    // sample: at rest (or once the glide has landed) the design for the harmonic reduction itself;
    // while the glide moves, a step that starts there (or is joined there, on a shelf or path the
    // step did not begin on) is designed for the glide's value at its end and starts moving. True
    // when the coefficients move within the stretch, which then runs sample by sample on
    // getShelfStep(); otherwise it runs whole on the shelf's design. The band engine, which runs
    // the filters itself, calls it too, stretch by stretch.
    bool beginShelfStretch (int offset, int rateMultiplier, int factor);

    // After a stretch of length host samples from offset in which the coefficients moved: the
    // shelf in use keeps the coefficients of its last sample.
    void endShelfStretch (int offset, int length, int factor) noexcept;

    const CoefficientStep& getShelfStep() const noexcept { return shelfStep; }

    // The sample at offset host samples into the block, counted in samples of a rate factor times
    // the host's from the start of the glide.
    int shelfSampleAt (int offset, int factor) const noexcept { return DesignPoints::positionOf (glide.ramp(), offset) * factor; }

    // The rate multiplier of a path's shelf design: 2 for 4x, 4 for 16x.
    static int rateMultiplierFor (bool highPath) noexcept { return highPath ? 4 : 2; }

    // The harmonic shelf of the path in use, and the other one (the outgoing path's during a fade).
    StageFilter& harmonicShelf() noexcept             { return harmonicShelves[(size_t) shelfInUse]; }
    const StageFilter& harmonicShelf() const noexcept { return harmonicShelves[(size_t) shelfInUse]; }

    //==============================================================================================
    // The latency this stage contributes to the plug-in, in whole host samples: that of the 16x
    // oversampler (of the 4x one when there is no 16x one), truncated; 0 before prepare().
    int getLatencyInSamples() const;

    // The oversampling path of a curve: true for the 16x path.
    bool usesHighPath (int modeIndex) const noexcept;

    // The whole samples by which the 4x path (highPath false) or the 16x path is topped up to
    // getLatencyInSamples().
    int pathTopUp (bool highPath) const noexcept;

    // Designs the harmonic shelf in use for the clamped harmonic reduction (0..1) and the path's
    // rate multiplier (2 for 4x, 4 for 16x) unless it holds the design made from the same values;
    // the band engine, which runs the filters itself, calls it too. A design that is not finite
    // leaves the last good coefficients in force.
    void updateHarmonicShelf (float harmonicReduction, int rateMultiplier);

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler4x;  // low path: 4x the host rate
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler16x; // high path: 16x the host rate
    std::array<StageFilter, 2> harmonicShelves; // the path in use's and the other; each shares one coefficient object
    CompensationDelay pathDelay;            // tops the 4x path up to the 16x path's delay
    CompensationDelay skipDelay;            // the stage's delay for a band that skips it
    DcBlocker dcBlocker;                    // after the curve, at the host rate
    int numChannels = 0;
    int maxBlockSize = 0;
    double sampleRate = 44100.0;
    bool useHighOversampling = false;       // set from the oversampling switch by the block driver
    DesignGlideSet shelfStretches;          // the moving glides whose design points cut the shelves'
                                            // stretches: set by the block driver from every band
    float cachedHarmonicReduction = -1.0f;  // the clamped harmonic reduction of the design the shelf in use holds
    int cachedRateMultiplier = 0;           // the rate multiplier (2 or 4) of that design; -1 and 0 never
                                            // match (after a reset, or part way through a glide's step),
                                            // so the next block designs

    static constexpr float shelfCornerHz = 8000.0f;
    static constexpr float shelfQ = 0.707f;

private:
    // An oversampler's latency in whole host samples, truncated; 0 when there is none.
    static int wholeSamplesOf (const juce::dsp::Oversampling<float>* oversampler) noexcept;

    juce::dsp::Oversampling<float>* oversamplerFor (bool highPath) const noexcept
    {
        return highPath ? oversampler16x.get() : oversampler4x.get();
    }

    // One path over the block: up-sampling, the curve, the path's shelf, down-sampling, and for
    // the 4x path the top-up delay.
    void runPath (bool highPath, const juce::dsp::AudioBlock<float>& block, const LinearRamp& drive);
    void runShelf (int index, int rateMultiplier, juce::dsp::AudioBlock<float>& oversampled, int sliceStart,
                   int factorExponent);

    // The other shelf becomes the one in use (with its cache).
    void swapShelves() noexcept;

    std::array<bool, 2> shelfRan {};  // each shelf ran in the previous block
    float otherShelfHarmonicReduction = -1.0f; // the other shelf's design cache
    int otherShelfRateMultiplier = 0;
    int shelfInUse = 0;

    PathCrossfade pathFade; // incoming: the path in use
    DesignGlide glide;      // the harmonic reduction the shelf in use is designed for

    CoefficientStep::Sections shelfSections() noexcept { return { &harmonicShelf(), nullptr }; }

    // The step the shelf in use moves through while the harmonic reduction glides, the design it
    // moves to, and the shelf and the samples per host sample of the path it was begun on.
    CoefficientStep shelfStep;
    float shelfStepHarmonicReduction = -1.0f;
    int shelfStepRateMultiplier = 0;
    int shelfStepShelf = -1;
    int shelfStepFactor = 0;
    bool highPathSelected = false;
    int mode = 0; // the curve the band asks for

    // The curve each path runs (index 1: the 16x path), and while a new curve takes over on it,
    // the one it replaces and their crossfade.
    struct PathCurve
    {
        int mode = 0;
        int outgoingMode = 0;
        PathCrossfade fade;
    };

    std::array<PathCurve, 2> curves;

    // Takes the band's curve onto the path in use (the outgoing path of a path crossfade keeps its
    // own): at once when the path was not heard in the previous block, otherwise crossfaded.
    void followCurve (int modeIndex, bool takeOver) noexcept;

    bool stageRuns = false, lowRuns = false, highRuns = false;
    bool stageRan = false, lowRan = false, highRan = false;

    juce::AudioBuffer<float> pathCopy; // the band for the outgoing path during a crossfade
    juce::AudioBuffer<float> allChannels; // a block with fewer channels on its way through an oversampler
};
