#pragma once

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
// The tilt follows its ramp through the block: while any band's tilt moves, every band's shelves
// run in stretches of stretchLength samples counted from the block start, each designed for the
// tilt at its end, and in one stretch from where the last of them has landed (the same stretches
// in every band, so the band engine can run its lanes in them). A tilt at rest gives the one
// design it always had over the whole block.
//
// Real-time rules: prepare() allocates (filter states) and installs unity shelves. process()
// allocates nothing: a redesign, made only when the clamped tilt changes, is written into the
// shelves' existing coefficient objects. reset() clears filter states and the tilt cache.
class TiltStage
{
public:
    void prepare (double newSampleRate, int maxBlockSize, int newNumChannels);
    // One block following the tilt ramp (in dB), sample i of the block taking its value i + 1
    // samples in; and one block at a constant tilt.
    void process (juce::AudioBuffer<float>& band, const LinearRamp& tiltDb);
    void process (juce::AudioBuffer<float>& band, float tiltDb);

    // The same for a block whose start the band has already decided (beginBlock()): the shelves'
    // states are cleared first when fromRest is true.
    void run (juce::AudioBuffer<float>& band, const LinearRamp& tiltDb, bool fromRest);
    void reset();

    // The length of the next stretch from offset within a block of numSamples: up to the next
    // multiple of stretchLength while the shelves run in stretches, else the rest of the block.
    int stretchAt (int offset, int numSamples) const noexcept
    {
        return offset < stretchesUntil ? juce::jmin (stretchLength - offset % stretchLength, numSamples - offset)
                                       : numSamples - offset;
    }

    // A block in which the stage does not run.
    void idle() noexcept { beginBlock (false); }

    // Notes whether the stage runs in this block; true when it runs after a block in which it did
    // not, so its states must start from rest (process() clears them then; the band engine, which
    // runs the filters itself, clears its own).
    bool beginBlock (bool runs) noexcept;

    // Redesigns the shelves for the tilt (clamped to +-6 dB) unless the last design was made for
    // the same clamped tilt, as process() does before it filters; the band engine, which runs the
    // filters itself, calls it too.
    void updateShelves (float tiltDb);

    StageFilter lowShelf;   // low shelf at 1000 Hz, one filter per channel sharing one coefficient object
    StageFilter highShelf;  // high shelf at 1000 Hz
    double sampleRate = 44100.0;
    float cachedTiltDb = std::numeric_limits<float>::infinity(); // never equals a clamped tilt
    int numChannels = 0;                                          // channel count given to prepare()
    int stretchesUntil = 0; // set by the block driver: the shelves run in stretches up to here,
                            // the samples in which any band's tilt moves

    static constexpr float cornerHz = 1000.0f;
    static constexpr float shelfQ = 0.707f;
    static constexpr float maxTiltDb = 6.0f;
    static constexpr int stretchLength = 32;

private:
    void designShelves (float lowGainFactor, float highGainFactor);

    bool ranLastBlock = false;
};
