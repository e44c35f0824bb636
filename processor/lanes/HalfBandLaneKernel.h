#pragma once

// One 2x stage of juce::dsp::Oversampling's polyphase half-band IIR filter in lanes: two cascades
// of first-order allpass sections, the direct path on the even phase and the delayed path on the
// odd phase. Included by the kernel translation units only (see LaneVectors.h).
//
// The section count is a template argument where a common count is known, so the states stay in
// registers; other counts take the loop with a run-time count.

template <typename F>
inline F allpassSection (F alpha, F input, F& state) noexcept
{
    const auto output = alpha * input + state;
    state = input - alpha * output;
    return output;
}

// One filter's allpass sections in registers: the coefficients broadcast and the lanes' states
// loaded, the direct path's sections first; storeSnapped puts the states back snapped to zero.
template <typename F, int fixedCount>
struct AllpassCascade
{
    static constexpr auto capacity = (std::size_t) (fixedCount > 0 ? fixedCount : maxHalfBandCoefficients);

    AllpassCascade (const float* coefficients, const LaneValues* states, int runTimeCount) noexcept
        : numStages (fixedCount > 0 ? fixedCount : runTimeCount),
          directStages (numStages - numStages / 2)
    {
        for (int n = 0; n < numStages; ++n)
        {
            alpha[n] = F::broadcast (coefficients[n]);
            state[n] = F::load (states[n].lane);
        }
    }

    void storeSnapped (LaneValues* states) const noexcept
    {
        for (int n = 0; n < numStages; ++n)
            snappedToZero (state[n]).store (states[n].lane);
    }

    const int numStages;
    const int directStages;
    F alpha[capacity];
    F state[capacity];
};

template <typename F, int fixedCount>
void upsampleHalfBandLanes (LaneHalfBandStage& stage, const float* in, float* out, int numFrames) noexcept
{
    AllpassCascade<F, fixedCount> cascade (stage.upCoefficients, stage.upStates, stage.numUpCoefficients);
    const int numStages = cascade.numStages;
    const int directStages = cascade.directStages;
    auto& alpha = cascade.alpha;
    auto& state = cascade.state;

    for (int i = 0; i < numFrames; ++i)
    {
        const auto sample = F::load (in + i * laneCount);

        auto input = sample;

        for (int n = 0; n < directStages; ++n)
            input = allpassSection (alpha[n], input, state[n]);

        input.store (out + (2 * i) * laneCount);

        input = sample;

        for (int n = directStages; n < numStages; ++n)
            input = allpassSection (alpha[n], input, state[n]);

        input.store (out + (2 * i + 1) * laneCount);
    }

    cascade.storeSnapped (stage.upStates);
}

template <typename F, int fixedCount>
void downsampleHalfBandLanes (LaneHalfBandStage& stage, const float* in, float* out, int numFrames) noexcept
{
    AllpassCascade<F, fixedCount> cascade (stage.downCoefficients, stage.downStates, stage.numDownCoefficients);
    const int numStages = cascade.numStages;
    const int directStages = cascade.directStages;
    auto& alpha = cascade.alpha;
    auto& state = cascade.state;

    const auto half = F::broadcast (0.5f);
    auto delay = F::load (stage.downDelay.lane);

    for (int i = 0; i < numFrames; ++i)
    {
        auto input = F::load (in + (2 * i) * laneCount);

        for (int n = 0; n < directStages; ++n)
            input = allpassSection (alpha[n], input, state[n]);

        const auto directOut = input;

        input = F::load (in + (2 * i + 1) * laneCount);

        for (int n = directStages; n < numStages; ++n)
            input = allpassSection (alpha[n], input, state[n]);

        ((delay + directOut) * half).store (out + i * laneCount);
        delay = input;
    }

    delay.store (stage.downDelay.lane);

    cascade.storeSnapped (stage.downStates);
}
