#include "TolvaneAudioProcessor.h"

#include "ClassicNumberFormat.h"
#include "FactoryPresetTable.h"
#include "StateBlock.h"

#include <cmath>

namespace
{
    std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const juce::String& identifier,
                                                                   const juce::String& displayName,
                                                                   juce::NormalisableRange<float> range,
                                                                   float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { identifier, 0 },
                                                            displayName,
                                                            range,
                                                            defaultValue,
                                                            juce::AudioParameterFloatAttributes {});
    }

    std::unique_ptr<juce::AudioParameterBool> makeBoolParameter (const juce::String& identifier,
                                                                 const juce::String& displayName,
                                                                 bool defaultValue)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { identifier, 0 },
                                                           displayName,
                                                           defaultValue,
                                                           juce::AudioParameterBoolAttributes {});
    }

    juce::NormalisableRange<float> linearRange (float start, float end, float step)
    {
        return { start, end, step };
    }
}

//==================================================================================================
juce::AudioProcessor::BusesProperties TolvaneAudioProcessor::makeBusesProperties()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

TolvaneAudioProcessor::TolvaneAudioProcessor()
    : juce::AudioProcessor (makeBusesProperties()),
      undoManager (std::make_unique<juce::UndoManager>()),
      valueTreeState (*this, undoManager.get(), juce::Identifier ("TolvaneState"), createParameterLayout())
{
    for (size_t position = 0; position < parameterValues.size(); ++position)
        parameterValues[position] = valueTreeState.getRawParameterValue (parameterIdsByPosition[position]);

    buildFactoryPresets();
}

TolvaneAudioProcessor::~TolvaneAudioProcessor() = default;

//==================================================================================================
juce::AudioProcessorValueTreeState::ParameterLayout TolvaneAudioProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    parameters.push_back (makeFloatParameter ("lift", "Lift", linearRange (0.0f, 1.0f, 0.001f), 0.5f));
    parameters.push_back (makeFloatParameter ("character", "Character", linearRange (-1.0f, 1.0f, 0.001f), 0.0f));
    parameters.push_back (makeFloatParameter ("mix", "Mix", linearRange (0.0f, 1.0f, 0.001f), 1.0f));

    auto addBandParameters = [&parameters] (const juce::String& suffix)
    {
        parameters.push_back (makeFloatParameter ("satDrive" + suffix, "Sat Drive " + suffix,
                                                  linearRange (0.0f, 1.0f, 0.001f), 0.5f));
        parameters.push_back (makeFloatParameter ("satMode" + suffix, "Sat Mode " + suffix,
                                                  linearRange (0.0f, 1.0f, 0.001f), 0.0f));
        parameters.push_back (makeFloatParameter ("satHarmRed" + suffix, "Sat Harm Reduction " + suffix,
                                                  linearRange (0.0f, 1.0f, 0.001f), 0.7f));
    };

    for (const auto* suffix : bandSuffixes)
        addBandParameters (juce::String (suffix));

    parameters.push_back (makeFloatParameter ("tiltAmount", "Tilt Amount", linearRange (0.0f, 1.0f, 0.001f), 0.5f));
    parameters.push_back (makeFloatParameter ("exciterAmount", "Exciter Amount", linearRange (0.0f, 1.0f, 0.001f), 0.0f));
    parameters.push_back (makeBoolParameter ("exciterEnabled", "Exciter Enabled", false));
    parameters.push_back (makeFloatParameter ("bandCount", "Bands", linearRange (0.0f, 3.0f, 1.0f), 0.0f));

    parameters.push_back (makeFloatParameter ("bandGainLow", "Band Gain Low", linearRange (-6.0f, 6.0f, 0.1f), 0.0f));
    parameters.push_back (makeFloatParameter ("bandGainLoMid", "Band Gain Lo-Mid", linearRange (-6.0f, 6.0f, 0.1f), 0.0f));
    parameters.push_back (makeFloatParameter ("bandGainHiMid", "Band Gain Hi-Mid", linearRange (-6.0f, 6.0f, 0.1f), 0.0f));
    parameters.push_back (makeFloatParameter ("bandGainHigh", "Band Gain High", linearRange (-6.0f, 6.0f, 0.1f), 0.0f));

    parameters.push_back (makeFloatParameter ("preEqLowShelfFreq", "PreEQ Low Shelf Freq", linearRange (20.0f, 500.0f, 1.0f), 100.0f));
    parameters.push_back (makeFloatParameter ("preEqLowShelfGain", "PreEQ Low Shelf Gain", linearRange (-12.0f, 12.0f, 0.1f), 0.0f));
    parameters.push_back (makeFloatParameter ("preEqBellFreq", "PreEQ Bell Freq", linearRange (200.0f, 8000.0f, 1.0f), 1000.0f));
    parameters.push_back (makeFloatParameter ("preEqBellGain", "PreEQ Bell Gain", linearRange (-12.0f, 12.0f, 0.1f), 0.0f));
    parameters.push_back (makeFloatParameter ("preEqBellQ", "PreEQ Bell Q", linearRange (0.1f, 10.0f, 0.1f), 0.707f));
    parameters.push_back (makeFloatParameter ("preEqHighShelfFreq", "PreEQ High Shelf Freq", linearRange (2000.0f, 20000.0f, 1.0f), 8000.0f));
    parameters.push_back (makeFloatParameter ("preEqHighShelfGain", "PreEQ High Shelf Gain", linearRange (-12.0f, 12.0f, 0.1f), 0.0f));

    parameters.push_back (makeFloatParameter ("postEqLowShelfFreq", "PostEQ Low Shelf Freq", linearRange (20.0f, 500.0f, 1.0f), 100.0f));
    parameters.push_back (makeFloatParameter ("postEqLowShelfGain", "PostEQ Low Shelf Gain", linearRange (-12.0f, 12.0f, 0.1f), 0.0f));
    parameters.push_back (makeFloatParameter ("postEqBellFreq", "PostEQ Bell Freq", linearRange (200.0f, 8000.0f, 1.0f), 1000.0f));
    parameters.push_back (makeFloatParameter ("postEqBellGain", "PostEQ Bell Gain", linearRange (-12.0f, 12.0f, 0.1f), 0.0f));
    parameters.push_back (makeFloatParameter ("postEqBellQ", "PostEQ Bell Q", linearRange (0.1f, 10.0f, 0.1f), 0.707f));
    parameters.push_back (makeFloatParameter ("postEqHighShelfFreq", "PostEQ High Shelf Freq", linearRange (2000.0f, 20000.0f, 1.0f), 8000.0f));
    parameters.push_back (makeFloatParameter ("postEqHighShelfGain", "PostEQ High Shelf Gain", linearRange (-12.0f, 12.0f, 0.1f), 0.0f));

    parameters.push_back (makeFloatParameter ("outputCeiling", "Output Ceiling", linearRange (-12.0f, -0.1f, 0.1f), -0.3f));
    parameters.push_back (makeFloatParameter ("oversample4x", "Oversample 4x", linearRange (0.0f, 1.0f, 1.0f), 0.0f));

    return { std::make_move_iterator (parameters.begin()), std::make_move_iterator (parameters.end()) };
}

