#include "ClassicNumberFormat.h"

#include "ScopedCommaLocale.h"
#include "TolvaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace
{
    // Doubles of the kinds a state holds: every parameter's values across its range as the
    // framework snaps them, plus magnitudes on both sides of each switch in juce::var's format.
    std::vector<double> sampleValues()
    {
        std::vector<double> values {
            0.0, -0.0, 1.0, -1.0, 0.5, 0.1, 1.0e-5, -1.0e-5, 1.00001e-5, 9.99999e-6, 1.0e-7, 5.9604645e-8,
            1.0e-4, 1.0e-3, 1.0e-2, 9.5, 10.0, 99.25, 100.5, 999.875, 1000.125, 12345.678, 99999.5, 123456.75,
            999999.9, 1.0e6, -1.0e6, 2.5e7, 1.0e300, -1.0e-300, 123456789.0, 1.0 / 3.0, -2.0 / 3.0,
            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::quiet_NaN(),
        };

        TolvaneAudioProcessor processor;

        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

            for (int i = 0; i <= 1000; ++i)
                values.push_back (ranged->convertFrom0to1 ((float) i / 1000.0f));
        }

        return values;
    }
}

TEST (ClassicNumberFormat, VarTextIsWhatTheFrameworkWritesInTheClassicLocale)
{
    ASSERT_EQ (std::locale().name(), "C");

    for (const auto value : sampleValues())
    {
        // juce::var tests whether a double is whole by converting it to int, which is undefined
        // for NaN; for NaN every one of its magnitude tests fails and it writes the number with its
        // widest fixed format, 10 decimals, through JUCE's own number text, which for NaN has
        // neither a point nor an exponent to shorten.
        const auto reference = std::isnan (value) ? juce::String (value, 10) : juce::var (value).toString();
        EXPECT_EQ (ClassicNumberFormat::varText (value), reference) << value;
    }
}

TEST (ClassicNumberFormat, FixedWritesTheNearestValueWithTheGivenDecimals)
{
    struct Case
    {
        double value;
        const char* text;
    };

    const Case cases[] = {
        { 0.5, "0.500000" }, { -0.3, "-0.300000" }, { 0.707, "0.707000" }, { 8000.0, "8000.000000" },
        { 0.0, "0.000000" }, { 20000.0, "20000.000000" }, { 1234567.125, "1234567.125000" },
        { 0.1234565, "0.123456" },  // the double lies just below the halfway point
        { 2.0 / 3.0, "0.666667" }, { -1.5, "-1.500000" }, { 1.0e-7, "0.000000" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ClassicNumberFormat::fixed (c.value, 6), juce::String (c.text)) << c.value;
}

TEST (ClassicNumberFormat, TextStaysClassicUnderACommaLocale)
{
    const auto values = sampleValues();

    std::vector<juce::String> classicVarTexts, classicFixedTexts;
    for (const auto value : values)
    {
        classicVarTexts.push_back (ClassicNumberFormat::varText (value));
        classicFixedTexts.push_back (ClassicNumberFormat::fixed (value, 6));
    }

    ScopedCommaLocale commaLocale;

    // The locale is in effect: JUCE 7's own conversion now writes a decimal comma and groups.
    std::ostringstream probe;
    probe << 8000.5;
    ASSERT_EQ (probe.str(), "8.000,5");
    EXPECT_EQ (juce::var (8000.5).toString(), juce::String ("8.000,5"));

    for (size_t i = 0; i < values.size(); ++i)
    {
        EXPECT_EQ (ClassicNumberFormat::varText (values[i]), classicVarTexts[i]) << values[i];
        EXPECT_EQ (ClassicNumberFormat::fixed (values[i], 6), classicFixedTexts[i]) << values[i];
    }
}

TEST (ClassicNumberFormat, DoublePropertiesOfATreeBecomeClassicText)
{
    juce::ValueTree tree ("root");
    tree.setProperty ("d", 8000.0, nullptr);
    tree.setProperty ("i", 12, nullptr);
    tree.setProperty ("s", "0,5", nullptr);

    juce::ValueTree child ("child");
    child.setProperty ("d", 0.25, nullptr);
    tree.appendChild (child, nullptr);

    ScopedCommaLocale commaLocale;
    ClassicNumberFormat::makeDoublePropertiesClassic (tree);

    EXPECT_TRUE (tree["d"].isString());
    EXPECT_EQ (tree["d"].toString(), juce::String ("8000.0"));
    EXPECT_TRUE (tree["i"].isInt());
    EXPECT_EQ (tree["s"].toString(), juce::String ("0,5"));
    EXPECT_EQ (tree.getChild (0)["d"].toString(), juce::String ("0.25"));
}
