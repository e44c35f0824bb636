// Entry point of the VST3 host tests: takes the bundle path from --bundle= and runs every test.

#include "HostSupport.h"

#include <cstdio>

// The path lives in a function-local static that main fills from the command line before any test
// runs; every later caller reads that one string.
juce::String& host_support::bundlePath()
{
    static juce::String path;
    return path;
}

juce::File host_support::moduleBinary()
{
    const juce::File bundle (bundlePath());
    // Searches all of Contents recursively for shared objects; when none is found an empty File is
    // returned.
    auto binaries = bundle.getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so");
    return binaries.isEmpty() ? juce::File() : binaries.getFirst();
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);

        // A repeated --bundle= overwrites the earlier one, and the path is stored as an absolute
        // full path.
        if (argument.startsWith ("--bundle="))
            host_support::bundlePath() = juce::File (argument.fromFirstOccurrenceOf ("=", false, false)).getFullPathName();
    }

    if (host_support::bundlePath().isEmpty())
    {
        std::fprintf (stderr, "usage: %s --bundle=/path/to/Tolvane.vst3\n", argv[0]);
        return 2;
    }

    return RUN_ALL_TESTS();
}
