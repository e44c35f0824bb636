#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

// Runs the tests with JUCE's message manager in place on the calling thread, as it is when a
// host or the standalone wrapper creates the processor and its editor.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
