#include "CrossoverFilter.h"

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
