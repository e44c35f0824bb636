#pragma once

#include <juce_dsp/juce_dsp.h>

// Two second-order IIR sections in cascade, both always carrying the same design: with
// Butterworth sections (Q 0.707) the pair is a fourth-order Linkwitz-Riley low- or high-pass.
struct CrossoverFilter
{
    using Section = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>,
                                                   juce::dsp::IIR::Coefficients<float>>;

    Section stage1;
    Section stage2;
};
