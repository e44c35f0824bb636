#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

// Writes numbers as text in the classic ("C") locale, whatever locale the host process has
// installed globally. JUCE 7's own double-to-text conversion formats through a stream that takes
// the global C++ locale, so under a locale with a decimal comma it writes "0,5" (and groups
// thousands), which its own reader then takes as 0. These functions give the text that the
// framework writes under the classic locale.
//
// Real-time rules: none of these functions is for the audio thread (they allocate).
class ClassicNumberFormat
{
public:
    // Fixed-point text with the given number of decimals (1 or more), no grouping, a point as the
    // decimal separator: 0.5 with 6 decimals gives "0.500000", 8000 gives "8000.000000".
    static juce::String fixed (double value, int numDecimals);

    // The text that juce::var writes for a double (and so what a ValueTree writes into XML), as
    // the framework writes it under the classic locale: "0.5", "8000.0", "0.7070000171661377",
    // "1.0e-7".
    static juce::String varText (double value);

    // Replaces every double-valued property of the tree and of all its descendants with its
    // varText, so that the tree's XML carries locale-independent numbers.
    static void makeDoublePropertiesClassic (juce::ValueTree& tree);
};
