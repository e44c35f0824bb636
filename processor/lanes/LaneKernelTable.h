#pragma once

// The kernel table of one instruction set: F and I are that set's float and integer lane types.
// Included by the kernel translation units only (see LaneVectors.h).

// The half-band stages with their section count fixed at compile time for the counts the
// oversamplers' designs produce, so the states stay in registers; any other count runs the loop
// with a run-time count.
#define TOLVANE_HALF_BAND_CASES(kernel, count)                                    \
    switch (count)                                                                \
    {                                                                             \
        case 2:  kernel<F, 2>  (stage, in, out, numFrames); return;               \
        case 3:  kernel<F, 3>  (stage, in, out, numFrames); return;               \
        case 4:  kernel<F, 4>  (stage, in, out, numFrames); return;               \
        case 5:  kernel<F, 5>  (stage, in, out, numFrames); return;               \
        case 6:  kernel<F, 6>  (stage, in, out, numFrames); return;               \
        case 7:  kernel<F, 7>  (stage, in, out, numFrames); return;               \
        case 8:  kernel<F, 8>  (stage, in, out, numFrames); return;               \
        case 9:  kernel<F, 9>  (stage, in, out, numFrames); return;               \
        case 10: kernel<F, 10> (stage, in, out, numFrames); return;               \
        default: kernel<F, 0>  (stage, in, out, numFrames); return;               \
    }

inline void processBiquad (LaneBiquad& filter, float* frames, int numFrames) noexcept
{
    processBiquadCascadeLanes<F, 1> (&filter, frames, numFrames);
}

inline void processBiquadCascade (LaneBiquad* sections, int numSections, float* frames, int numFrames) noexcept
{
    // Up to three sections share a pass (the equalisers' three, the tilt's two); longer chains
    // take them three at a time.
    while (numSections > 0)
    {
        switch (numSections)
        {
            case 1:  processBiquadCascadeLanes<F, 1> (sections, frames, numFrames); return;
            case 2:  processBiquadCascadeLanes<F, 2> (sections, frames, numFrames); return;
            default: processBiquadCascadeLanes<F, 3> (sections, frames, numFrames); break;
        }

        sections += 3;
        numSections -= 3;
    }
}

inline void processBiquadCascadeMoving (LaneBiquad* sections, const LaneBiquadWay* ways, int numSections,
                                        const LaneStepClock& clock, float* frames, int numFrames) noexcept
{
    switch (numSections)
    {
        case 1:  processBiquadCascadeMovingLanes<F, 1> (sections, ways, clock, frames, numFrames); return;
        case 2:  processBiquadCascadeMovingLanes<F, 2> (sections, ways, clock, frames, numFrames); return;
        case 3:  processBiquadCascadeMovingLanes<F, 3> (sections, ways, clock, frames, numFrames); return;
        default: return;
    }
}

inline void processDcBlocker (LaneDcBlocker& blocker, float* frames, int numFrames) noexcept
{
    processDcBlockerLanes<F> (blocker, frames, numFrames);
}

inline void upsampleHalfBand (LaneHalfBandStage& stage, const float* in, float* out, int numFrames) noexcept
{
    TOLVANE_HALF_BAND_CASES (upsampleHalfBandLanes, stage.numUpCoefficients)
}

inline void downsampleHalfBand (LaneHalfBandStage& stage, const float* in, float* out, int numFrames) noexcept
{
    TOLVANE_HALF_BAND_CASES (downsampleHalfBandLanes, stage.numDownCoefficients)
}

#undef TOLVANE_HALF_BAND_CASES

inline void processThiranDelay (LaneThiranDelay& delay, float* frames, int numFrames) noexcept
{
    processThiranDelayLanes<F> (delay, frames, numFrames);
}

inline void tanhOf (const float* in, float* out, std::size_t count) noexcept
{
    tanhOfLanes<F, I> (in, out, count);
}
