/*
 * Turns doubles into the text juce::var writes for them, always through a stream set to the
 * classic locale, so the decimal separator is a point and digits are never grouped. varText picks
 * the format by magnitude: scientific with 15 decimals outside 1e-5..1e6, one decimal for whole
 * numbers, and otherwise fixed with decimalsForMagnitude digits. Every format except the
 * whole-number one is then shortened by reduceLength. makeDoublePropertiesClassic walks a
 * ValueTree depth first and rewrites each double property as that text.
 */
#include "ClassicNumberFormat.h"

#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace
{
    // The digits JUCE's number constructor writes, through a stream that uses the classic locale.
    std::string streamText (double value, int numDecimals, bool scientific)
    {
        std::ostringstream out;
        out.imbue (std::locale::classic());

        // With zero or fewer decimals no flag or precision is set, so the stream's default
        // formatting applies.
        if (numDecimals > 0)
        {
            out.setf (scientific ? std::ios_base::scientific : std::ios_base::fixed);
            out.precision (static_cast<std::streamsize> (numDecimals));
        }

        out << value;
        return out.str();
    }

    // Shortens a number text the way juce::var does: trailing zeros after the point go (one digit
    // stays after it), and so do an exponent's leading zeros and a "+" sign, or the whole exponent
    // when it is zero.
    std::string reduceLength (const std::string& input)
    {
        const char* const start = input.data();
        const char* const end = start + input.size();
        auto trimStart = end;
        auto trimEnd = trimStart;
        auto exponentTrimStart = end;
        auto exponentTrimEnd = exponentTrimStart;
        char currentChar = '\0';

        // Scans backwards and stops before the first character. trimStart..trimEnd marks the
        // mantissa's trailing zeros, and exponentTrimStart..exponentTrimEnd the part of the
        // exponent that can go.
        for (auto c = end - 1; c > start; --c)
        {
            currentChar = *c;

            if (currentChar == '0' && c + 1 == trimStart)
            {
                --trimStart;
            }
            else if (currentChar == '.')
            {
                // Gives back one zero so a digit stays after the point: "2.000" becomes "2.0".
                if (trimStart == c + 1 && trimStart != end && *trimStart == '0')
                    ++trimStart;

                break;
            }
            else if (currentChar == 'e' || currentChar == 'E')
            {
                auto cNext = c + 1;

                if (cNext != end)
                {
                    if (*cNext == '-')
                        ++cNext;

                    // A '-' sign is kept, and removal starts after it; a '+' sign falls inside the
                    // removed part.
                    exponentTrimStart = cNext;

                    if (cNext != end && *cNext == '+')
                        ++cNext;

                    exponentTrimEnd = cNext;
                }

                while (cNext != end && *cNext++ == '0')
                    exponentTrimEnd = cNext;

                // An exponent made only of zeros goes whole, 'e' included: "1.000e+00" becomes
                // "1.0".
                if (exponentTrimEnd == end)
                    exponentTrimStart = c;

                // Zeros before the exponent are trimmed from here on, so mantissa zeros count from
                // the 'e' back.
                trimStart = c;
                trimEnd = trimStart;
            }
        }

        // Mantissa zeros are only dropped when the scan reached a point, so "100" keeps its zeros.
        // Trace for "1.000000000000000e-07": zeros run back to the point, one zero is given back,
        // and the exponent's leading zero goes, giving "1.0e-7".
        if ((trimStart != trimEnd && currentChar == '.') || exponentTrimStart != exponentTrimEnd)
        {
            if (trimStart == trimEnd)
                return std::string (start, exponentTrimStart) + std::string (exponentTrimEnd, end);

            if (exponentTrimStart == exponentTrimEnd)
                return std::string (start, trimStart) + std::string (trimEnd, end);

            // The removed exponent starts right where the mantissa's zeros end, so both go as one
            // span.
            if (trimEnd == exponentTrimStart)
                return std::string (start, trimStart) + std::string (exponentTrimEnd, end);

            return std::string (start, trimStart) + std::string (trimEnd, exponentTrimStart)
                   + std::string (exponentTrimEnd, end);
        }

        return input;
    }

    // Keeps 16 significant digits in every decade: 16 decimals for 0.1 <= |x| < 1, one more per
    // decade down to 20, and 15 for 1 <= |x| < 10, one fewer per decade down to 10 from 1e5 up.
    int decimalsForMagnitude (double absValue)
    {
        if (absValue < 1.0)
        {
            if (absValue >= 1.0e-3)
            {
                if (absValue >= 1.0e-1) return 16;
                if (absValue >= 1.0e-2) return 17;
                return 18;
            }

            if (absValue >= 1.0e-4) return 19;
            return 20;
        }

        if (absValue < 1.0e3)
        {
            if (absValue < 1.0e1) return 15;
            if (absValue < 1.0e2) return 14;
            return 13;
        }

        if (absValue < 1.0e4) return 12;
        if (absValue < 1.0e5) return 11;
        return 10;
    }
}

juce::String ClassicNumberFormat::fixed (double value, int numDecimals)
{
    jassert (numDecimals > 0);
    return juce::String (streamText (value, numDecimals, false));
}

juce::String ClassicNumberFormat::varText (double value)
{
    // The framework writes NaN through its widest fixed format; it never reaches an integer.
    if (std::isnan (value))
        return juce::String (reduceLength (streamText (value, 10, false)));

    const auto absValue = std::abs (value);

    // Both bounds are inclusive, and zero falls here too: "0.000000000000000e+00" reduces to
    // "0.0".
    if (absValue >= 1.0e6 || absValue <= 1.0e-5)
        return juce::String (reduceLength (streamText (value, 15, true)));

    // Magnitudes here are below 1e6, so the int cast is in range. Whole values get one decimal:
    // 8000 gives "8000.0".
    if (static_cast<double> (static_cast<int> (value)) == value)
        return juce::String (streamText (value, 1, false));

    return juce::String (reduceLength (streamText (value, decimalsForMagnitude (absValue), false)));
}

void ClassicNumberFormat::makeDoublePropertiesClassic (juce::ValueTree& tree)
{
    // Replacing an existing property's value leaves the property count unchanged, so the index
    // walk visits each property once. No undo manager is used, so nothing is recorded.
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        const auto& value = tree.getProperty (name);

        if (value.isDouble())
            tree.setProperty (name, varText (static_cast<double> (value)), nullptr);
    }

    // Each child is a ValueTree handle sharing the tree's data, so the recursive changes land in
    // the tree itself.
    for (auto child : tree)
        makeDoublePropertiesClassic (child);
}
