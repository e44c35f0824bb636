#include "EmphasisEqualiser.h"

#include <cmath>

namespace
{
    using ArrayDesigns = juce::dsp::IIR::ArrayCoefficients<float>;

    constexpr float shelfQ = 0.707f;

    // Frequencies and Q glide on a logarithmic scale, gains in dB as they stand.
    constexpr bool glidesByRatio (int value) noexcept
    {
        return value == EmphasisEqualiser::lowShelfFreq || value == EmphasisEqualiser::bellFreq
            || value == EmphasisEqualiser::bellQ || value == EmphasisEqualiser::highShelfFreq;
    }

    double toGlideScale (int value, float x) noexcept
    {
        return glidesByRatio (value) ? std::log ((double) x) : (double) x;
    }

    float fromGlideScale (int value, double x) noexcept
    {
        return (float) (glidesByRatio (value) ? std::exp (x) : x);
    }
}

float EmphasisEqualiser::designFrequency (float frequency, double rate) noexcept
{
    const auto limit = (float) (rate * 0.49);
    return frequency > limit ? limit : frequency;
}

void EmphasisEqualiser::prepare (const juce::dsp::ProcessSpec& spec, bool inLanes, const Values& values)
{
    const auto wasGliding = isGliding();

    for (auto* filter : { &lowShelf, &bell, &highShelf })
        filter->prepare (spec);

    lanes.prepare ((int) spec.maximumBlockSize);
    runInLanes = inLanes;

    sampleRate = spec.sampleRate;
    glideLength = juce::jmax (1, juce::roundToInt (spec.sampleRate * smoothingSeconds));

    glidePosition = glideLength;

    if (! matchesCache (values) || (double) cache[7] != spec.sampleRate || wasGliding)
    {
        cache[7] = (float) spec.sampleRate;
        restOn (values);
    }
}

void EmphasisEqualiser::reset() noexcept
{
    for (auto* filter : { &lowShelf, &bell, &highShelf })
        filter->reset();

    lanes.reset();

    if (isGliding())
        restOn (givenValues());
}

void EmphasisEqualiser::hold (const Values& values) noexcept
{
    if (! matchesCache (values) || isGliding())
        restOn (values);
}

void EmphasisEqualiser::process (const juce::dsp::AudioBlock<float>& block, const Values& values)
{
    if (! matchesCache (values))
    {
        // A new glide from the design in force towards the new values.
        for (int i = 0; i < numValues; ++i)
        {
            glideStart[(size_t) i] = toGlideScale (i, designValues[(size_t) i]);
            glideEnd[(size_t) i] = toGlideScale (i, values[(size_t) i]);
            cache[(size_t) i] = values[(size_t) i];
        }

        glidePosition = 0;
    }

    // The glide is cut into steps of glideStep samples, counted from its start; entering a step
    // designs the values the glide reaches at its end, so a step that spans two blocks keeps its
    // design, and the last step's design is that of the new values themselves.
    const auto numSamples = (int) block.getNumSamples();
    int start = 0;

    while (isGliding() && start < numSamples)
    {
        const auto stepEnd = juce::jmin ((glidePosition / glideStep + 1) * glideStep, glideLength);

        if (glidePosition % glideStep == 0)
            design (glidePoint (stepEnd));

        const auto length = juce::jmin (numSamples - start, stepEnd - glidePosition);
        runSections (block.getSubBlock ((size_t) start, (size_t) length));
        glidePosition += length;
        start += length;
    }

    if (start < numSamples)
        runSections (block.getSubBlock ((size_t) start, (size_t) (numSamples - start)));
}

EmphasisEqualiser::Values EmphasisEqualiser::glidePoint (int position) const noexcept
{
    if (position >= glideLength)
        return givenValues();

    const auto progress = (double) position / (double) glideLength;
    Values values {};

    for (int i = 0; i < numValues; ++i)
    {
        const auto from = glideStart[(size_t) i], to = glideEnd[(size_t) i];
        values[(size_t) i] = fromGlideScale (i, from + (to - from) * progress);
    }

    return values;
}

EmphasisEqualiser::Values EmphasisEqualiser::givenValues() const noexcept
{
    return { cache[0], cache[1], cache[2], cache[3], cache[4], cache[5], cache[6] };
}

bool EmphasisEqualiser::matchesCache (const Values& values) const noexcept
{
    for (size_t i = 0; i < values.size(); ++i)
        if (! (values[i] == cache[i]))
            return false;

    return true;
}

void EmphasisEqualiser::restOn (const Values& values) noexcept
{
    std::copy (values.begin(), values.end(), cache.begin());
    glidePosition = glideLength;
    design (values);
}

void EmphasisEqualiser::design (const Values& values) noexcept
{
    designValues = values;
    ++designCount;

    // Each design is copied into the filter's existing coefficient object, so the per-channel
    // states carry on; the array designs need no heap allocation.
    const auto rate = sampleRate;
    *lowShelf.state = ArrayDesigns::makeLowShelf (rate, designFrequency (values[lowShelfFreq], rate), shelfQ,
                                                  juce::Decibels::decibelsToGain (values[lowShelfGain]));
    *bell.state = ArrayDesigns::makePeakFilter (rate, designFrequency (values[bellFreq], rate), values[bellQ],
                                                juce::Decibels::decibelsToGain (values[bellGain]));
    *highShelf.state = ArrayDesigns::makeHighShelf (rate, designFrequency (values[highShelfFreq], rate), shelfQ,
                                                    juce::Decibels::decibelsToGain (values[highShelfGain]));
}

void EmphasisEqualiser::runSections (const juce::dsp::AudioBlock<float>& block)
{
    if (runInLanes && (int) block.getNumChannels() <= LaneEqualiser::maxChannels)
    {
        lanes.process (lowShelf, bell, highShelf, block);
        return;
    }

    auto target = block;
    const juce::dsp::ProcessContextReplacing<float> context (target);
    lowShelf.process (context);
    bell.process (context);
    highShelf.process (context);
}
