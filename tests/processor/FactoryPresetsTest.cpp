/*
 * Checks the seven factory presets: the exact XML text of the first, that the text does not change
 * under a comma decimal locale, how presetToXml fills in and orders the parameters, and what
 * setCurrentProgram does to the parameters, to host notifications and to the stored program index.
 * Each preset's expected values start from the shared parameter list's defaults, take that
 * preset's overrides on top, and are then snapped to the step of each parameter's range. A
 * listener counts host-notified parameter changes, which shows whether a program change touched
 * the parameters at all. Edited preset text, unreadable text and out-of-range indices show what
 * loading skips, limits or leaves alone.
 */
#include "TolvaneAudioProcessor.h"

#include "ExpectedParameters.h"
#include "ScopedCommaLocale.h"

#include <gtest/gtest.h>

#include <limits>
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <vector>

namespace
{
    // The exact XML text of preset 0 ("Warm Analog Glue"): the 39 parameters in position order,
    // each with six decimals.
    const char* const preset0Text =
        "<TolvaneState>"
        "<PARAM id=\"lift\" value=\"0.500000\"/>"
        "<PARAM id=\"character\" value=\"-0.200000\"/>"
        "<PARAM id=\"mix\" value=\"0.850000\"/>"
        "<PARAM id=\"satDriveLow\" value=\"0.400000\"/>"
        "<PARAM id=\"satDriveLoMid\" value=\"0.500000\"/>"
        "<PARAM id=\"satDriveHiMid\" value=\"0.500000\"/>"
        "<PARAM id=\"satDriveHigh\" value=\"0.500000\"/>"
        "<PARAM id=\"satModeLow\" value=\"0.000000\"/>"
        "<PARAM id=\"satModeLoMid\" value=\"0.000000\"/>"
        "<PARAM id=\"satModeHiMid\" value=\"0.000000\"/>"
        "<PARAM id=\"satModeHigh\" value=\"0.000000\"/>"
        "<PARAM id=\"satHarmRedLow\" value=\"0.700000\"/>"
        "<PARAM id=\"satHarmRedLoMid\" value=\"0.700000\"/>"
        "<PARAM id=\"satHarmRedHiMid\" value=\"0.700000\"/>"
        "<PARAM id=\"satHarmRedHigh\" value=\"0.700000\"/>"
        "<PARAM id=\"tiltAmount\" value=\"0.500000\"/>"
        "<PARAM id=\"exciterAmount\" value=\"0.000000\"/>"
        "<PARAM id=\"exciterEnabled\" value=\"0.000000\"/>"
        "<PARAM id=\"bandCount\" value=\"0.000000\"/>"
        "<PARAM id=\"bandGainLow\" value=\"0.000000\"/>"
        "<PARAM id=\"bandGainLoMid\" value=\"0.000000\"/>"
        "<PARAM id=\"bandGainHiMid\" value=\"0.000000\"/>"
        "<PARAM id=\"bandGainHigh\" value=\"0.000000\"/>"
        "<PARAM id=\"preEqLowShelfFreq\" value=\"100.000000\"/>"
        "<PARAM id=\"preEqLowShelfGain\" value=\"0.000000\"/>"
        "<PARAM id=\"preEqBellFreq\" value=\"1000.000000\"/>"
        "<PARAM id=\"preEqBellGain\" value=\"0.000000\"/>"
        "<PARAM id=\"preEqBellQ\" value=\"0.707000\"/>"
        "<PARAM id=\"preEqHighShelfFreq\" value=\"8000.000000\"/>"
        "<PARAM id=\"preEqHighShelfGain\" value=\"0.000000\"/>"
        "<PARAM id=\"postEqLowShelfFreq\" value=\"100.000000\"/>"
        "<PARAM id=\"postEqLowShelfGain\" value=\"0.000000\"/>"
        "<PARAM id=\"postEqBellFreq\" value=\"1000.000000\"/>"
        "<PARAM id=\"postEqBellGain\" value=\"0.000000\"/>"
        "<PARAM id=\"postEqBellQ\" value=\"0.707000\"/>"
        "<PARAM id=\"postEqHighShelfFreq\" value=\"8000.000000\"/>"
        "<PARAM id=\"postEqHighShelfGain\" value=\"0.000000\"/>"
        "<PARAM id=\"outputCeiling\" value=\"-0.300000\"/>"
        "<PARAM id=\"oversample4x\" value=\"0.000000\"/>"
        "</TolvaneState>";

    // Indexed by preset number 0 to 6, both for trace labels and for comparison with
    // getProgramName.
    const auto& presetNames = expected_parameters::programNames;

