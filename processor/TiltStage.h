#pragma once

#include "CoefficientStep.h"
#include "DesignGlide.h"
#include "LinearRamp.h"
#include "StageBlocks.h"

#include <juce_dsp/juce_dsp.h>

#include <limits>

// Turns a band's spectral balance around 1000 Hz with a complementary pair of shelves: a tilt of
// t dB lowers the band below 1000 Hz by t/2 dB and raises it above by t/2 dB (t clamped to +-6).
//
// A stage that did not run in the previous block starts from rest: its shelves' states are
// cleared before it runs again, so it never plays what it held when it stopped.
//
// The shelves follow the tilt's ramp (one dB per 50 ms) as the equalisers follow their glides:
// each move of the ramp is cut into steps of DesignPoints::designStep samples counted from the
// move's start (a new target starts a new move where the ramp stands), the shelves are designed
// for the tilt at each step's end, and their coefficients move there from those in force sample by
// sample (CoefficientStep), landing exactly on the design of the tilt the ramp lands on. While any
// band's tilt moves, every band's shelves run in the same stretches, cut at the design points of
// all the moving tilts (stretches, set by the block driver), so the band engine can run its lanes
// together; a stretch in which the coefficients move runs sample by sample. A tilt at rest gives
// the one design it always had over the whole block.
//
// Real-time rules: prepare() allocates (filter states) and installs unity shelves. process()
// allocates nothing: a redesign, made only when the clamped tilt to design changes, is written into
// the shelves' existing coefficient objects. reset() clears filter states and the tilt cache.
class TiltStage
{
public:
    void prepare (double newSampleRate, int maxBlockSize, int newNumChannels);
    // One block following the tilt ramp (in dB), sample i of the block taking its value i + 1
    // samples in; and one block at a constant tilt.
    void process (juce::AudioBuffer<float>& band, const LinearRamp& tiltDb);
    void process (juce::AudioBuffer<float>& band, float tiltDb);

    // The same for a block whose start the band has already decided (beginBlock()), in the
    // stretches set by the block driver: the shelves' states are cleared first when fromRest is true.
    void run (juce::AudioBuffer<float>& band, const LinearRamp& tiltDb, bool fromRest);
    void reset();

    // A block in which the stage does not run.
    void idle() noexcept { beginBlock (false); }

    // Notes whether the stage runs in this block; true when it runs after a block in which it did
    // not, so its states must start from rest (process() clears them then; the band engine, which
    // runs the filters itself, clears its own).
    bool beginBlock (bool runs) noexcept;

    // Makes the shelves' coefficients ready for a stretch starting offset samples into the block,
    // following the ramp: at rest (or once the ramp has landed) the design for the tilt itself;
    // while the ramp moves, a step that starts there (or is joined there) is designed for the tilt
    // at its end and starts moving. True when the coefficients move within the stretch, which then
    // runs sample by sample on getStep(); otherwise the stretch runs whole on the shelves' designs.
    // The band engine, which runs the filters itself, calls it too, stretch by stretch.
    bool beginStretch (const LinearRamp& tiltDb, int offset);

    // After a stretch of length samples from offset in which the coefficients moved: the shelves
    // keep the coefficients of its last sample.
    void endStretch (const LinearRamp& tiltDb, int offset, int length) noexcept;

    const CoefficientStep& getStep() const noexcept { return step; }
    CoefficientStep::Sections sections() noexcept { return { &lowShelf, &highShelf }; }

    // Redesigns the shelves for the tilt (clamped to +-6 dB) unless the shelves already hold the
    // design for the same clamped tilt. A tilt that is not a number designs nothing, and a design
    // that is not finite leaves the last good coefficients in force.
    void updateShelves (float tiltDb);

    StageFilter lowShelf;   // low shelf at 1000 Hz, one filter per channel sharing one coefficient object
    StageFilter highShelf;  // high shelf at 1000 Hz
    double sampleRate = 44100.0;
    float cachedTiltDb = std::numeric_limits<float>::infinity(); // the clamped tilt the shelves hold the design
                                                                 // of; infinity (never a clamped tilt) when they
                                                                 // hold none, or are part way through a step
    int numChannels = 0;                                          // channel count given to prepare()
    DesignGlideSet stretches; // set by the block driver: the moving tilts whose design points cut the
                              // shelves' stretches

    static constexpr float cornerHz = 1000.0f;
    static constexpr float shelfQ = 0.707f;
    static constexpr float maxTiltDb = 6.0f;

private:
    void designShelves (float lowGainFactor, float highGainFactor);

    CoefficientStep step;    // the step the shelves' coefficients move through
    float stepTiltDb = 0.0f; // the clamped tilt of the step's design
    bool stepCurrent = false; // the step is the one the stage ran last (false after a block without it)
    bool ranLastBlock = false;
};
