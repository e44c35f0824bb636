#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "ExpectedAssertions.h"

#include <iostream>

#if JUCE_LOG_ASSERTIONS
namespace
{
    // Where JUCE logs its assertions (a Debug build): each one is written out as JUCE writes it
    // and fails the test that raised it, so a Debug run of the suite passes only when none of our
    // calls trips one.
    class AssertionLogger final : public juce::Logger
    {
    protected:
        void logMessage (const juce::String& message) override
        {
            std::cerr << message << std::endl;

            if (message.startsWith ("JUCE Assertion failure") && ! expected_assertions::isExpected (message))
                ADD_FAILURE() << message;
        }
    };
}
#endif

// Runs the tests with JUCE's message manager in place on the calling thread, as it is when a
// host or the standalone wrapper creates the processor and its editor.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

   #if JUCE_LOG_ASSERTIONS
    AssertionLogger assertionLogger;
    juce::Logger::setCurrentLogger (&assertionLogger);
    const auto result = RUN_ALL_TESTS();
    juce::Logger::setCurrentLogger (nullptr);
    return result;
   #else
    return RUN_ALL_TESTS();
   #endif
}