    // The parameter defaults per ID.
    std::map<std::string, double> defaults()
    {
        // A fresh map on each call, so the overrides of one preset never leak into the next
        // preset's expectations.
        std::map<std::string, double> values;

        // Keying by id means an override replaces its default instead of adding an entry, which
        // the size check in the preset test relies on.
        for (const auto& parameter : expected_parameters::parameters)
            values[parameter.id] = parameter.defaultValue;

        return values;
    }

    // Each preset's overrides of the defaults.
    const std::map<std::string, double> presetOverrides[] = {
        { { "satDriveLow", 0.4 }, { "satModeLow", 0.0 }, { "character", -0.2 }, { "mix", 0.85 } },
        { { "satDriveLow", 0.55 }, { "satModeLow", 0.2 }, { "character", 0.3 }, { "mix", 0.75 }, { "tiltAmount", 0.6 } },
        { { "satDriveLow", 0.7 }, { "satModeLow", 0.4 }, { "character", 0.5 }, { "mix", 0.65 } },
        { { "satDriveLow", 0.3 }, { "satModeLow", 0.1 }, { "character", 0.0 }, { "mix", 0.9 }, { "tiltAmount", 0.5 },
          { "exciterAmount", 0.4 } },
        { { "satDriveLow", 0.5 }, { "satModeLow", 0.4 }, { "bandCount", 2.0 }, { "satDriveLoMid", 0.5 },
          { "satDriveHiMid", 0.5 }, { "satModeLoMid", 0.4 }, { "satModeHiMid", 0.4 }, { "bandGainLow", 0.0 },
          { "bandGainLoMid", 2.0 }, { "bandGainHiMid", 1.5 } },
        { { "satDriveLow", 0.85 }, { "satModeLow", 0.6 }, { "character", 0.7 }, { "mix", 0.6 }, { "satHarmRedLow", 0.4 } },
        { { "satDriveLow", 0.25 }, { "satModeLow", 0.0 }, { "character", -0.3 }, { "mix", 0.95 }, { "tiltAmount", 0.45 },
          { "exciterAmount", 0.3 }, { "outputCeiling", -1.5 } },
    };

    // Moves every parameter to 80 % of its range, away from every default and preset value.
    void moveAllParametersAway (TolvaneAudioProcessor& processor)
    {
        // Every move goes through the host-notifying path, so it must happen before a counter is
        // attached, or the count would include it.
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (0.8f);
    }

    // Attached only around a single setCurrentProgram call, so its count covers that call alone.
    struct ParameterChangeCounter : juce::AudioProcessorListener
    {
        int numChanges = 0;

        // One increment per parameter callback; a count of zero means the program change touched
        // no parameter.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++numChanges; }
        // Other processor changes are ignored; only parameter callbacks matter to these tests.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    juce::AudioParameterFloat* floatParameter (TolvaneAudioProcessor& processor, const char* id)
    {
        // The cast yields null for an unknown id or a parameter that is not a float, and callers
        // dereference the result, so pass float ids only.
        return dynamic_cast<juce::AudioParameterFloat*> (processor.valueTreeState.getParameter (id));
    }
}

TEST (FactoryPresets, PresetZeroXmlTextIsExact)
{
    TolvaneAudioProcessor processor;

    // The text is compared character for character, so any change in order, number of decimals or
    // layout fails this test.
    ASSERT_EQ (processor.factoryPresets.size(), 7);
    EXPECT_EQ (processor.factoryPresets.getReference (0).xmlText, juce::String (preset0Text));
}

TEST (FactoryPresets, XmlTextUsesPointAndNoGroupingUnderACommaLocale)
{
    ScopedCommaLocale commaLocale;

    // The locale is really in effect for streams made from now on.
    std::ostringstream probe;
    probe << std::fixed << 8000.5;
    // Fixed notation of 8000.5 must read with a comma decimal and point grouping; otherwise the
    // test would pass without the locale in effect.
    ASSERT_EQ (probe.str(), "8.000,500000");

    // The processor is built after the locale is set, so its preset text is generated under the
    // comma locale.
    TolvaneAudioProcessor processor;
    EXPECT_EQ (processor.factoryPresets.getReference (0).xmlText, juce::String (preset0Text));

    // Applying a preset built under this locale still sets the right values.
    processor.setCurrentProgram (6);
    EXPECT_FLOAT_EQ (floatParameter (processor, "outputCeiling")->get(), -1.5f);
    EXPECT_FLOAT_EQ (floatParameter (processor, "preEqHighShelfFreq")->get(), 8000.0f);
}

TEST (FactoryPresets, PresetToXmlWritesZeroForMissingIdsAndListsAllIdsInPositionOrder)
{
    // The unknown id is dropped; each id that is not given is written as zero.
    const auto text = TolvaneAudioProcessor::presetToXml ({ { "mix", 0.25 }, { "unknownId", 3.0 } });
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);

