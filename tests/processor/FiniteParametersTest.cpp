#include "ChainTestSupport.h"
#include "ExpectedAssertions.h"
#include "ExpectedParameters.h"
#include "FiniteParameterBool.h"
#include "FiniteParameterFloat.h"
#include "ParameterState.h"

#include <cstring>
#include <limits>

using namespace chaintest;

namespace
{
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();

    bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }
}

namespace
{
    // Drives a guarded parameter and the framework's own one alike, through the interface a host
    // and JUCE's attachments use, and requires the same bits and texts at every step: normalised
    // values a host may send (the ends, beyond them, between the steps) and plain values.
    void expectTheFrameworksMapping (juce::RangedAudioParameter& guarded, juce::RangedAudioParameter& framework,
                                     const expected_parameters::Parameter& row)
    {
        EXPECT_EQ (guarded.getNormalisableRange().interval, framework.getNormalisableRange().interval);
        EXPECT_EQ (guarded.getNumSteps(), framework.getNumSteps());
        EXPECT_TRUE (sameBits (guarded.getDefaultValue(), framework.getDefaultValue()));

        std::vector<float> normalised { -infinity, -1.0f, -1.0e-30f, 0.0f, 1.0e-7f, 0.5f, 1.0f, 1.0f + 1.0e-6f, 3.0f, infinity };

        for (int i = 0; i <= 20000; ++i)
            normalised.push_back ((float) i / 20000.0f);

        for (const auto value : normalised)
        {
            guarded.setValueNotifyingHost (value);
            framework.setValueNotifyingHost (value);
            ASSERT_TRUE (sameBits (guarded.getValue(), framework.getValue())) << value;
            ASSERT_TRUE (sameBits (guarded.convertFrom0to1 (value), framework.convertFrom0to1 (value))) << value;
            ASSERT_EQ (guarded.getText (value, 0), framework.getText (value, 0)) << value;
            ASSERT_EQ (guarded.getCurrentValueAsText(), framework.getCurrentValueAsText()) << value;

            const auto plain = row.start + (row.end - row.start) * (float) (value * 1.37 - 0.2);
            ASSERT_TRUE (sameBits (guarded.convertTo0to1 (plain), framework.convertTo0to1 (plain))) << plain;
            ASSERT_TRUE (sameBits (guarded.getValueForText (juce::String (plain)),
                                   framework.getValueForText (juce::String (plain)))) << plain;
        }
    }
}

TEST (FiniteParameters, EveryValueButNaNMapsAsTheFrameworksParameterDoes)
{
    // Every parameter of the processor, each against the framework's class on the same range.
    for (const auto& row : expected_parameters::parameters)
    {
        SCOPED_TRACE (row.id);

        if (row.isBool)
        {
            FiniteParameterBool guarded (juce::ParameterID { row.id, 0 }, row.name, row.defaultValue > 0.5f);
            juce::AudioParameterBool framework (juce::ParameterID { row.id, 0 }, row.name, row.defaultValue > 0.5f);
            expectTheFrameworksMapping (guarded, framework, row);
            EXPECT_EQ (guarded.get(), framework.get());
        }
        else
        {
            FiniteParameterFloat guarded (juce::ParameterID { row.id, 0 }, row.name, row.start, row.end, row.step,
                                          row.defaultValue);
            juce::AudioParameterFloat framework (juce::ParameterID { row.id, 0 }, row.name,
                                                 juce::NormalisableRange<float> (row.start, row.end, row.step),
                                                 row.defaultValue);
            expectTheFrameworksMapping (guarded, framework, row);
            EXPECT_TRUE (sameBits (guarded.get(), framework.get()));
        }
    }
}

TEST (FiniteParameters, AValueThatIsNotANumberLeavesTheParameterAsItWas)
{
    // A parameter whose value is not on its step grid (the bell Q's default 0.707) and one that
    // was moved: a NaN through every way in leaves each where it was (the off-grid default snapped
    // to its step, as the live value the chain reads already is), and the text a host shows for a
    // NaN is that of the value held.
    // A Debug build of JUCE asserts on the NaN it is handed, before the parameter sees it.
    const expected_assertions::Allow nanIntoTheRange ("juce_NormalisableRange.h");
    TolvaneAudioProcessor processor;
    setParameter (processor, "lift", 0.83f);

    for (const auto* id : { "preEqBellQ", "lift" })
    {
        SCOPED_TRACE (id);
        auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (processor.valueTreeState.getParameter (id));
        ASSERT_NE (floatParameter, nullptr);
        juce::RangedAudioParameter* parameter = floatParameter;
        const auto held = floatParameter->get();
        const auto heldNormalised = parameter->getValue();
        const auto heldRaw = processor.valueTreeState.getRawParameterValue (id)->load();

        // As a host's automation arrives.
        parameter->setValueNotifyingHost (notANumber);
        EXPECT_TRUE (sameBits (floatParameter->get(), parameter->getNormalisableRange().snapToLegalValue (held)));
        EXPECT_TRUE (sameBits (parameter->getValue(), heldNormalised));
        EXPECT_TRUE (sameBits (processor.valueTreeState.getRawParameterValue (id)->load(), heldRaw));
        EXPECT_EQ (parameter->getText (notANumber, 0), parameter->getCurrentValueAsText());
        // What a listener (an attachment) makes of the NaN it is handed.
        EXPECT_TRUE (sameBits (parameter->convertFrom0to1 (notANumber), heldRaw));

        // A plain value that is not a number reads as the value held; set, it leaves it as it was.
        EXPECT_TRUE (sameBits (parameter->convertTo0to1 (notANumber), heldNormalised));
        *floatParameter = notANumber;
        EXPECT_TRUE (sameBits (parameter->getValue(), heldNormalised));
        EXPECT_TRUE (sameBits (processor.valueTreeState.getRawParameterValue (id)->load(), heldRaw));
    }

    // The switch, on: a NaN leaves it on, for the host, the chain and a listener alike.
    setParameter (processor, "exciterEnabled", 1.0f);
    auto* exciterSwitch = dynamic_cast<juce::AudioParameterBool*> (processor.valueTreeState.getParameter ("exciterEnabled"));
    ASSERT_NE (exciterSwitch, nullptr);
    juce::RangedAudioParameter* switchParameter = exciterSwitch;
    switchParameter->setValueNotifyingHost (notANumber);
    EXPECT_TRUE (exciterSwitch->get());
    EXPECT_EQ (switchParameter->getValue(), 1.0f);
    EXPECT_EQ (processor.valueTreeState.getRawParameterValue ("exciterEnabled")->load(), 1.0f);
    EXPECT_EQ (switchParameter->convertFrom0to1 (notANumber), 1.0f);
    EXPECT_EQ (switchParameter->getCurrentValueAsText(), juce::String ("On"));
}

