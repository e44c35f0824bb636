#include "NumberTextScreen.h"

#include <cstdint>
#include <limits>

bool NumberTextScreen::isSafeToReadAsNumber (const juce::String& text)
{
    // Follows JUCE's reader up to its exponent: white space (JUCE's own test of it), an optional
    // sign, then digits with at most one point. A text without a digit there ("nan", "inf", "abc",
    // ".") is read without looking for an exponent. Of the digits before the point, those after
    // the 18th significant one are not kept but counted into the exponent.
    constexpr std::int64_t intMax = std::numeric_limits<int>::max();
    constexpr int maxSignificantDigits = 18;

    auto p = text.getCharPointer().findEndOfWhitespace();

    if (*p == '-' || *p == '+')
        ++p;

    bool anyDigit = false, pointFound = false;
    int significantDigits = 0;
    std::int64_t digitsIntoExponent = 0;

    for (;; ++p)
    {
        const auto c = *p;

        if (c >= '0' && c <= '9')
        {
            anyDigit = true;

            if (! pointFound && (significantDigits > 0 || c != '0'))
            {
                if (significantDigits < maxSignificantDigits)
                    ++significantDigits;
                else
                    ++digitsIntoExponent;
            }
        }
        else if (c == '.' && ! pointFound)
        {
            pointFound = true;
        }
        else
        {
            break;
        }
    }

    if (digitsIntoExponent > intMax)
        return false;

    if (! anyDigit || (*p != 'e' && *p != 'E'))
        return true;

    ++p;
    const bool negativeExponent = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    // The reader adds the exponent's digits up in an int, skipping leading zeros, and then adds
    // the counted digits to a positive exponent.
    std::int64_t exponent = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
    {
        exponent = exponent * 10 + (std::int64_t) (*p - '0');

        if (exponent > intMax)
            return false;
    }

    return negativeExponent || digitsIntoExponent + exponent <= intMax;
}
