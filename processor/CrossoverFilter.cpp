#include "CrossoverFilter.h"

#include <new>
#include <utility>

namespace
{
    // The framework's section can be moved but not assigned: each side is rebuilt in place from
    // the other's moved contents (the per-channel filters and the shared coefficient object change
    // owners; nothing is copied or allocated).
    void swapSections (CrossoverFilter::Section& a, CrossoverFilter::Section& b) noexcept
    {
        using Section = CrossoverFilter::Section;

        Section held (std::move (a));
        a.~Section();
        new (&a) Section (std::move (b));
        b.~Section();
        new (&b) Section (std::move (held));
    }
}

void CrossoverFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    stage1.prepare (spec);
    stage2.prepare (spec);
}

void CrossoverFilter::reset()
{
    stage1.reset();
    stage2.reset();
}

void CrossoverFilter::setDesign (const Design& design)
{
    *stage1.state = design;
    *stage2.state = design;
}

void CrossoverFilter::process (juce::dsp::AudioBlock<float> block) noexcept
{
    juce::dsp::ProcessContextReplacing<float> context (block);
    stage1.process (context);
    stage2.process (context);
}

void CrossoverFilter::swapWith (CrossoverFilter& other) noexcept
{
    swapSections (stage1, other.stage1);
    swapSections (stage2, other.stage2);
}
