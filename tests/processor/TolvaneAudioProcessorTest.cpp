/*
 * Checks a freshly constructed TolvaneAudioProcessor with GoogleTest: its fixed identity answers,
 * which bus layouts it accepts, its state before any preparation, its parameters against the
 * expected_parameters table, how off-grid defaults are snapped, the position-indexed
 * parameterValues table, and editor creation. Each test builds its own processor, so no state
 * carries from one test to the next. makeLayout turns an input and output channel set into the
 * one-bus-per-side layout that checkBusesLayoutSupported is given.
 */
#include "TolvaneAudioProcessor.h"

#include "ExpectedParameters.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    using Set = juce::AudioChannelSet;

    // The 39 parameters in host order.
    const auto& parameterTable = expected_parameters::parameters;

    // Builds a layout with exactly one input and one output bus, so each set lands on the main bus
    // of its side.
    juce::AudioProcessor::BusesLayout makeLayout (const Set& in, const Set& out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    }
}

TEST (TolvaneAudioProcessor, AnswersItsIdentityQuestions)
{
    TolvaneAudioProcessor processor;

    EXPECT_EQ (processor.getName(), juce::String ("Tolvane"));
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    // A null bypass parameter means the host is offered no parameter of the table as its bypass
    // control.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), juce::String ("Input"));
    EXPECT_EQ (processor.getBus (false, 0)->getName(), juce::String ("Output"));
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());
    // Two channels each side follow from the single stereo bus per side being enabled by default.
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

// Only the first case is supported; "discrete 2 -> stereo" shows that two channels are not enough,
// the input set must be stereo itself.
TEST (TolvaneAudioProcessor, AcceptsOnlyStereoInWithStereoOut)
{
    struct Case
    {
        const char* what;
        Set in, out;
        bool supported;
    };

    const Case cases[] = {
        { "stereo -> stereo", Set::stereo(), Set::stereo(), true },
        { "mono -> stereo", Set::mono(), Set::stereo(), false },
        { "stereo -> mono", Set::stereo(), Set::mono(), false },
        { "mono -> mono", Set::mono(), Set::mono(), false },
        { "disabled -> stereo", Set::disabled(), Set::stereo(), false },
        { "stereo -> disabled", Set::stereo(), Set::disabled(), false },
        { "5.1 -> 5.1", Set::create5point1(), Set::create5point1(), false },
        { "stereo -> 5.1", Set::stereo(), Set::create5point1(), false },
        { "quadraphonic -> stereo", Set::quadraphonic(), Set::stereo(), false },
        { "discrete 2 -> stereo", Set::discreteChannels (2), Set::stereo(), false },
    };

    TolvaneAudioProcessor processor;

    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (makeLayout (c.in, c.out)), c.supported) << c.what;

    // A layout without any main bus counts as an empty set on that side.
    juce::AudioProcessor::BusesLayout noInput;
    // This layout has an output bus but no input bus at all, so the input side must be judged
    // empty and refused.
    noInput.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (noInput));
}

