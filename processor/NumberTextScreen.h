#pragma once

#include <juce_core/juce_core.h>

// Decides whether a text from outside (an attribute of a saved state from a host or a project
// file) is safe to hand to JUCE's number reader, which is what a juce::var holding the text runs
// when it is read as a float or a double. JUCE 7's reader adds up the digits of an exponent in an
// int without a bound, which overflows (undefined behaviour) on a text such as "1e9999999999".
//
// Real-time rules: not for the audio thread (meant for texts arriving with a saved state); it
// allocates nothing and takes no lock.
class NumberTextScreen
{
public:
    // True when JUCE's number reader takes the text without an overflow: the text has no
    // exponent, or its exponent, with the digits the reader moves into it, fits in an int.
    // Texts that the reader turns into a number without an exponent (no digit before the
    // exponent's 'e', "nan", "inf", anything that is not a number) are safe.
    static bool isSafeToReadAsNumber (const juce::String& text);
};
