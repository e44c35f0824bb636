/*
 * Implements the emphasis equaliser. prepare and hold rest straight on values through restOn.
 * process compares the values with the cache and, on a change, starts a glide from the point
 * reached. Within a block, beginStep designs each step's end point from the coefficients in force,
 * and runGlidingStretch runs that step's samples in lanes or one at a time. Once the glide stops,
 * runSections runs the rest of the block on fixed designs. The cache holds the seven given values
 * plus the design rate, and design drops non-finite values and non-finite results.
 */
#include "EmphasisEqualiser.h"

#include <algorithm>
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
        // On the logarithmic scale a straight line gives equal ratios: halfway from 100 Hz to 1000
        // Hz is about 316 Hz, not 550 Hz.
        return glidesByRatio (value) ? std::log ((double) x) : (double) x;
    }

    float fromGlideScale (int value, double x) noexcept
    {
        return (float) (glidesByRatio (value) ? std::exp (x) : x);
    }
}

float EmphasisEqualiser::designFrequency (float frequency, double rate) noexcept
{
    // At 44100 Hz the limit is 21609 Hz, so a 30 kHz high shelf is designed at 21609 Hz.
    const auto limit = (float) (rate * 0.49);
    return frequency > limit ? limit : frequency;
}

void EmphasisEqualiser::prepare (const juce::dsp::ProcessSpec& spec, bool inLanes, const Values& values)
{
    // Captured before glide.jumpTo below ends any glide, so that a glide interrupted by prepare
    // still leads to a design at rest.
    const auto wasGliding = isGliding();

    for (auto* filter : { &lowShelf, &bell, &highShelf })
        filter->prepare (spec);

    lanes.prepare ((int) spec.maximumBlockSize);
    runInLanes = inLanes;

    sampleRate = spec.sampleRate;
    glide.prepare (spec.sampleRate);
    glide.jumpTo (1.0f);

    // cache[7] holds the rate of the last design, so a new sample rate redesigns even when the
    // values are unchanged.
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

    // A glide cut short rests on the values it was heading for, which the cache already holds.
    if (isGliding())
        restOn (givenValues());
}

void EmphasisEqualiser::hold (const Values& values) noexcept
{
    // Redesigns when the values differ, or when a glide is under way, since its coefficients are
    // then between designs.
    if (! matchesCache (values) || isGliding())
        restOn (values);
}

void EmphasisEqualiser::process (const juce::dsp::AudioBlock<float>& block, const Values& values)
{
    if (! matchesCache (values))
    {
        // A new glide from the point reached towards the new values.
        const auto reached = isGliding() ? glidePoint (glide.valueAt (0)) : givenValues();

        for (int i = 0; i < numValues; ++i)
        {
            glideStart[(size_t) i] = toGlideScale (i, reached[(size_t) i]);
            glideEnd[(size_t) i] = toGlideScale (i, values[(size_t) i]);
            // From here givenValues returns the new targets.
            cache[(size_t) i] = values[(size_t) i];
        }

        glide.jumpTo (0.0f);
        glide.glideTo (1.0f);
    }

    const auto numSamples = (int) block.getNumSamples();
    int offset = 0;

    // Each pass covers at most the rest of the current step; a stretch ends where a step ends or
    // at the block's end.
    while (glide.isMovingAt (offset) && offset < numSamples)
    {
        // A step may span two blocks, so a new step is begun only where one starts; otherwise the
        // step carried over continues.
        if (glide.stepStartsAt (offset))
            beginStep (offset);

        const auto length = glide.stretchFrom (offset, numSamples - offset);
        runGlidingStretch (block.getSubBlock ((size_t) offset, (size_t) length), offset);
        offset += length;
    }

    if (offset < numSamples)
        runSections (block.getSubBlock ((size_t) offset, (size_t) (numSamples - offset)));

    // Advanced once for the whole block, after all stretches, so that valueAt (0) next block is
    // this block's end.
    glide.advance (numSamples);
}

