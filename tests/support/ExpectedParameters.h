/*
 * Lists each parameter the plug-in exposes as one record of id, display name, kind and range, in
 * the order a host enumerates them, and the factory program names in program order. The two counts
 * are computed from the arrays themselves, so a test that loops up to numParameters or numPrograms
 * follows any entry added or removed here without a second edit.
 */
#pragma once

// The plug-in's parameters and programs as a host must see them, written out by hand: the
// expectations of the processor tests and the VST3 host test. Plain data only (no framework), so
// that the host test, which does not link the processor, can use it too.

#include <cstddef>

namespace expected_parameters
{
    // One expected parameter, with its range and default in plain units as a host shows them, not
    // normalised to 0..1.
    struct Parameter
    {
        // The identifier a test passes to the processor's parameter lookup, such as "bandCount";
        // it has to match the processor's id exactly.
        const char* id;
        const char* name;   // the display name
        // A switch here spans 0 to 1 in steps of 1, but oversample4x has that same range and step
        // and is still listed as a float parameter, so the kind cannot be inferred from the range
        // and must be read from this flag.
        bool isBool;        // a switch; otherwise a float parameter
        // The plain range from start to end, the interval values snap to, and the default. For
        // bandCount, 0 to 3 in steps of 1 gives four settings; the editor helpers set plain bands
        // - 1, so the default 0 means one band.
        float start, end, step, defaultValue;
    };

    // The 39 parameters in host order.
    inline constexpr Parameter parameters[] = {
        { "lift", "Lift", false, 0.0f, 1.0f, 0.001f, 0.5f },
        { "character", "Character", false, -1.0f, 1.0f, 0.001f, 0.0f },
        { "mix", "Mix", false, 0.0f, 1.0f, 0.001f, 1.0f },
        { "satDriveLow", "Sat Drive Low", false, 0.0f, 1.0f, 0.001f, 0.5f },
        { "satModeLow", "Sat Mode Low", false, 0.0f, 1.0f, 0.001f, 0.0f },
        { "satHarmRedLow", "Sat Harm Reduction Low", false, 0.0f, 1.0f, 0.001f, 0.7f },
        { "satDriveLoMid", "Sat Drive LoMid", false, 0.0f, 1.0f, 0.001f, 0.5f },
        { "satModeLoMid", "Sat Mode LoMid", false, 0.0f, 1.0f, 0.001f, 0.0f },
        { "satHarmRedLoMid", "Sat Harm Reduction LoMid", false, 0.0f, 1.0f, 0.001f, 0.7f },
        { "satDriveHiMid", "Sat Drive HiMid", false, 0.0f, 1.0f, 0.001f, 0.5f },
        { "satModeHiMid", "Sat Mode HiMid", false, 0.0f, 1.0f, 0.001f, 0.0f },
        { "satHarmRedHiMid", "Sat Harm Reduction HiMid", false, 0.0f, 1.0f, 0.001f, 0.7f },
        { "satDriveHigh", "Sat Drive High", false, 0.0f, 1.0f, 0.001f, 0.5f },
        { "satModeHigh", "Sat Mode High", false, 0.0f, 1.0f, 0.001f, 0.0f },
        { "satHarmRedHigh", "Sat Harm Reduction High", false, 0.0f, 1.0f, 0.001f, 0.7f },
        { "tiltAmount", "Tilt Amount", false, 0.0f, 1.0f, 0.001f, 0.5f },
        { "exciterAmount", "Exciter Amount", false, 0.0f, 1.0f, 0.001f, 0.0f },
        { "exciterEnabled", "Exciter Enabled", true, 0.0f, 1.0f, 1.0f, 0.0f },
        { "bandCount", "Bands", false, 0.0f, 3.0f, 1.0f, 0.0f },
        { "bandGainLow", "Band Gain Low", false, -6.0f, 6.0f, 0.1f, 0.0f },
        { "bandGainLoMid", "Band Gain Lo-Mid", false, -6.0f, 6.0f, 0.1f, 0.0f },
        { "bandGainHiMid", "Band Gain Hi-Mid", false, -6.0f, 6.0f, 0.1f, 0.0f },
        { "bandGainHigh", "Band Gain High", false, -6.0f, 6.0f, 0.1f, 0.0f },
        { "preEqLowShelfFreq", "PreEQ Low Shelf Freq", false, 20.0f, 500.0f, 1.0f, 100.0f },
        { "preEqLowShelfGain", "PreEQ Low Shelf Gain", false, -12.0f, 12.0f, 0.1f, 0.0f },
        { "preEqBellFreq", "PreEQ Bell Freq", false, 200.0f, 8000.0f, 1.0f, 1000.0f },
        { "preEqBellGain", "PreEQ Bell Gain", false, -12.0f, 12.0f, 0.1f, 0.0f },
        { "preEqBellQ", "PreEQ Bell Q", false, 0.1f, 10.0f, 0.1f, 0.707f },
        { "preEqHighShelfFreq", "PreEQ High Shelf Freq", false, 2000.0f, 20000.0f, 1.0f, 8000.0f },
        { "preEqHighShelfGain", "PreEQ High Shelf Gain", false, -12.0f, 12.0f, 0.1f, 0.0f },
        { "postEqLowShelfFreq", "PostEQ Low Shelf Freq", false, 20.0f, 500.0f, 1.0f, 100.0f },
        { "postEqLowShelfGain", "PostEQ Low Shelf Gain", false, -12.0f, 12.0f, 0.1f, 0.0f },
        { "postEqBellFreq", "PostEQ Bell Freq", false, 200.0f, 8000.0f, 1.0f, 1000.0f },
        { "postEqBellGain", "PostEQ Bell Gain", false, -12.0f, 12.0f, 0.1f, 0.0f },
        { "postEqBellQ", "PostEQ Bell Q", false, 0.1f, 10.0f, 0.1f, 0.707f },
        { "postEqHighShelfFreq", "PostEQ High Shelf Freq", false, 2000.0f, 20000.0f, 1.0f, 8000.0f },
        { "postEqHighShelfGain", "PostEQ High Shelf Gain", false, -12.0f, 12.0f, 0.1f, 0.0f },
        { "outputCeiling", "Output Ceiling", false, -12.0f, -0.1f, 0.1f, -0.3f },
        { "oversample4x", "Oversample 4x", false, 0.0f, 1.0f, 1.0f, 0.0f },
    };

    // Element count from the array's byte size, 39 for the table above; it follows the table, so
    // no count is kept by hand.
    inline constexpr std::size_t numParameters = sizeof (parameters) / sizeof (parameters[0]);

    // The seven factory presets, which are the host's programs, in program order.
    inline constexpr const char* programNames[] = {
        "Warm Analog Glue", "Vintage Tape Sizzle", "Transistor Edge", "Clean Harmonic Lift",
        "Multi-Band Character", "Aggressive Crunch", "Smooth Mastering Chain",
    };

    // Seven, by the same division over the name pointers.
    inline constexpr std::size_t numPrograms = sizeof (programNames) / sizeof (programNames[0]);
}
