#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// A float parameter on a linear range with a step, as juce::AudioParameterFloat makes it, that
// ignores a value which is not a number. A host may pass one on (a corrupt automation point
// reaches the parameter unchanged through JUCE's VST3 wrapper); taken as it stands it would
// reach the signal chain and the saved state. Here the parameter keeps the value it holds.
//
// The range converts and snaps exactly as the framework's linear range with the same start, end
// and step does; only its snapping function, which every new value passes through, is its own,
// so that it can answer a value that is not a number with the parameter's present value, snapped
// to its step like any other. A listener handed the NaN that came in converts it the same way.
//
// Real-time rules: setValue() (called on the audio thread by hosts) allocates nothing and takes
// no lock; the snapping reads the parameter's atomic value.
class FiniteParameterFloat : public juce::AudioParameterFloat
{
public:
    FiniteParameterFloat (const juce::ParameterID& parameterId, const juce::String& displayName,
                          float start, float end, float step, float defaultValue);

    // A linear range from start to end with the given step that converts and snaps every value
    // but NaN as juce::NormalisableRange<float> (start, end, step) does, and snaps a NaN to
    // heldValue() (snapped in turn).
    static juce::NormalisableRange<float> finiteLinearRange (float start, float end, float step,
                                                            std::function<float()> heldValue);
};