TEST (TolvaneAudioProcessor, FreshProcessorHoldsItsInitialState)
{
    TolvaneAudioProcessor processor;

    EXPECT_FALSE (processor.bypassed.load());
    EXPECT_EQ (processor.harmonicActivity.load(), 0.0f);
    EXPECT_EQ (processor.inputLevel.load(), 0.0f);
    EXPECT_EQ (processor.outputLevel.load(), 0.0f);
    EXPECT_EQ (processor.cpuLoadPercent.load(), 0.0f);
    EXPECT_EQ (processor.bandCountIndex.load(), 0);
    // 44100 is the rate held before any prepare call sets the real one.
    EXPECT_EQ (processor.sampleRate.load(), 44100.0);
    // Both read -1 while no preset has been chosen yet.
    EXPECT_EQ (processor.getCurrentProgram(), -1);
    EXPECT_EQ (processor.currentPresetIndex.load(), -1);
    EXPECT_EQ (processor.analysisHopCounter, 0);
    // The latency depends on no rate or block size, so it is reported from the start.
    EXPECT_EQ (processor.getLatencySamples(), 12);

    ASSERT_NE (processor.undoManager, nullptr);
    // The state object must use the very undo manager the processor owns, so the pointers are
    // compared rather than just checked for non-null.
    EXPECT_EQ (processor.valueTreeState.undoManager, processor.undoManager.get());
    EXPECT_EQ (processor.valueTreeState.state.getType(), juce::Identifier ("TolvaneState"));

    // Both emphasis stages must start with this exact eight-entry cache, compared as a whole
    // array, so order matters too.
    const std::array<float, 8> initialCache { -1.0f, 0.0f, -1.0f, 0.0f, -1.0f, -1.0f, 0.0f, 0.0f };
    EXPECT_EQ (processor.preEmphasis.cache, initialCache);
    EXPECT_EQ (processor.postEmphasis.cache, initialCache);

    // Working buffers hold no channels until preparation sizes them.
    EXPECT_EQ (processor.dryBuffer.getNumChannels(), 0);
    for (const auto& bandBuffer : processor.bandBuffers)
        EXPECT_EQ (bandBuffer.getNumChannels(), 0);

    // The analyser has no FFT object and an empty FIFO position before preparation.
    EXPECT_EQ (processor.analyser.fft, nullptr);
    EXPECT_EQ (processor.analyser.fifoIndex, 0);
}

TEST (TolvaneAudioProcessor, RegistersTheThirtyNineParametersInHostOrder)
{
    TolvaneAudioProcessor processor;
    const auto& parameters = processor.getParameters();

    // ASSERT stops the test here when the counts differ, so the loop below never indexes past the
    // table.
    ASSERT_EQ (parameters.size(), (int) std::size (parameterTable));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = parameterTable[i];
        SCOPED_TRACE (row.id);

        // Every parameter must be ranged; ASSERT ends the test at the first one that is not,
        // because the lines below dereference it.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr);

        EXPECT_EQ (ranged->getParameterID(), juce::String (row.id));
        EXPECT_EQ (ranged->getName (100), juce::String (row.name));
        EXPECT_EQ (ranged->getParameterIndex(), i);
        EXPECT_EQ (ranged->getLabel(), juce::String());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_FALSE (ranged->isOrientationInverted());
        EXPECT_EQ (ranged->getVersionHint(), 0);

        const auto& range = ranged->getNormalisableRange();
        EXPECT_EQ (range.start, row.start);
        EXPECT_EQ (range.end, row.end);
        EXPECT_EQ (range.interval, row.step);
        // A skew of 1 with no symmetric skew means each range maps linearly between start and end.
        EXPECT_EQ (range.skew, 1.0f);
        EXPECT_FALSE (range.symmetricSkew);

        // Exactly one of the two casts succeeds for each row, and which one must match the row's
        // isBool flag.
        EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr, row.isBool);
        EXPECT_EQ (dynamic_cast<juce::AudioParameterFloat*> (ranged) != nullptr, ! row.isBool);

        // The declared default, and the live value a fresh processor holds: the framework
        // snaps the live value to the parameter's step grid.
        if (auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (ranged))
            EXPECT_EQ (floatParameter->get(), row.defaultValue);
        else
            EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (ranged)->get(), row.defaultValue > 0.5f);

        // The raw value is the default snapped to the range's step grid, so for a default already
        // on the grid it equals the default itself.
        EXPECT_EQ (processor.valueTreeState.getRawParameterValue (row.id)->load(),
                   range.snapToLegalValue (row.defaultValue));
    }
}

