#pragma once

#include "LinearRamp.h"

#include <array>

// A filter's design value moving to a new value over glideSeconds instead of in one step: the
// value itself is a time-set LinearRamp (a straight line from where it stands when the new value
// arrives, landing exactly on the new value), and this class adds the design points. The glide's
// position is counted in samples from its start, whatever the blocks it is
// cut into, and so are its design points: the glide is cut into steps of designStep samples from
// its start, and a filter that follows it is designed at the end point of each step (the last
// step's end point is the new value itself). The owner either runs each step on the design of its
// end point (designValueFor, stretchFrom) or moves its coefficients sample by sample from the
// design in force at the step's start to that end point's design (stepStartsAt,
// stepFractionAfter). At rest valueAt() and designValueFor() are exactly the last value given.
//
// Real-time rules: plain values; nothing allocates, locks or waits.
class DesignGlide
{
public:
    // Sets the glide time for the sample rate and puts the value at rest where it is.
    void prepare (double sampleRate) noexcept { line.setMoveTime (sampleRate, glideSeconds); }

    // The value becomes v at once.
    void jumpTo (float v) noexcept { line.jumpTo (v); }

    // The value starts moving from where it stands to v (nothing changes when v is already the
    // value it moves to). A value that is not a number is taken at once.
    void glideTo (float v) noexcept { line.moveTo (v); }

    bool isMoving() const noexcept { return line.isMoving(); }

    // True when the glide still moves at the sample offset samples into the current block.
    bool isMovingAt (int offset) const noexcept { return line.samplesIntoMove() + offset < line.moveSamples(); }

    // The value offset samples after the start of the current block.
    float valueAt (int offset) const noexcept { return line.valueAt (offset); }

    // The value the glide moves to (or rests at).
    float target() const noexcept { return line.target(); }

    // Moves on by a block of numSamples.
    void advance (int numSamples) noexcept { line.advance (numSamples); }

    //==============================================================================================
    // The samples from offset (within the current block) to the end of the step that sample lies
    // in, at most available: all of available once the glide is over at offset.
    int stretchFrom (int offset, int available) const noexcept;

    // The value at the end point of the step that the sample at offset lies in: exactly the target
    // on the last step and at rest.
    float designValueFor (int offset) const noexcept;

    // True when the sample at offset is the first of a step of a moving glide.
    bool stepStartsAt (int offset) const noexcept;

    // How far the step that the sample at offset lies in has come once that sample has run, from
    // just above 0 to exactly 1 on the step's last sample; 1 at rest.
    float stepFractionAfter (int offset) const noexcept
    {
        const auto p = line.samplesIntoMove() + offset;

        if (p >= line.moveSamples())
            return 1.0f;

        const auto stepStart = p - p % designStep;
        return (float) (p + 1 - stepStart) / (float) (stepEndOf (p) - stepStart);
    }

    // The samples one glide takes at the prepared rate.
    int getLength() const noexcept { return line.timedMoveSamples(); }

    static constexpr double glideSeconds = 0.02;
    static constexpr int designStep = 32;

private:
    int stepEndOf (int glidePosition) const noexcept
    {
        const auto end = (glidePosition / designStep + 1) * designStep;
        return end < line.moveSamples() ? end : line.moveSamples();
    }

    LinearRamp line; // the value, moving for glideSeconds
};

// The design points of a few glides whose filters run side by side in the same stretches (the
// bands' harmonic shelves, which the band engine runs in one pass): a stretch ends at the next
// design point of any glide that moves. Empty, a block runs whole.
//
// Real-time rules: plain values; nothing allocates, locks or waits.
class DesignGlideSet
{
public:
    static constexpr int maxGlides = 4;

    void clear() noexcept { count = 0; }

    // Adds the glide when it moves in the current block (and there is room).
    void addIfMoving (const DesignGlide& glide) noexcept;

    bool isEmpty() const noexcept { return count == 0; }

    // The samples from offset (within the current block) to the next design point of any glide,
    // at most available.
    int stretchFrom (int offset, int available) const noexcept;

private:
    std::array<const DesignGlide*, maxGlides> glides {};
    int count = 0;
};
