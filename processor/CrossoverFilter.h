#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// Two second-order IIR sections in cascade, both always carrying the same design: with
// Butterworth sections (Q 0.707) the pair is a fourth-order Linkwitz-Riley low- or high-pass.
//
// Real-time rules: prepare allocates (one filter per channel); process and setDesign allocate
// nothing (a design is copied into each section's existing coefficient object, so the
// per-channel filter states carry on); reset clears the filter states and keeps the design;
// swapWith moves pointers only.
struct CrossoverFilter
{
    using Section = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>,
                                                   juce::dsp::IIR::Coefficients<float>>;
    using Design = std::array<float, 6>;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();

    // Installs the same biquad design (b0, b1, b2, a0, a1, a2 as the framework's array designs
    // return them) into both sections.
    void setDesign (const Design& design);

    // Runs stage1, then stage2, in place over every channel of the block.
    void process (juce::dsp::AudioBlock<float> block) noexcept;

    // Trades designs and filter states with another crossover filter, allocating nothing.
    void swapWith (CrossoverFilter& other) noexcept;

    Section stage1;
    Section stage2;
};