//==================================================================================================
const juce::String TolvaneAudioProcessor::getName() const { return "Tolvane"; }

double TolvaneAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool TolvaneAudioProcessor::acceptsMidi() const { return false; }
bool TolvaneAudioProcessor::producesMidi() const { return false; }

bool TolvaneAudioProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* TolvaneAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool TolvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.getMainInputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

//==================================================================================================
void TolvaneAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate.store (newSampleRate, std::memory_order_relaxed);
}

void TolvaneAudioProcessor::releaseResources() {}

void TolvaneAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // The signal chain is not built yet: the block passes through unchanged.
}

//==================================================================================================
void TolvaneAudioProcessor::buildFactoryPresets()
{
    factoryPresets.clear();

    for (int index = 0; index < FactoryPresetTable::numPresets; ++index)
        factoryPresets.add ({ FactoryPresetTable::name (index), presetToXml (FactoryPresetTable::values (index)) });
}

juce::String TolvaneAudioProcessor::presetToXml (const std::map<juce::String, double>& values)
{
    juce::String text ("<TolvaneState>");

    for (const auto* id : parameterIdsByPosition)
    {
        const auto found = values.find (id);
        const auto value = found != values.end() ? found->second : 0.0;

        text << "<PARAM id=\"" << id << "\" value=\"" << ClassicNumberFormat::fixed (value, 6) << "\"/>";
    }

    return text + "</TolvaneState>";
}

int TolvaneAudioProcessor::getNumPrograms() { return factoryPresets.size(); }

int TolvaneAudioProcessor::getCurrentProgram() { return currentPresetIndex.load (std::memory_order_relaxed); }

void TolvaneAudioProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= factoryPresets.size())
        return;

    const auto document = juce::parseXML (factoryPresets.getReference (index).xmlText);

    if (document == nullptr)
        return;

    for (const auto* child : document->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("PARAM"))
            continue;

        auto* parameter = valueTreeState.getParameter (child->getStringAttribute ("id"));

        if (parameter == nullptr)
            continue;

        const auto value = static_cast<float> (child->getDoubleAttribute ("value"));
        parameter->setValueNotifyingHost (parameter->getNormalisableRange().convertTo0to1 (value));
    }

    currentPresetIndex.store (index);
}

const juce::String TolvaneAudioProcessor::getProgramName (int index)
{
    if (index >= 0 && index < factoryPresets.size())
        return factoryPresets.getReference (index).name;

    return {};
}

void TolvaneAudioProcessor::changeProgramName (int, const juce::String&) {}

//==================================================================================================
void TolvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = valueTreeState.copyState();

    // Parameter values are doubles in the tree; written by JUCE 7 they would follow the host's
    // global locale, so they go in as classic-locale text.
    ClassicNumberFormat::makeDoublePropertiesClassic (state);

    auto xml = state.createXml();
    xml->setAttribute ("currentPresetIndex", currentPresetIndex.load());
    copyXmlToBinary (*xml, destData);
}

void TolvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = StateBlock::readXml (data, sizeInBytes);

    if (xml == nullptr)
        return;

    auto newState = juce::ValueTree::fromXml (*xml);

    // The framework reads a parameter's value as a float and would pass NaN straight into the
    // parameter; such a value counts as missing, so the parameter takes its default, as it does
    // for a PARAM child without a value.
    const juce::Identifier idProperty ("id"), valueProperty ("value");

    for (auto child : newState)
        if (valueTreeState.getParameter (child.getProperty (idProperty).toString()) != nullptr
            && std::isnan (static_cast<float> (child.getProperty (valueProperty))))
            child.removeProperty (valueProperty, nullptr);

    valueTreeState.replaceState (newState);

    currentPresetIndex.store (xml->hasAttribute ("currentPresetIndex")
                                  ? StateBlock::readDecimalInt (xml->getStringAttribute ("currentPresetIndex"))
                                  : -1);
}

//==================================================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TolvaneAudioProcessor();
}
