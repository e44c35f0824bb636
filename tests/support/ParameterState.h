#pragma once

// What a processor's parameters hold, for the saved-state tests and the state fuzzer (no test
// framework needed).

#include "TolvaneAudioProcessor.h"

#include <cmath>
#include <string>
#include <vector>

namespace parameter_state
{
    // Every parameter's plain value in position order, and the current preset index.
    struct Snapshot
    {
        std::vector<float> values;
        int presetIndex = -1;

        bool operator== (const Snapshot& other) const
        {
            return values == other.values && presetIndex == other.presetIndex;
        }
    };

    inline Snapshot snapshotOf (TolvaneAudioProcessor& processor)
    {
        Snapshot snapshot;
        snapshot.values.reserve (parameterIdsByPosition.size());

        for (auto* value : processor.parameterValues)
            snapshot.values.push_back (value->load());

        snapshot.presetIndex = processor.getCurrentProgram();
        return snapshot;
    }

    // The parameters that hold a value that is not finite or lies off their range, as
    // "id = value" entries; empty when every value is legal.
    inline std::string illegalParameters (TolvaneAudioProcessor& processor)
    {
        std::string illegal;

        for (size_t position = 0; position < parameterIdsByPosition.size(); ++position)
        {
            const auto* id = parameterIdsByPosition[position];
            const auto& range = processor.valueTreeState.getParameter (id)->getNormalisableRange();
            const auto value = processor.parameterValues[position]->load();

            if (! std::isfinite (value) || value < range.start || value > range.end)
                illegal += std::string (illegal.empty() ? "" : ", ") + id + " = " + std::to_string (value);
        }

        return illegal;
    }
}
