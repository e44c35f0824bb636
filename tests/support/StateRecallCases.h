#pragma once

// Cases of a saved value that a restore must bring back while the host holds another, in-between
// normalised value: the table of the processor's saved-state test and of the VST3 host's state
// test. Plain data only, so that the host test, which does not link the processor, can use it.

#include "ExpectedParameters.h"

#include <cstring>

namespace state_recall
{
    struct Case
    {
        const char* what;
        const char* id;
        float savedPlain;     // the value saved with the state, on the parameter's grid
        float hostNormalised; // what the host sets between saving and restoring
    };

    inline constexpr Case cases[] = {
        // The switch: a host may leave any value between 0 and 1 in it.
        { "switch saved off, host left it off at 0.3", "exciterEnabled", 0.0f, 0.3f },
        { "switch saved off, host left it off at 0.0001", "exciterEnabled", 0.0f, 0.0001f },
        { "switch saved on, host left it on at 0.7", "exciterEnabled", 1.0f, 0.7f },
        { "switch saved off, host turned it on at 0.8", "exciterEnabled", 0.0f, 0.8f },
        { "switch saved on, host turned it off at 0.2", "exciterEnabled", 1.0f, 0.2f },

        // Float parameters with a fine step: in-between values that snap to the saved value and
        // to another one.
        { "fine step, host value snaps to the saved one", "lift", 0.25f, 0.2504f },
        { "fine step, host value snaps elsewhere", "lift", 0.25f, 0.6004f },
        { "fine step from -1, host value snaps elsewhere", "character", -0.5f, 0.90017f },

        // Float parameters with coarse steps (0.1 dB, 1 Hz, one band, the two-valued switch).
        { "0.1 dB step", "bandGainLoMid", 1.5f, 0.43f },
        { "1 Hz step", "preEqBellFreq", 2500.0f, 0.500052f },
        { "whole bands, host value snaps to the saved one", "bandCount", 2.0f, 0.7f },
        { "whole bands, host value snaps elsewhere", "bandCount", 2.0f, 0.12f },
        { "two-valued float saved off, host left it off", "oversample4x", 0.0f, 0.3f },
        { "two-valued float saved on, host left it on", "oversample4x", 1.0f, 0.6f },
    };

    // The host-order index of a parameter in the expected table, or -1.
    inline int indexOf (const char* id)
    {
        for (int i = 0; i < (int) expected_parameters::numParameters; ++i)
            if (std::strcmp (expected_parameters::parameters[i].id, id) == 0)
                return i;

        return -1;
    }

    // The normalised value a host reads for a plain value on the parameter's grid: its place
    // between the range's start and end.
    inline float normalisedOf (const expected_parameters::Parameter& parameter, float plain)
    {
        return (plain - parameter.start) / (parameter.end - parameter.start);
    }
}
