/*
 * Builds a factory preset's value table in two steps: defaultValues() fills a map from parameter
 * ID to value, and values() copies that map and writes the chosen preset's overrides over it. The
 * preset data is a fixed array of names and override lists, indexed by preset number. An index
 * outside 0..numPresets-1 gives an empty name and the plain defaults, and neither call fails.
 */
#include "FactoryPresetTable.h"

#include "SharedTypes.h"

#include <initializer_list>
#include <utility>

namespace
{
    struct PresetDefinition
    {
        const char* name;
        std::initializer_list<std::pair<const char*, double>> overrides;
    };

    // The array's size is numPresets, so the compiler rejects more entries than that constant
    // allows.
    const PresetDefinition presetDefinitions[FactoryPresetTable::numPresets] = {
        { "Warm Analog Glue",
          { { "satDriveLow", 0.4 }, { "satModeLow", 0.0 }, { "character", -0.2 }, { "mix", 0.85 } } },
        { "Vintage Tape Sizzle",
          { { "satDriveLow", 0.55 }, { "satModeLow", 0.2 }, { "character", 0.3 }, { "mix", 0.75 },
            { "tiltAmount", 0.6 } } },
        { "Transistor Edge",
          { { "satDriveLow", 0.7 }, { "satModeLow", 0.4 }, { "character", 0.5 }, { "mix", 0.65 } } },
        { "Clean Harmonic Lift",
          { { "satDriveLow", 0.3 }, { "satModeLow", 0.1 }, { "character", 0.0 }, { "mix", 0.9 },
            { "tiltAmount", 0.5 }, { "exciterAmount", 0.4 } } },
        { "Multi-Band Character",
          { { "satDriveLow", 0.5 }, { "satModeLow", 0.4 }, { "bandCount", 2.0 },
            { "satDriveLoMid", 0.5 }, { "satDriveHiMid", 0.5 },
            { "satModeLoMid", 0.4 }, { "satModeHiMid", 0.4 },
            { "bandGainLow", 0.0 }, { "bandGainLoMid", 2.0 }, { "bandGainHiMid", 1.5 } } },
        { "Aggressive Crunch",
          { { "satDriveLow", 0.85 }, { "satModeLow", 0.6 }, { "character", 0.7 }, { "mix", 0.6 },
            { "satHarmRedLow", 0.4 } } },
        { "Smooth Mastering Chain",
          { { "satDriveLow", 0.25 }, { "satModeLow", 0.0 }, { "character", -0.3 }, { "mix", 0.95 },
            { "tiltAmount", 0.45 }, { "exciterAmount", 0.3 }, { "outputCeiling", -1.5 } } },
    };

    // Guards every lookup into presetDefinitions: -1 and 7 both fail when there are seven presets.
    bool isValidIndex (int index)
    {
        return index >= 0 && index < FactoryPresetTable::numPresets;
    }
}

FactoryPresetTable::Values FactoryPresetTable::defaultValues()
{
    // These are the parameters that belong to no band and no equaliser; the loops below build the
    // other keys by joining strings, so those keys must match the parameter IDs character for
    // character.
    Values values {
        { "lift", 0.5 }, { "character", 0.0 }, { "mix", 1.0 },
        { "tiltAmount", 0.5 }, { "exciterAmount", 0.0 }, { "exciterEnabled", 0.0 }, { "bandCount", 0.0 },
        { "outputCeiling", -0.3 }, { "oversample4x", 0.0 },
    };

    // Each band suffix adds four entries; for a suffix Low the keys are satDriveLow, satModeLow,
    // satHarmRedLow and bandGainLow.
    for (const auto* suffix : bandSuffixes)
    {
        const juce::String band (suffix);
        values["satDrive" + band] = 0.5;
        values["satMode" + band] = 0.0;
        values["satHarmRed" + band] = 0.7;
        values["bandGain" + band] = 0.0;
    }

    // Both equalisers get the same seven defaults, each keyed as the prefix plus the value's name,
    // for example preEqBellQ = 0.707.
    for (const auto* prefix : { "preEq", "postEq" })
    {
        const juce::String eq (prefix);
        values[eq + "LowShelfFreq"] = 100.0;
        values[eq + "LowShelfGain"] = 0.0;
        values[eq + "BellFreq"] = 1000.0;
        values[eq + "BellGain"] = 0.0;
        values[eq + "BellQ"] = 0.707;
        values[eq + "HighShelfFreq"] = 8000.0;
        values[eq + "HighShelfGain"] = 0.0;
    }

    return values;
}

juce::String FactoryPresetTable::name (int index)
{
    return isValidIndex (index) ? juce::String (presetDefinitions[index].name) : juce::String();
}

FactoryPresetTable::Values FactoryPresetTable::values (int index)
{
    // The defaults are rebuilt on every call, so no preset picks up another's overrides, and the
    // caller gets a map of its own.
    auto values = defaultValues();

    // Overrides are written in list order through operator[], so a repeated ID keeps its last
    // value, and an ID missing from the defaults is added as a new key.
    if (isValidIndex (index))
        for (const auto& [id, value] : presetDefinitions[index].overrides)
            values[id] = value;

    return values;
}
