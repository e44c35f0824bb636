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

template <typename F, int fixedCount>
void upsampleHalfBandLanes (LaneHalfBandStage& stage, const float* in, float* out, int numFrames) noexcept
{
    const int numStages = fixedCount > 0 ? fixedCount : stage.numUpCoefficients;
    const int directStages = numStages - numStages / 2;

    constexpr auto capacity = (std::size_t) (fixedCount > 0 ? fixedCount : maxHalfBandCoefficients);
    F alpha[capacity];
    F state[capacity];

    for (int n = 0; n < numStages; ++n)
    {
        alpha[n] = F::broadcast (stage.upCoefficients[n]);
        state[n] = F::load (stage.upStates[n].lane);
    }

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

    for (int n = 0; n < numStages; ++n)
        snappedToZero (state[n]).store (stage.upStates[n].lane);
}

template <typename F, int fixedCount>
void downsampleHalfBandLanes (LaneHalfBandStage& stage, const float* in, float* out, int numFrames) noexcept
{
    const int numStages = fixedCount > 0 ? fixedCount : stage.numDownCoefficients;
    const int directStages = numStages - numStages / 2;

    constexpr auto capacity = (std::size_t) (fixedCount > 0 ? fixedCount : maxHalfBandCoefficients);
    F alpha[capacity];
    F state[capacity];

    for (int n = 0; n < numStages; ++n)
    {
        alpha[n] = F::broadcast (stage.downCoefficients[n]);
        state[n] = F::load (stage.downStates[n].lane);
    }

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

    for (int n = 0; n < numStages; ++n)
        snappedToZero (state[n]).store (stage.downStates[n].lane);
}
