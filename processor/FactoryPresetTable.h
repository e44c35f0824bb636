#pragma once

#include <juce_core/juce_core.h>

#include <map>

// The seven factory presets as data: each preset's name and the values of all 39 parameters,
// keyed by parameter ID. Every preset starts from the parameter defaults and overrides a few of
// them; it never inherits from the preset before it.
//
// Real-time rules: not for the audio thread (builds maps of strings).
class FactoryPresetTable
{
public:
    using Values = std::map<juce::String, double>;

    static constexpr int numPresets = 7;

    // The default value of every parameter, as a double.
    static Values defaultValues();

    // The display name of preset 0 to 6.
    static juce::String name (int index);

    // The full value table of preset 0 to 6: the defaults with the preset's overrides applied.
    static Values values (int index);
};
