#pragma once

#include <juce_core/juce_core.h>

// One factory preset: its display name and the XML text holding the values of all parameters.
struct FactoryPreset
{
    juce::String name;
    juce::String xmlText;
};
