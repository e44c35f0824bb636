#include "FiniteParameterBool.h"

#include "FiniteParameterFloat.h"

#include <cmath>

FiniteParameterBool::FiniteParameterBool (const juce::ParameterID& parameterId, const juce::String& displayName,
                                          bool defaultValue)
    : juce::AudioParameterBool (parameterId, displayName, defaultValue, juce::AudioParameterBoolAttributes {}),
      heldValue (defaultValue ? 1.0f : 0.0f),
      finiteRange (FiniteParameterFloat::finiteLinearRange (0.0f, 1.0f, 1.0f, [this] { return heldValue.load(); }))
{
}

void FiniteParameterBool::valueChanged (bool)
{
    // The framework's switch has just stored the new value; its public face gives it back as it
    // came. A value that is not a number is replaced at once by the one held before (the call
    // comes back here with that value).
    auto& parameter = static_cast<juce::AudioProcessorParameter&> (*this);
    const auto stored = parameter.getValue();

    if (! std::isnan (stored))
        heldValue = stored;
    else
        parameter.setValue (heldValue.load());
}