TEST (FiniteParameters, OneBlockOfNotANumberFromTheHostChangesNothingForGood)
{
    // As JUCE's VST3 wrapper passes a corrupt automation point on: a parameter is sent NaN for
    // one block, then its value of before. Noise at -12 dBFS; each parameter in a fresh processor,
    // beside one that never sees the NaN. Meanwhile the state saved is valid and loads; afterwards
    // the output is the undisturbed processor's within 1 dB. Two settings: the defaults, and four
    // bands with everything running.
    struct Setting { const char* name; Settings values; };
    const Setting settings[] = {
        { "defaults", {} },
        { "four bands, every stage", { { "bandCount", 3.0f }, { "lift", 1.0f }, { "character", 0.6f },
                                       { "exciterEnabled", 1.0f }, { "exciterAmount", 0.7f },
                                       { "oversample4x", 1.0f }, { "preEqBellGain", 4.0f },
                                       { "postEqBellGain", -3.0f } } },
    };

    // A Debug build of JUCE asserts on the NaN it is handed, before the parameter sees it.
    const expected_assertions::Allow nanIntoTheRange ("juce_NormalisableRange.h");
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int poisonedBlock = 40, numBlocks = 160;
    const auto input = signal_measure::makeNoise (2, blockSize * numBlocks, 0.25f, 11);
    const auto rmsDb = [] (const juce::AudioBuffer<float>& buffer, int start)
    {
        double sum = 0.0;

        for (int c = 0; c < 2; ++c)
            for (int s = start; s < buffer.getNumSamples(); ++s)
                sum += (double) buffer.getSample (c, s) * buffer.getSample (c, s);

        return 10.0 * std::log10 (sum / (2.0 * (buffer.getNumSamples() - start)) + 1.0e-300);
    };

    for (const auto& setting : settings)
        for (const auto& row : expected_parameters::parameters)
        {
            SCOPED_TRACE (testing::Message() << setting.name << ", " << row.id);

            TolvaneAudioProcessor undisturbed, tested;

            for (auto* processor : { &undisturbed, &tested })
            {
                applySettings (*processor, setting.values);
                processor_settings::prepare (*processor, rate, blockSize);
            }

            auto* parameter = tested.valueTreeState.getParameter (row.id);
            ASSERT_NE (parameter, nullptr);
            const auto before = parameter->getValue();
            juce::MemoryBlock savedMeanwhile;
            parameter_state::Snapshot heldMeanwhile;

            const auto run = [&] (TolvaneAudioProcessor& processor, bool poison)
            {
                return runSignal (processor, 2, input.getNumSamples(), blockSize,
                                  [&] (int c, int s) { return input.getSample (c, s); },
                                  [&] (int block)
                                  {
                                      if (! poison)
                                          return;

                                      if (block == poisonedBlock)
                                          parameter->setValueNotifyingHost (notANumber);

                                      if (block == poisonedBlock + 1)
                                      {
                                          processor.getStateInformation (savedMeanwhile);
                                          heldMeanwhile = parameter_state::snapshotOf (processor);
                                          parameter->setValueNotifyingHost (before);
                                      }
                                  });
            };

            const auto expected = run (undisturbed, false);
            const auto actual = run (tested, true);

            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < actual.getNumSamples(); ++s)
                    ASSERT_TRUE (std::isfinite (actual.getSample (c, s))) << c << ", " << s;

            // The last second: the level of the processor that never saw the NaN.
            const auto tail = actual.getNumSamples() - (int) rate;
            EXPECT_NEAR (rmsDb (actual, tail), rmsDb (expected, tail), 1.0);
            EXPECT_GT (rmsDb (expected, tail), -40.0);

            // What was saved while the NaN had been sent: legal values, which a fresh processor
            // takes whole.
            ASSERT_GT (savedMeanwhile.getSize(), 0u);
            TolvaneAudioProcessor restored;
            restored.setStateInformation (savedMeanwhile.getData(), (int) savedMeanwhile.getSize());
            EXPECT_EQ (parameter_state::illegalParameters (restored), "");
            const auto restoredValues = parameter_state::snapshotOf (restored);
            EXPECT_EQ (restoredValues.values, heldMeanwhile.values);
            EXPECT_EQ (restoredValues.presetIndex, heldMeanwhile.presetIndex);
        }
}
