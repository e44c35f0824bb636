#pragma once

#include "LaneKernels.h"

#include <vector>

// CompensationDelay for eight lanes: a whole number of samples per lane, each lane with its own
// delay and its own stream of past samples, so every lane gives exactly what a CompensationDelay
// of the same delay gives for one channel (a delay only moves samples, it computes nothing).
//
// Real-time rules: prepare() allocates (the sample storage); setDelay(), process() and reset()
// allocate nothing and take no lock. Blocks of any length are handled.
class LaneDelay
{
public:
    // Room for delays of 0..maxDelay samples in every lane; the delays become 0 and the stored
    // samples are cleared.
    void prepare (int maxDelay);

    // Clears the stored samples of every lane (the delays stay).
    void reset() noexcept;

    // The same for the lanes in the mask only.
    void resetLanes (LaneMask lanes) noexcept;

    // The lane's delay in samples, held within 0..the prepared maximum.
    void setDelay (int lane, int samples) noexcept;
    int getDelay (int lane) const noexcept { return delays[lane]; }

    // Replaces lane k of each of the numFrames frames by the sample delays[k] frames earlier in
    // that lane's stream, for the lanes in the mask; the other lanes and their streams are left
    // as they are.
    void process (float* frames, int numFrames, LaneMask lanes = allLanes) noexcept;

    // Takes the mask's lanes of the frames into their streams as process() does but leaves the
    // frames unchanged (CompensationDelay::push).
    void push (const float* frames, int numFrames, LaneMask lanes = allLanes) noexcept;

    // Moves the mask's lanes on by numFrames positions without storing anything, as a
    // CompensationDelay moves a channel on that a block does not carry (its channels share one
    // position).
    void skipAhead (int numFrames, LaneMask lanes) noexcept;

    // True when every stored sample of the lane is exactly +0: given +0 samples, such a lane gives
    // +0 samples and stays so whatever its position, so it can be left alone.
    bool laneIsAtRest (int lane) const noexcept;

private:
    template <bool writeOutput>
    void run (float* frames, int numFrames, LaneMask lanes) noexcept;

    std::vector<float> storage; // laneCount x capacity samples
    int capacity = 0;           // a power of two above the largest delay, or 0 before prepare
    int maxDelay = 0;
    int writeIndex[laneCount] {};
    int delays[laneCount] {};
};