void EmphasisEqualiser::beginStep (int offset) noexcept
{
    // Taken before design overwrites the coefficient objects; these are the coefficients the step
    // moves from.
    const auto from = CoefficientStep::inForce (sections(), numSections);

    // The last step ends on the new values themselves.
    const auto progress = glide.designValueFor (offset);
    // The final step uses the given values themselves, not exp (log (x)), so the glide lands on
    // them exactly.
    design (progress >= 1.0f ? givenValues() : glidePoint (progress));

    const auto position = DesignPoints::positionOf (glide.ramp(), offset);
    step.begin (sections(), numSections, from, position, DesignPoints::stepEndOf (glide.ramp(), position));
}

void EmphasisEqualiser::runGlidingStretch (const juce::dsp::AudioBlock<float>& stretch, int offset)
{
    const auto length = (int) stretch.getNumSamples();
    const auto first = DesignPoints::positionOf (glide.ramp(), offset);

    if (runInLanes && (int) stretch.getNumChannels() <= LaneEqualiser::maxChannels)
    {
        // A stretch lies within one step, so it has at most glideStep samples, the size of the
        // table.
        for (int i = 0; i < length; ++i)
            step.coefficientsOf (first + i, stretchCoefficients[(size_t) i]);

        lanes.processMoving (stretchCoefficients.data(), stretch);
    }
    else
    {
        step.runPerSample (sections(), stretch, first);
    }

    // The filters' coefficient objects hold what is in force, where a new glide starts from.
    step.settleAfter (sections(), first + length - 1);
}

EmphasisEqualiser::Values EmphasisEqualiser::glidePoint (float progress) const noexcept
{
    Values values {};

    for (int i = 0; i < numValues; ++i)
    {
        const auto from = glideStart[(size_t) i], to = glideEnd[(size_t) i];
        // The value on its glide scale is interpolated linearly, then mapped back: exp for
        // frequencies and Q, unchanged for gains.
        values[(size_t) i] = fromGlideScale (i, from + (to - from) * (double) progress);
    }

    return values;
}

EmphasisEqualiser::Values EmphasisEqualiser::givenValues() const noexcept
{
    // Only the seven values; cache[7] is the design rate.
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
    // Copies the seven values only, leaving the design rate in cache[7] as it is.
    std::copy (values.begin(), values.end(), cache.begin());
    glide.jumpTo (1.0f);
    design (values);
}

void EmphasisEqualiser::design (const Values& values) noexcept
{
    // Counted on every call, including those that return below without designing.
    ++designCount;

    // A value that is not a number would give a design that is finite but wrong (the decibel
    // conversion turns a NaN gain into a silent section): nothing is designed from it. A design
    // that is not finite throughout is not kept either; the sections keep the design in force.
    for (const auto value : values)
        if (! std::isfinite (value))
            return;

    const auto from = CoefficientStep::inForce (sections(), numSections);

    // Each design is copied into the filter's existing coefficient object, so the per-channel
    // states carry on; the array designs need no heap allocation.
    const auto rate = sampleRate;
    *lowShelf.state = ArrayDesigns::makeLowShelf (rate, designFrequency (values[lowShelfFreq], rate), shelfQ,
                                                  juce::Decibels::decibelsToGain (values[lowShelfGain]));
    *bell.state = ArrayDesigns::makePeakFilter (rate, designFrequency (values[bellFreq], rate), values[bellQ],
                                                juce::Decibels::decibelsToGain (values[bellGain]));
    *highShelf.state = ArrayDesigns::makeHighShelf (rate, designFrequency (values[highShelfFreq], rate), shelfQ,
                                                    juce::Decibels::decibelsToGain (values[highShelfGain]));

    // designValues follows only a design that is kept; a rejected design leaves it on the previous
    // values.
    if (CoefficientStep::keepFiniteDesign (sections(), numSections, from))
        designValues = values;
}

void EmphasisEqualiser::runSections (const juce::dsp::AudioBlock<float>& block)
{
    if (runInLanes && (int) block.getNumChannels() <= LaneEqualiser::maxChannels)
    {
        lanes.process (lowShelf, bell, highShelf, block);
        return;
    }

    // A copy of the block, because the processing context takes a non-const block.
    auto target = block;
    const juce::dsp::ProcessContextReplacing<float> context (target);
    lowShelf.process (context);
    bell.process (context);
    highShelf.process (context);
}
