// Saves and restores the state of the built Tolvane.vst3 through JUCE's VST3 hosting and checks
// the normalised values that the host then reads through the hosted parameters.

#include "ExpectedParameters.h"
#include "HostSupport.h"
#include "StateRecallCases.h"

#include <cmath>
#include <vector>

namespace
{
    const auto& expectedParameters = expected_parameters::parameters;
    constexpr int numOwnParameters = (int) expected_parameters::numParameters;

    juce::MemoryBlock stateOf (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock block;
        instance.getStateInformation (block);
        return block;
    }

    void restore (juce::AudioPluginInstance& instance, const juce::MemoryBlock& block)
    {
        instance.setStateInformation (block.getData(), (int) block.getSize());
    }

    // The normalised value a stepped parameter takes for a normalised value a host sets: the
    // nearest point of its grid (a switch is on from one half).
    float onGrid (const expected_parameters::Parameter& parameter, float normalised)
    {
        const auto stepsInRange = (double) (parameter.end - parameter.start) / (double) parameter.step;
        return (float) (std::round ((double) normalised * stepsInRange) / stepsInRange);
    }
}

TEST_F (HostFixture, ARestoreBringsBackTheValueTheHostReads)
{
    for (const auto& c : state_recall::cases)
    {
        const auto index = state_recall::indexOf (c.id);
        ASSERT_GE (index, 0) << c.what;
        const auto savedNormalised = state_recall::normalisedOf (expectedParameters[index], c.savedPlain);

        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);
        ASSERT_GT (instance->getParameters().size(), index);
        auto* parameter = instance->getParameters()[index];
        ASSERT_EQ (parameter->getName (100), juce::String (expectedParameters[index].name)) << c.what;

        parameter->setValue (savedNormalised);
        const auto saved = stateOf (*instance);

        parameter->setValue (c.hostNormalised);
        ASSERT_FLOAT_EQ (parameter->getValue(), c.hostNormalised) << c.what;

        restore (*instance, saved);

        EXPECT_NEAR (parameter->getValue(), savedNormalised, 1.0e-6f) << c.what;

        // The plug-in itself holds the saved value again: it writes the saved state once more.
        EXPECT_TRUE (stateOf (*instance) == saved) << c.what;
    }
}

// A strict validator's state check: random values, save, other random values, restore, and every
// parameter must read what was saved, for many seeds.
TEST_F (HostFixture, RandomValuesComeBackForEveryParameterAfterARestore)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    const auto& parameters = instance->getParameters();
    ASSERT_GE (parameters.size(), numOwnParameters);

    for (int seed = 1; seed <= 24; ++seed)
    {
        juce::Random random (seed);
        std::vector<float> savedValues;

        for (int i = 0; i < numOwnParameters; ++i)
        {
            const auto value = random.nextFloat();
            parameters[i]->setValue (value);
            savedValues.push_back (onGrid (expectedParameters[i], value));
        }

        const auto saved = stateOf (*instance);

        for (int i = 0; i < numOwnParameters; ++i)
            parameters[i]->setValue (random.nextFloat());

        restore (*instance, saved);

        for (int i = 0; i < numOwnParameters; ++i)
            EXPECT_NEAR (parameters[i]->getValue(), savedValues[(size_t) i], 1.0e-5f)
                << expectedParameters[i].name << ", seed " << seed;
    }
}
