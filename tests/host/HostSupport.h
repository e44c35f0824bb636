// What the VST3 host tests share: the bundle under test (from --bundle=), its module binary, and a
// fixture that brings up JUCE and its VST3 hosting and makes instances of the plug-in.

#pragma once

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace host_support
{
    // The Tolvane.vst3 bundle directory given on the command line.
    juce::String& bundlePath();

    // The module's shared object inside the bundle, or a non-existent file.
    juce::File moduleBinary();
}

class HostFixture : public ::testing::Test
{
protected:
    // The plug-in as a host makes it, or nullptr (with a test failure) when it cannot be made.
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, host_support::bundlePath());

        if (found.size() != 1)
        {
            ADD_FAILURE() << "expected one plug-in in " << host_support::bundlePath() << ", found " << found.size();
            return nullptr;
        }

        juce::String error;
        auto instance = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);

        if (instance == nullptr)
            ADD_FAILURE() << "could not instantiate: " << error;

        return instance;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::VST3PluginFormat format;
};
