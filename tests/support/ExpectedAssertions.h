#pragma once

// JUCE assertions that a test raises on purpose: a test that feeds the framework a value a broken
// host may send (a NaN for a parameter) meets JUCE's own assertion on that value in a Debug
// build. While an Allow lives, assertions raised in the named JUCE file are expected and let
// through by the test main's assertion logger; any other assertion still fails the test.

#include <juce_core/juce_core.h>

#include <mutex>
#include <vector>

namespace expected_assertions
{
    struct Registry
    {
        std::mutex lock;
        std::vector<juce::String> files;
    };

    inline Registry& registry()
    {
        static Registry instance;
        return instance;
    }

    class Allow
    {
    public:
        // file: the JUCE file whose assertions are expected, as JUCE names it ("juce_NormalisableRange.h").
        explicit Allow (juce::String fileName) : file (std::move (fileName))
        {
            const std::lock_guard<std::mutex> hold (registry().lock);
            registry().files.push_back (file);
        }

        ~Allow()
        {
            const std::lock_guard<std::mutex> hold (registry().lock);
            auto& files = registry().files;

            for (auto it = files.begin(); it != files.end(); ++it)
                if (*it == file)
                {
                    files.erase (it);
                    break;
                }
        }

        Allow (const Allow&) = delete;
        Allow& operator= (const Allow&) = delete;

    private:
        juce::String file;
    };

    // True when the logged message is a JUCE assertion in a file some Allow names.
    inline bool isExpected (const juce::String& message)
    {
        const std::lock_guard<std::mutex> hold (registry().lock);

        for (const auto& file : registry().files)
            if (message.contains (" " + file + ":"))
                return true;

        return false;
    }
}
