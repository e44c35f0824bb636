#pragma once

// A value moving linearly in time. A move starts from wherever the value stands at the start of
// the current block and follows a straight line, counted in whole samples from the move's start,
// landing exactly on the new value. How long a move lasts is set in time, never by the host's
// block length: either every move lasts the same time (setMoveTime), or every move goes at one
// rate (setRate), so a longer distance takes longer.
//
// The timing rule is the same for every owner: valueAt (k) is the value k samples after the
// current block's start, so sample i of a block takes valueAt (i + 1) and the block ends on
// valueAt (numSamples); advance() moves the block start on once the block is done. At rest
// valueAt() is exactly the last value given.
//
// Real-time rules: plain values; nothing allocates, locks or waits.
class LinearRamp
{
public:
    // Every move lasts the same time, whatever its distance (at least one sample). Puts the value
    // at rest where it is.
    void setMoveTime (double sampleRate, double seconds) noexcept;

    // Every move goes at the given rate in units per sample: a move lasts its distance divided by
    // the rate, rounded up to whole samples. A rate that is not above zero makes every move a jump.
    // Puts the value at rest where it is.
    void setRate (float unitsPerSample) noexcept;

    // The value becomes v at once.
    void jumpTo (float v) noexcept;

    // The value starts moving from where it stands at the block start to v (nothing changes when
    // v is already the value it moves to or rests at). A value that is not a number is taken at once.
    void moveTo (float v) noexcept;

    bool isMoving() const noexcept { return position < length; }

    // The value offset samples after the start of the current block.
    float valueAt (int offset) const noexcept
    {
        const auto p = position + offset;

        if (p >= length)
            return to;

        const auto v = from + (end - from) * ((float) p / (float) length);

        // Never beyond the value moved to (a rate-set line runs on past it).
        return to > from ? (v < to ? v : to) : (v > to ? v : to);
    }

    // The value at the start of the current block (where the last block ended).
    float current() const noexcept { return valueAt (0); }

    // The value the ramp moves to (or rests at).
    float target() const noexcept { return to; }

    // The largest value the samples of a block of numSamples take (the line is straight, so it is
    // the first or the last).
    float largestIn (int numSamples) const noexcept;

    // True when the samples of a block of numSamples do not all take the same value; otherwise
    // every one of them takes valueAt (numSamples).
    bool movesWithin (int numSamples) const noexcept { return numSamples > 1 && position + 1 < length; }

    // How many of the first samples of a block of numSamples take a value other than the target:
    // from that sample on, every one takes the target.
    int samplesMoving (int numSamples) const noexcept
    {
        const auto left = length - position - 1;
        return left <= 0 ? 0 : (left < numSamples ? left : numSamples);
    }

    // The units per sample of a rate-set ramp (0 for a time-set one).
    float getRate() const noexcept { return rate; }

    // Samples from the current move's start to the current block's start, and the samples the
    // move lasts (both 0 at rest).
    int samplesIntoMove() const noexcept { return position; }
    int moveSamples() const noexcept { return length; }

    // The samples every move of a time-set ramp lasts.
    int timedMoveSamples() const noexcept { return moveLength; }

    // Moves on by a block of numSamples.
    void advance (int numSamples) noexcept;

    // The time every control that moves for a fixed time takes: band gains, ceiling, mix.
    static constexpr double controlMoveSeconds = 0.02;

private:
    float from = 0.0f, to = 0.0f;
    float end = 0.0f;  // where the line stands after length samples: to for a timed move
    int length = 0;    // samples the current move lasts
    int position = 0;  // samples into the move; length at rest

    int moveLength = 1; // every move's length, for a timed ramp; 0 when every move is a jump
    float rate = 0.0f;  // units per sample, for a rate-set ramp (0: timed, or jumps)
};