    // The text has no line breaks, matching the single-line preset 0 text above.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_EQ (xml->getTagName(), juce::String ("TolvaneState"));
    ASSERT_EQ (xml->getNumChildElements(), numParameters);

    for (int position = 0; position < numParameters; ++position)
    {
        const auto* child = xml->getChildElement (position);
        EXPECT_EQ (child->getStringAttribute ("id"), juce::String (parameterIdsByPosition[(size_t) position]));

        // Only the position of mix carries the given value; every other position holds zero at six
        // decimals.
        const auto* expected = position == ParamPos::mix ? "0.250000" : "0.000000";
        EXPECT_EQ (child->getStringAttribute ("value"), juce::String (expected)) << position;
    }
}

TEST (FactoryPresets, EveryPresetSetsAllThirtyNineParameters)
{
    for (int preset = 0; preset < 7; ++preset)
    {
        SCOPED_TRACE (presetNames[preset]);

        TolvaneAudioProcessor processor;
        // Moving every parameter off its default first means that even values the preset leaves at
        // their default must be written back.
        moveAllParametersAway (processor);

        ParameterChangeCounter counter;
        processor.addListener (&counter);
        processor.setCurrentProgram (preset);
        processor.removeListener (&counter);

        // Each parameter goes through the host-notifying path once.
        EXPECT_EQ (counter.numChanges, numParameters);
        // The index is set even though the preset changed every parameter.
        EXPECT_EQ (processor.getCurrentProgram(), preset);

        auto expected = defaults();
        for (const auto& [id, value] : presetOverrides[preset])
            expected[id] = value;

        // The size equals the parameter count only if every override id names a real parameter.
        ASSERT_EQ (expected.size(), (size_t) numParameters);

        for (const auto& [id, value] : expected)
        {
            auto* parameter = processor.valueTreeState.getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;

            const auto& range = parameter->getNormalisableRange();
            const auto live = processor.valueTreeState.getRawParameterValue (id)->load();

            // The parameter lands on the step of its range nearest to the preset's value (0.707
            // becomes 0.7 on the 0.1 grid of the bell Q), and the chain reads that value.
            const auto steps = std::round ((value - range.start) / range.interval);
            const auto onGrid = range.start + range.interval * steps;

            // The tolerance is 1e-5 absolute up to magnitude 1 and relative above it, so a value
            // of 8000 may differ by 0.08.
            if (auto* asFloat = dynamic_cast<juce::AudioParameterFloat*> (parameter))
                EXPECT_NEAR (asFloat->get(), onGrid, 1.0e-5 * std::max (1.0, std::abs (value))) << id;
            else
                EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (parameter)->get(), value > 0.5) << id;

            // The raw value the chain reads must match the snapped value too, not only the
            // parameter object.
            EXPECT_NEAR (live, onGrid, 1.0e-5 * std::max (1.0, std::abs (value))) << id;
        }
    }
}

TEST (FactoryPresets, PresetFourSelectsThreeBandsWithItsBandGains)
{
    TolvaneAudioProcessor processor;
    processor.setCurrentProgram (4);

    // With bandGain as the base position, offsets 1 and 2 are the LoMid and HiMid gains that
    // preset 4 overrides.
    EXPECT_EQ (processor.parameterValues[ParamPos::bandCount]->load(), 2.0f);
    EXPECT_NEAR (processor.parameterValues[ParamPos::bandGain + 1]->load(), 2.0f, 1.0e-5f);
    EXPECT_NEAR (processor.parameterValues[ParamPos::bandGain + 2]->load(), 1.5f, 1.0e-5f);
}

