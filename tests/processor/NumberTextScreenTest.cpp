#include "NumberTextScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

TEST (NumberTextScreen, LetsThroughTheNumbersTheReaderTakesWithoutOverflow)
{
    // The reader adds an exponent up in an int: every text here stays within it (leading zeros
    // are skipped, a negative exponent only gets smaller, up to 18 significant digits before the
    // point stay in the number) or carries no exponent that the reader reads; the framework
    // reads each to the value shown.
    constexpr auto inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* text;
        double reads;
    };

    const Case cases[] = {
        { "0.5", 0.5 },
        { "  -1.5e3 dB", -1500.0 },
        { "", 0.0 },
        { "1e2147483647", inf },
        { "-1e+2147483647", -inf },
        { "1e-2147483647", 0.0 },
        { "1E+00000000002147483647", inf },
        { "123456789012345678e2147483647", inf },
        { "0000000000000000000000000001e2147483647", inf },
        { "1234567890123456789e-2147483647", 0.0 },
        { "1.2.3e99999999999", 1.2 },   // the second point ends the number
        { "e99999999999", 0.0 },        // no digit before the exponent
        { ".e99999999999", 0.0 },
        { "abc1e99999999999", 0.0 },
        { "inf", inf },
        { "-Infinity", -inf },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (NumberTextScreen::isSafeToReadAsNumber (c.text)) << c.text;
        EXPECT_EQ (juce::String (c.text).getDoubleValue(), c.reads) << c.text;
    }

    EXPECT_TRUE (NumberTextScreen::isSafeToReadAsNumber ("nan"));
    EXPECT_TRUE (std::isnan (juce::String ("nan").getDoubleValue()));
}

TEST (NumberTextScreen, StopsNumbersWhoseExponentOverflowsTheReader)
{
    const std::string texts[] = {
        "1e9999999999",
        "1e2147483648",
        "-5.5E-2147483648",
        "1E+00000000002147483648",
        "1234567890123456789e2147483647",   // one digit more than the reader keeps
        "0e99999999999",                    // a zero before the exponent is still a digit
        "-.5e99999999999",
        "\t\n 1.e99999999999",
        "7e" + std::string (1000, '9'),
    };

    for (const auto& text : texts)
        EXPECT_FALSE (NumberTextScreen::isSafeToReadAsNumber (juce::String (text))) << text;
}
