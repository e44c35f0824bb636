#pragma once

#include "LinearRamp.h"

#include <array>

// The design points of a value moving along a LinearRamp, for a filter that follows it: the move
// is cut into steps of designStep samples counted from the move's start, whatever the blocks it is
// cut into, and a filter that follows it is designed at the end point of each step (the last
// step's end point is the value moved to itself). The owner either runs each step on the design of
// its end point, or moves its coefficients sample by sample from the design in force at the step's
// start to that end point's design (CoefficientStep). A new move starts its steps anew from its
// own start. At rest designValueFor() is exactly the value the ramp rests at.
//
// Real-time rules: plain computations on the ramp; nothing allocates, locks or waits.
struct DesignPoints
{
    static constexpr int designStep = 32;

    // The sample at offset within the current block, counted from the move's start.
    static int positionOf (const LinearRamp& ramp, int offset) noexcept { return ramp.samplesIntoMove() + offset; }

    // True when the ramp still moves at the sample offset samples into the current block.
    static bool isMovingAt (const LinearRamp& ramp, int offset) noexcept
    {
        return positionOf (ramp, offset) < ramp.moveSamples();
    }

    // One past the last sample of the step that the sample at position (from the move's start)
    // lies in: the next multiple of designStep, or the move's end.
    static int stepEndOf (const LinearRamp& ramp, int position) noexcept
    {
        const auto end = (position / designStep + 1) * designStep;
        return end < ramp.moveSamples() ? end : ramp.moveSamples();
    }

    // The samples from offset (within the current block) to the end of the step that sample lies
    // in, at most available: all of available once the move is over at offset.
    static int stretchFrom (const LinearRamp& ramp, int offset, int available) noexcept;

    // The value at the end point of the step that the sample at offset lies in: exactly the
    // ramp's target on the last step and at rest.
    static float designValueFor (const LinearRamp& ramp, int offset) noexcept;

    // True when the sample at offset is the first of a step of a moving ramp.
    static bool stepStartsAt (const LinearRamp& ramp, int offset) noexcept;

    // How far the step that the sample at offset lies in has come once that sample has run, from
    // just above 0 to exactly 1 on the step's last sample; 1 at rest.
    static float stepFractionAfter (const LinearRamp& ramp, int offset) noexcept
    {
        const auto p = positionOf (ramp, offset);

        if (p >= ramp.moveSamples())
            return 1.0f;

        const auto stepStart = p - p % designStep;
        return (float) (p + 1 - stepStart) / (float) (stepEndOf (ramp, p) - stepStart);
    }
};

// A filter's design value moving to a new value over glideSeconds instead of in one step: the
// value itself is a time-set LinearRamp (a straight line from where it stands when the new value
// arrives, landing exactly on the new value), and DesignPoints cut it into steps counted from the
// glide's start. At rest valueAt() and designValueFor() are exactly the last value given.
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
    bool isMovingAt (int offset) const noexcept { return DesignPoints::isMovingAt (line, offset); }

    // The value offset samples after the start of the current block.
    float valueAt (int offset) const noexcept { return line.valueAt (offset); }

    // The value the glide moves to (or rests at).
    float target() const noexcept { return line.target(); }

    // Moves on by a block of numSamples.
    void advance (int numSamples) noexcept { line.advance (numSamples); }

    // The straight line the glide follows, whose moves the design points are counted in.
    const LinearRamp& ramp() const noexcept { return line; }

    //==============================================================================================
    // The design points of the glide (see DesignPoints).
    int stretchFrom (int offset, int available) const noexcept { return DesignPoints::stretchFrom (line, offset, available); }
    float designValueFor (int offset) const noexcept { return DesignPoints::designValueFor (line, offset); }
    bool stepStartsAt (int offset) const noexcept { return DesignPoints::stepStartsAt (line, offset); }
    float stepFractionAfter (int offset) const noexcept { return DesignPoints::stepFractionAfter (line, offset); }

    // The samples one glide takes at the prepared rate.
    int getLength() const noexcept { return line.timedMoveSamples(); }

    static constexpr double glideSeconds = 0.02;
    static constexpr int designStep = DesignPoints::designStep;

private:
    LinearRamp line; // the value, moving for glideSeconds
};

// The design points of a few moving values whose filters run side by side in the same stretches
// (the bands' harmonic shelves, or the bands' tilt shelves, which the band engine runs in one
// pass): a stretch ends at the next design point of any ramp that moves. Empty, a block runs whole.
//
// Real-time rules: plain values; nothing allocates, locks or waits.
class DesignGlideSet
{
public:
    static constexpr int maxGlides = 4;

    void clear() noexcept { count = 0; }

    // Adds the glide, or the ramp, when it moves in the current block (and there is room).
    void addIfMoving (const DesignGlide& glide) noexcept { addIfMoving (glide.ramp()); }
    void addIfMoving (const LinearRamp& ramp) noexcept;

    bool isEmpty() const noexcept { return count == 0; }

    // The samples from offset (within the current block) to the next design point of any moving
    // ramp, at most available.
    int stretchFrom (int offset, int available) const noexcept;

private:
    std::array<const LinearRamp*, maxGlides> ramps {};
    int count = 0;
};
