#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// A switch parameter, as juce::AudioParameterBool makes it, that ignores a value which is not a
// number. The framework's switch stores whatever float a host sends and hands it on as its value,
// so a NaN would reach the signal chain and the saved state; here the switch puts back the value
// it held before. Its range converts as the framework's 0..1 range with a step of 1, and answers a
// NaN (a listener handed the NaN that came in) with the value held.
//
// Real-time rules: setValue() (called on the audio thread by hosts) allocates nothing and takes
// no lock; the value held is an atomic float.
class FiniteParameterBool : public juce::AudioParameterBool
{
public:
    FiniteParameterBool (const juce::ParameterID& parameterId, const juce::String& displayName, bool defaultValue);

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return finiteRange; }

protected:
    void valueChanged (bool newValue) override;

private:
    std::atomic<float> heldValue;
    juce::NormalisableRange<float> finiteRange;
};
