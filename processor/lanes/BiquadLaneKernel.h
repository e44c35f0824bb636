#pragma once

// juce::dsp::IIR::Filter<float>'s second-order loop in lanes. Included by the kernel translation
// units only (see LaneVectors.h).

// JUCE's snapToZero: a value that is not beyond +-1e-8 (not-a-number included) becomes +0.
template <typename F>
inline F snappedToZero (F x) noexcept
{
    const auto beyond = F::bitOr (F::lessThan (x, F::broadcast (-1.0e-8f)),
                                  F::greaterThan (x, F::broadcast (1.0e-8f)));
    return F::bitAnd (beyond, x);
}

// The coefficients and states of numSections sections in registers: loaded from the sections,
// and the states stored back snapped (JUCE snaps a filter's states at the end of every block).
template <typename F, int numSections>
struct LaneCascadeRegisters
{
    static constexpr auto count = (std::size_t) numSections;
    F b0[count], b1[count], b2[count], a1[count], a2[count];
    F state1[count], state2[count];

    explicit LaneCascadeRegisters (const LaneBiquad* sections) noexcept
    {
        for (int n = 0; n < numSections; ++n)
        {
            b0[n] = F::load (sections[n].b0.lane);
            b1[n] = F::load (sections[n].b1.lane);
            b2[n] = F::load (sections[n].b2.lane);
            a1[n] = F::load (sections[n].a1.lane);
            a2[n] = F::load (sections[n].a2.lane);
            state1[n] = F::load (sections[n].state1.lane);
            state2[n] = F::load (sections[n].state2.lane);
        }
    }

    void storeSnappedStates (LaneBiquad* sections) const noexcept
    {
        for (int n = 0; n < numSections; ++n)
        {
            snappedToZero (state1[n]).store (sections[n].state1.lane);
            snappedToZero (state2[n]).store (sections[n].state2.lane);
        }
    }
};

// numSections sections in series in one sample loop; section n's output is section n + 1's input.
// One section is the plain filter: output = b0 x + s1, s1 = b1 x - a1 output + s2, s2 = b2 x - a2 output.
template <typename F, int numSections>
void processBiquadCascadeLanes (LaneBiquad* sections, float* frames, int numFrames) noexcept
{
    LaneCascadeRegisters<F, numSections> r (sections);

    for (int i = 0; i < numFrames; ++i)
    {
        auto* frame = frames + i * laneCount;
        auto input = F::load (frame);

        for (int n = 0; n < numSections; ++n)
        {
            const auto output = (input * r.b0[n]) + r.state1[n];
            r.state1[n] = (input * r.b1[n]) - (output * r.a1[n]) + r.state2[n];
            r.state2[n] = (input * r.b2[n]) - (output * r.a2[n]);
            input = output;
        }

        input.store (frame);
    }

    r.storeSnappedStates (sections);
}

// numSections sections in series whose coefficients move frame by frame (LaneStepClock): each
// coefficient of frame i is the design less its way times the lane's share of the step still to
// come, 1 - (done + i + 1) / length, which is exactly what CoefficientStep gives a JUCE filter for
// that sample. The lanes that snap every sample have their states snapped after each frame, as a
// JUCE filter run one sample at a time snaps them; every lane's are snapped at the end.
template <typename F, int numSections>
void processBiquadCascadeMovingLanes (LaneBiquad* sections, const LaneBiquadWay* ways, const LaneStepClock& clock,
                                      float* frames, int numFrames) noexcept
{
    constexpr auto count = (std::size_t) numSections;
    LaneCascadeRegisters<F, numSections> r (sections);
    F w0[count], w1[count], w2[count], w3[count], w4[count];

    for (int n = 0; n < numSections; ++n)
    {
        w0[n] = F::load (ways[n].b0.lane);
        w1[n] = F::load (ways[n].b1.lane);
        w2[n] = F::load (ways[n].b2.lane);
        w3[n] = F::load (ways[n].a1.lane);
        w4[n] = F::load (ways[n].a2.lane);
    }

    LaneValues snapBits;

    for (int lane = 0; lane < laneCount; ++lane)
    {
        const std::uint32_t bits = containsLane (clock.snapsEverySample, lane) ? 0xffffffffu : 0u;
        std::memcpy (&snapBits.lane[lane], &bits, sizeof (bits));
    }

    const auto snaps = F::load (snapBits.lane);
    const auto one = F::broadcast (1.0f);
    const auto length = F::load (clock.length.lane);
    auto done = F::load (clock.done.lane);

    for (int i = 0; i < numFrames; ++i)
    {
        auto* frame = frames + i * laneCount;
        auto input = F::load (frame);

        done = done + one;
        const auto rest = one - done / length;

        for (int n = 0; n < numSections; ++n)
        {
            const auto c0 = r.b0[n] - w0[n] * rest;
            const auto c1 = r.b1[n] - w1[n] * rest;
            const auto c2 = r.b2[n] - w2[n] * rest;
            const auto c3 = r.a1[n] - w3[n] * rest;
            const auto c4 = r.a2[n] - w4[n] * rest;

            const auto output = (input * c0) + r.state1[n];
            r.state1[n] = (input * c1) - (output * c3) + r.state2[n];
            r.state2[n] = (input * c2) - (output * c4);
            r.state1[n] = F::select (snaps, snappedToZero (r.state1[n]), r.state1[n]);
            r.state2[n] = F::select (snaps, snappedToZero (r.state2[n]), r.state2[n]);
            input = output;
        }

        input.store (frame);
    }

    r.storeSnappedStates (sections);
}
