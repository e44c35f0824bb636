#pragma once

// A filter's design value moving to a new value over about 20 ms instead of in one step: linearly
// from the value it has when the new one arrives, in whole samples, landing exactly on the new
// value. The owner redesigns its filter from valueAt() in short stretches while the value moves;
// at rest valueAt() is exactly the last value given.
//
// Real-time rules: plain values; nothing allocates, locks or waits.
class DesignGlide
{
public:
    // Sets the glide time for the sample rate and puts the value at rest where it is.
    void prepare (double sampleRate) noexcept;

    // The value becomes v at once.
    void jumpTo (float v) noexcept;

    // The value starts moving from where it stands to v (nothing changes when v is already the
    // value it moves to). A value that is not a number is taken at once.
    void glideTo (float v) noexcept;

    bool isMoving() const noexcept { return position < length; }

    // The value offset samples after the start of the current block.
    float valueAt (int offset) const noexcept;

    // The value the glide moves to (or rests at).
    float target() const noexcept { return to; }

    // Moves on by a block of numSamples.
    void advance (int numSamples) noexcept;

    static constexpr double glideSeconds = 0.02;

private:
    float from = 0.0f, to = 0.0f;
    int length = 1;
    int position = 1; // samples into the glide; length at rest
};
