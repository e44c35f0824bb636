#include "FiniteParameterFloat.h"

#include <cmath>

FiniteParameterFloat::FiniteParameterFloat (const juce::ParameterID& parameterId, const juce::String& displayName,
                                            float start, float end, float step, float defaultValue)
    : juce::AudioParameterFloat (parameterId, displayName, juce::NormalisableRange<float> (start, end, step),
                                 defaultValue, juce::AudioParameterFloatAttributes {})
{
    range = finiteLinearRange (start, end, step, [this] { return get(); });
}

juce::NormalisableRange<float> FiniteParameterFloat::finiteLinearRange (float start, float end, float step,
                                                                       std::function<float()> heldValue)
{
    // The conversions repeat the framework's own for a linear range (skew 1, not symmetric), term
    // for term, so every value but NaN maps to the same bits (an infinite one to an end).
    juce::NormalisableRange<float> range (
        start, end,
        [] (float rangeStart, float rangeEnd, float proportion)
        {
            return rangeStart + (rangeEnd - rangeStart) * proportion;
        },
        [] (float rangeStart, float rangeEnd, float plain)
        {
            return (plain - rangeStart) / (rangeEnd - rangeStart);
        },
        [step, heldValue = std::move (heldValue)] (float rangeStart, float rangeEnd, float plain)
        {
            if (std::isnan (plain))
                plain = heldValue();

            if (step > 0.0f)
                plain = rangeStart + step * std::floor ((plain - rangeStart) / step + 0.5f);

            return (plain <= rangeStart || rangeEnd <= rangeStart) ? rangeStart
                                                                   : (plain >= rangeEnd ? rangeEnd : plain);
        });

    // The step stays on record for the framework's text and for anyone reading the range.
    range.interval = step;
    return range;
}