TEST (FactoryPresets, ProgramNamesAndCount)
{
    TolvaneAudioProcessor processor;

    EXPECT_EQ (processor.getNumPrograms(), 7);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (processor.getProgramName (i), juce::String (presetNames[i]));

    // Names outside 0 to 6 are empty, including the extreme int values.
    for (int outside : { -1, 7, 100, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
        EXPECT_EQ (processor.getProgramName (outside), juce::String()) << outside;

    // Renaming is ignored, both for a preset and for an index past the list.
    processor.changeProgramName (0, "Renamed");
    processor.changeProgramName (7, "Renamed");
    EXPECT_EQ (processor.getProgramName (0), juce::String (presetNames[0]));
    EXPECT_EQ (processor.getProgramName (7), juce::String());
}

TEST (FactoryPresets, OutOfRangeProgramNumbersChangeNothing)
{
    TolvaneAudioProcessor processor;
    // Program 2 is chosen first, so the test can check that the out-of-range calls keep this
    // index.
    processor.setCurrentProgram (2);
    moveAllParametersAway (processor);

    std::vector<float> before;
    for (auto* parameter : processor.getParameters())
        before.push_back (parameter->getValue());

    for (int outside : { -1, 7, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        ParameterChangeCounter counter;
        processor.addListener (&counter);
        processor.setCurrentProgram (outside);
        processor.removeListener (&counter);

        EXPECT_EQ (counter.numChanges, 0) << outside;
        EXPECT_EQ (processor.getCurrentProgram(), 2) << outside;

        // No parameter moves; each normalised value is the same as it was before the call.
        for (int i = 0; i < processor.getParameters().size(); ++i)
            EXPECT_EQ (processor.getParameters()[i]->getValue(), before[(size_t) i]);
    }
}

TEST (FactoryPresets, PresetIndexStaysAfterAKnobMove)
{
    TolvaneAudioProcessor processor;
    // A new processor reports no preset until one is chosen.
    EXPECT_EQ (processor.getCurrentProgram(), -1);

    processor.setCurrentProgram (5);
    // A knob move after choosing a preset leaves its index in place.
    processor.valueTreeState.getParameter ("lift")->setValueNotifyingHost (0.1f);

    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (processor.currentPresetIndex.load(), 5);
}

TEST (FactoryPresets, TheCurrentProgramIsAPresetsIndexOrNone)
{
    // Whatever the index holds, the host and the editor are given a preset's index or -1.
    struct Case
    {
        int stored;
        int reads;
    };

    // Only stored values from 0 to 6 read back as themselves; all others, including the int
    // extremes, read as -1.
    const Case cases[] = {
        { -1, -1 }, { 0, 0 }, { 6, 6 },
        { 7, -1 }, { -2, -1 }, { std::numeric_limits<int>::max(), -1 }, { std::numeric_limits<int>::min(), -1 },
    };

    for (const auto& c : cases)
    {
        TolvaneAudioProcessor processor;
        processor.currentPresetIndex.store (c.stored);
        EXPECT_EQ (processor.getCurrentProgram(), c.reads) << c.stored;
    }

    // An index that was a preset's stops being one when the list is shorter.
    TolvaneAudioProcessor processor;
    processor.setCurrentProgram (6);
    ASSERT_EQ (processor.getCurrentProgram(), 6);
    // The list now holds six presets, so the stored 6 is checked against the current list size and
    // reads as -1.
    processor.factoryPresets.removeLast();
    EXPECT_EQ (processor.getCurrentProgram(), -1);
}

TEST (FactoryPresets, ChildTagsMatchWithoutCaseAndUnknownIdsAreSkipped)
{
    TolvaneAudioProcessor processor;
    moveAllParametersAway (processor);

    // The root tag name is not checked, and child tags are matched without regard to case.
    processor.factoryPresets.getReference (2).xmlText =
        "<AnyRoot>"
        "<param id=\"mix\" value=\"0.25\"/>"
        "<PARAM id=\"noSuchParameter\" value=\"1\"/>"
        "<Param id=\"lift\" value=\"0.75\"/>"
        "<VALUE id=\"character\" value=\"0.5\"/>"
        "<PARAM value=\"0.5\"/>"
        "<PARAM id=\"tiltAmount\"/>"
        "<PARAM id=\"bandGainHigh\" value=\"40\"/>"
        "</AnyRoot>";

    processor.setCurrentProgram (2);

    EXPECT_EQ (processor.getCurrentProgram(), 2);
    EXPECT_FLOAT_EQ (processor.parameterValues[ParamPos::mix]->load(), 0.25f);
    EXPECT_FLOAT_EQ (processor.parameterValues[ParamPos::lift]->load(), 0.75f);
    // The value stays where moveAllParametersAway put it: 0.8 of a -1 to 1 range is -1 + 0.8 × 2 =
    // 0.6.
    EXPECT_NEAR (processor.parameterValues[ParamPos::character]->load(), 0.6f, 1.0e-5f); // not a PARAM child
    EXPECT_FLOAT_EQ (processor.parameterValues[ParamPos::tiltAmount]->load(), 0.0f);   // no value reads as 0
    // 40 is over the range, so it is held at the range maximum of 6.
    EXPECT_FLOAT_EQ (processor.parameterValues[ParamPos::bandGain + 3]->load(), 6.0f); // limited to the range
}

TEST (FactoryPresets, UnreadablePresetTextChangesNothing)
{
    TolvaneAudioProcessor processor;
    processor.setCurrentProgram (1);
    // Text that does not parse makes the program change do nothing at all.
    processor.factoryPresets.getReference (3).xmlText = "not xml at all";

    ParameterChangeCounter counter;
    processor.addListener (&counter);
    processor.setCurrentProgram (3);
    processor.removeListener (&counter);

    EXPECT_EQ (counter.numChanges, 0);
    // The failed load also leaves the index on the previous preset.
    EXPECT_EQ (processor.getCurrentProgram(), 1);
}
