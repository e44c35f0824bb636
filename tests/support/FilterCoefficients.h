#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// The coefficients of the framework's IIR designs as plain lists, so that a filter's current
// design can be compared with a freshly made one (no test framework needed).
namespace filter_coefficients
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    inline std::vector<float> coefficientsOf (const Coefficients& coefficients)
    {
        return { coefficients.coefficients.begin(), coefficients.coefficients.end() };
    }

    // A freshly designed coefficient object.
    inline std::vector<float> coefficientsOf (const Coefficients::Ptr& designed)
    {
        return coefficientsOf (*designed);
    }

    // The design a filter whose channels share one coefficient object currently holds.
    template <typename Filter>
    std::vector<float> coefficientsOf (const juce::dsp::ProcessorDuplicator<Filter, Coefficients>& filter)
    {
        return coefficientsOf (*filter.state);
    }
}