TEST (TolvaneAudioProcessor, DefaultsOffTheStepGridAreSnappedInTheLiveValue)
{
    TolvaneAudioProcessor processor;

    // 0.707 lies between the 0.1 steps (0.7 and 0.8) of the bell Q range: the parameter keeps
    // 0.707 as its declared default, while the live value the chain reads is snapped to 0.7.
    for (const auto* id : { "preEqBellQ", "postEqBellQ" })
    {
        auto* q = dynamic_cast<juce::AudioParameterFloat*> (processor.valueTreeState.getParameter (id));
        ASSERT_NE (q, nullptr);
        EXPECT_EQ (q->get(), 0.707f);
        // EXPECT_FLOAT_EQ allows a few units in the last place, since the snapped value is
        // computed from the range rather than written as the literal 0.7f.
        EXPECT_FLOAT_EQ (processor.valueTreeState.getRawParameterValue (id)->load(), 0.7f);
    }

    // -0.3 is on the 0.1 grid from -12; in 32-bit floats the grid point is -12 + 117 x 0.1.
    EXPECT_NEAR (processor.valueTreeState.getRawParameterValue ("outputCeiling")->load(), -0.3f, 1.0e-6f);

    // No unit label: the host shows the framework's text of the bare value.
    auto* ceiling = processor.valueTreeState.getParameter ("outputCeiling");
    // With no label the text is just the value; bandCount below likewise reads "0" for its
    // default.
    EXPECT_EQ (ceiling->getCurrentValueAsText(), juce::String ("-0.3"));
    auto* bands = processor.valueTreeState.getParameter ("bandCount");
    EXPECT_EQ (bands->getCurrentValueAsText(), juce::String ("0"));
}

TEST (TolvaneAudioProcessor, ParameterValuesPointAtEachParametersPlainValue)
{
    TolvaneAudioProcessor processor;

    // parameterValues is indexed by position, and positions follow parameterIdsByPosition, not
    // host order.
    for (size_t position = 0; position < parameterIdsByPosition.size(); ++position)
    {
        const juce::String id (parameterIdsByPosition[position]);
        SCOPED_TRACE (id);

        auto* parameter = processor.valueTreeState.getParameter (id);
        ASSERT_NE (parameter, nullptr);
        ASSERT_NE (processor.parameterValues[position], nullptr);
        // The table must hold the same atomic that getRawParameterValue returns, not a copy of its
        // value.
        EXPECT_EQ (processor.parameterValues[position], processor.valueTreeState.getRawParameterValue (id));

        // Move the parameter to three quarters of its range and read it back through the table.
        parameter->setValueNotifyingHost (0.75f);
        // The expected plain value is read back through getValue, so any step snapping is
        // included; for a bool, 0.75 stores as 1 and reads back as plain 1.
        const auto expected = parameter->convertFrom0to1 (parameter->getValue());
        EXPECT_EQ (processor.parameterValues[position]->load(), expected);
        // This guards against a parameter whose default already sits at three quarters, where the
        // readback would prove nothing.
        EXPECT_NE (expected, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    }

    // Spot checks of the grouping by kind rather than by band.
    EXPECT_EQ (juce::String (parameterIdsByPosition[ParamPos::satDrive + 3]), juce::String ("satDriveHigh"));
    // Within a kind, bands run Low, LoMid, HiMid, High, so offset 1 is LoMid and offset 3 is High.
    EXPECT_EQ (juce::String (parameterIdsByPosition[ParamPos::satMode + 1]), juce::String ("satModeLoMid"));
    EXPECT_EQ (juce::String (parameterIdsByPosition[ParamPos::postEq + ParamPos::bellQ]), juce::String ("postEqBellQ"));
}

TEST (TolvaneAudioProcessor, EveryCreateEditorCallMakesANewEditor)
{
    TolvaneAudioProcessor processor;

    // Each unique_ptr takes ownership of the editor that createEditor returns.
    std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());

    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first.get(), second.get());

    // Destroying one editor while the other lives must leave the processor's parameters and their
    // values untouched; lift still holds its 0.5 default.
    first.reset();
    EXPECT_EQ (processor.getParameters().size(), 39);
    EXPECT_EQ (processor.valueTreeState.getRawParameterValue ("lift")->load(), 0.5f);
}
