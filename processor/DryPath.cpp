/*
 * Builds the dry side's two signals. prepare sizes the delay, designs each all-pass from the
 * crossover's low-pass section and sizes the buffers. process copies the input into delayed,
 * delays it, copies that into phased and runs the active all-pass sections over phased in one
 * chain. While the split crossfades between band counts, phased is copied after the fewer sections
 * and blended with the result of all of them. sectionsInUse carries across blocks, so sections
 * newly taken into use are reset first; reset clears it together with the delay and filter states.
 */
#include "DryPath.h"

#include "SharedTypes.h"

void DryPath::prepare (double sampleRate, int maxBlockSize, int numChannels, int latency)
{
    delay.prepare (numChannels, latency);
    delay.setDelay (latency);

    const auto spec = stageSpec (sampleRate, maxBlockSize, numChannels);

    for (size_t i = 0; i < allPass.size(); ++i)
    {
        // The crossover's own section design (Q the float 0.707), so the poles match exactly.
        const auto lowPass = juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (sampleRate, splitDesignFrequency (i, sampleRate), 0.707f);
        *allPass[i].state = allPassFor (lowPass);
        allPass[i].prepare (spec);
    }

    // jmax keeps a negative channel count or block size from reaching setSize.
    delayed.setSize (juce::jmax (0, numChannels), juce::jmax (0, maxBlockSize));
    phased.setSize (juce::jmax (0, numChannels), juce::jmax (0, maxBlockSize));
    fewerSplits.setSize (juce::jmax (0, numChannels), juce::jmax (0, maxBlockSize));
    reset();
}

void DryPath::reset()
{
    delay.reset();

    for (auto& section : allPass)
        section.reset();

    delayed.clear();
    phased.clear();
    sectionsInUse = 0;
}

std::array<float, 6> DryPath::allPassFor (const std::array<float, 6>& lowPassDesign) noexcept
{
    // Dividing by a0 (index 3) normalises the denominator. The numerator is that denominator
    // reversed (b0 = a2, b1 = a1, b2 = 1), which gives unity magnitude.
    const auto a1 = lowPassDesign[4] / lowPassDesign[3];
    const auto a2 = lowPassDesign[5] / lowPassDesign[3];
    return { a2, a1, 1.0f, 1.0f, a1, a2 };
}

void DryPath::process (const juce::AudioBuffer<float>& input, int numChannels, int numSamples, int numBands) noexcept
{
    // fromBands equals numBands here, so fading is false and the plain chain runs.
    process (input, numChannels, numSamples, numBands, numBands, PathCrossfade {});
}

void DryPath::process (const juce::AudioBuffer<float>& input, int numChannels, int numSamples, int numBands, int fromBands,
                       const PathCrossfade& splitFade) noexcept
{
    delayed.setSize (numChannels, numSamples, false, false, true);
    phased.setSize (numChannels, numSamples, false, false, true);

    for (int channel = 0; channel < numChannels; ++channel)
        delayed.copyFrom (channel, 0, input, channel, 0, numSamples);

    delay.process (juce::dsp::AudioBlock<float> (delayed));

    for (int channel = 0; channel < numChannels; ++channel)
        phased.copyFrom (channel, 0, delayed, channel, 0, numSamples);

    juce::dsp::AudioBlock<float> block (phased);

    const auto fading = splitFade.isFading() && fromBands != numBands;
    // One section per split point, clamped to the three sections: 4 bands give 3 sections, 1 band
    // gives 0, and then phased equals delayed.
    const auto sections = juce::jlimit (0, (int) allPass.size(), numBands - 1);
    const auto fromSections = fading ? juce::jlimit (0, (int) allPass.size(), fromBands - 1) : sections;
    const auto fewer = juce::jmin (sections, fromSections);
    const auto more = juce::jmax (sections, fromSections);

    // Sections that did not run in the previous block start from rest. When the count drops,
    // nothing is reset here; the reset happens when they return.
    for (int i = sectionsInUse; i < more; ++i)
        allPass[(size_t) i].reset();

    sectionsInUse = more;

    for (int i = 0; i < more; ++i)
    {
        // The sections run in one chain; the crossfade takes the fewer bands' phase from within it.
        if (i == fewer && fading)
            fewerSplits.makeCopyOf (phased, true);

        allPass[(size_t) i].process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    // The last argument is true when the band count grows, that is when phased carries the new
    // split's phase and fewerSplits the old one.
    if (fading && fewer < more)
        for (int channel = 0; channel < numChannels; ++channel)
            splitFade.blendInto (phased.getWritePointer (channel), fewerSplits.getReadPointer (channel), numSamples,
                                 sections > fromSections);
}
