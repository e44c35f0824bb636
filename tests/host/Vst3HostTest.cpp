// Loads the built Tolvane.vst3 module as a DAW would: first through its raw VST3 factory, then
// through JUCE's VST3 hosting, and checks what a host sees of it.

#include "ExpectedParameters.h"
#include "HostSupport.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <cstdint>
#include <cstring>
#include <memory>

using host_support::bundlePath;
using host_support::moduleBinary;

namespace
{
    // The plug-in's parameters in host order, and its programs.
    const auto& expectedParameters = expected_parameters::parameters;
    const auto& expectedProgramNames = expected_parameters::programNames;
}

TEST (Vst3Module, FactoryDescribesOneComponentAndOneController)
{
    const auto binary = moduleBinary();
    ASSERT_TRUE (binary.existsAsFile()) << "no module binary inside " << bundlePath();
    EXPECT_EQ (binary.getFileName(), juce::String ("Tolvane.so"));

    juce::DynamicLibrary library;
    ASSERT_TRUE (library.open (binary.getFullPathName()));

    // The Linux module entry points: ModuleEntry takes the handle of the loaded library, as a
    // host passes it; ModuleExit takes nothing.
    using ModuleEntryFn = bool (PLUGIN_API*) (void*);
    using ModuleExitFn = bool (PLUGIN_API*) ();
    using GetFactoryFn = Steinberg::IPluginFactory* (PLUGIN_API*) ();

    auto initModule = reinterpret_cast<ModuleEntryFn> (library.getFunction ("ModuleEntry"));
    auto exitModule = reinterpret_cast<ModuleExitFn> (library.getFunction ("ModuleExit"));
    auto getFactory = reinterpret_cast<GetFactoryFn> (library.getFunction ("GetPluginFactory"));
    ASSERT_NE (getFactory, nullptr);

    if (initModule != nullptr)
        ASSERT_TRUE (initModule (library.getNativeHandle()));

    {
        Steinberg::IPluginFactory* factory = getFactory();
        ASSERT_NE (factory, nullptr);

        Steinberg::PFactoryInfo factoryInfo;
        ASSERT_EQ (factory->getFactoryInfo (&factoryInfo), Steinberg::kResultOk);
        EXPECT_STREQ (factoryInfo.vendor, "Halvorn Audio");
        EXPECT_STREQ (factoryInfo.email, "");
        EXPECT_GT (std::strlen (factoryInfo.url), 0u);
        EXPECT_EQ (factoryInfo.flags, 16);

        ASSERT_EQ (factory->countClasses(), 2);

        Steinberg::IPluginFactory2* factory2 = nullptr;
        ASSERT_EQ (factory->queryInterface (Steinberg::IPluginFactory2_iid, reinterpret_cast<void**> (&factory2)),
                   Steinberg::kResultOk);
        ASSERT_NE (factory2, nullptr);

        const char* const categories[] = { "Audio Module Class", "Component Controller Class" };

        for (Steinberg::int32 i = 0; i < 2; ++i)
        {
            Steinberg::PClassInfo2 info;
            ASSERT_EQ (factory2->getClassInfo2 (i, &info), Steinberg::kResultOk);
            EXPECT_STREQ (info.category, categories[i]);
            EXPECT_STREQ (info.name, "Tolvane");
            EXPECT_STREQ (info.subCategories, "Fx");
            EXPECT_STREQ (info.vendor, "Halvorn Audio");
            EXPECT_STREQ (info.version, "1.0");
            EXPECT_STREQ (info.sdkVersion, "VST 3.8.0");
            EXPECT_EQ (info.classFlags, 0u);
            EXPECT_EQ (info.cardinality, Steinberg::PClassInfo::kManyInstances);

            // The class identifier ends with the manufacturer code and the plug-in code.
            EXPECT_EQ (std::memcmp (info.cid + 8, "VwolTVN1", 8), 0);
        }

        factory2->release();
        factory->release();
    }

    if (exitModule != nullptr)
        EXPECT_TRUE (exitModule());
}

TEST_F (HostFixture, HostFindsOneEffectNamedTolvane)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath());

    ASSERT_EQ (found.size(), 1);
    const auto& description = *found.getFirst();

    EXPECT_EQ (description.name, juce::String ("Tolvane"));
    EXPECT_EQ (description.manufacturerName, juce::String ("Halvorn Audio"));
    EXPECT_EQ (description.category, juce::String ("Fx"));
    EXPECT_EQ (description.version, juce::String ("1.0"));
    EXPECT_EQ (description.pluginFormatName, juce::String ("VST3"));
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST_F (HostFixture, HostInstantiatesThePlugInAndSeesItsParameters)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getName(), juce::String ("Tolvane"));
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_TRUE (instance->hasEditor());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (instance->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);

    // The host may only offer stereo in and out.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_FALSE (instance->checkBusesLayoutSupported (mono));

    // The plug-in's 39 parameters in host order, then the parameters the VST3 client adds.
    const auto& parameters = instance->getParameters();
    const int numOwn = (int) std::size (expectedParameters);
    ASSERT_GE (parameters.size(), numOwn + 1);

    for (int i = 0; i < numOwn; ++i)
        EXPECT_EQ (parameters[i]->getName (100), juce::String (expectedParameters[i].name)) << "parameter " << i;

    // The VST3 parameter numbers that hosts store in their projects: a hash of each identifier,
    // h = 31 h + character code, keeping the low 31 bits.
    for (int i = 0; i < numOwn; ++i)
    {
        std::uint32_t hash = 0;

        for (const char* c = expectedParameters[i].id; *c != 0; ++c)
            hash = 31u * hash + (std::uint32_t) (unsigned char) *c;

        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[i]);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), juce::String (hash & 0x7fffffffu)) << expectedParameters[i].id;
    }

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (100), juce::String ("Bypass"));

    juce::StringArray extraNames;
    for (int i = numOwn; i < parameters.size(); ++i)
        extraNames.add (parameters[i]->getName (100));

    EXPECT_TRUE (extraNames.contains ("Bypass")) << extraNames.joinIntoString (", ");

    // With more than one program the VST3 client adds a program parameter.
    EXPECT_TRUE (extraNames.contains ("Program")) << extraNames.joinIntoString (", ");

    // The seven factory presets are the host's programs.
    ASSERT_EQ (instance->getNumPrograms(), (int) std::size (expectedProgramNames));

    for (int i = 0; i < instance->getNumPrograms(); ++i)
        EXPECT_EQ (instance->getProgramName (i), juce::String (expectedProgramNames[i])) << "program " << i;
}
