/*
 * Tests HalvornButton by rendering it to an image and checking single pixels. The button installs
 * its own TolvaneLookAndFeel instead of inheriting its parent's, and it sets palette colours for
 * text and fill. Its fill shows hover and press only while it is off. Destroying it moves any
 * child components off its look-and-feel.
 */
#include "ControlRendering.h"
#include "HalvornButton.h"
#include "Palette.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using ControlRendering::backdrop;
using ControlRendering::pixelIs;

TEST (HalvornButton, CarriesItsOwnLookAndFeelAndTextColours)
{
    juce::Component parent;
    juce::LookAndFeel_V4 parentLookAndFeel;
    parent.setLookAndFeel (&parentLookAndFeel);

    HalvornButton button;
    parent.addAndMakeVisible (button);

    EXPECT_NE (dynamic_cast<TolvaneLookAndFeel*> (&button.getLookAndFeel()), nullptr);
    // The parent's look-and-feel was set before the button was added, yet the button still keeps
    // its own.
    EXPECT_NE (&button.getLookAndFeel(), &parentLookAndFeel);
    EXPECT_TRUE (button.getButtonText().isEmpty());
    EXPECT_TRUE (button.getName().isEmpty());
    EXPECT_TRUE (button.getWantsKeyboardFocus());
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId), paletteText);
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId), paletteBackground);
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), paletteFill);
    EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), paletteAccent);

    button.setButtonText ("BYPASS");
    EXPECT_EQ (button.getButtonText(), "BYPASS");

    // The button is detached and the parent's look-and-feel is cleared while both are still alive,
    // because parentLookAndFeel is destroyed before parent at the end of the scope.
    parent.removeChildComponent (&button);
    parent.setLookAndFeel (nullptr);
}

TEST (HalvornButton, FillShowsStateAndAnOnButtonIgnoresHoverAndPress)
{
    const struct { bool on; juce::Button::ButtonState state; juce::Colour fill; } cases[] {
        { false, juce::Button::buttonNormal, paletteFill },
        { false, juce::Button::buttonOver,   paletteOutline },
        { false, juce::Button::buttonDown,   paletteOutline },
        { true,  juce::Button::buttonNormal, paletteAccent },
        { true,  juce::Button::buttonOver,   paletteAccent },
        { true,  juce::Button::buttonDown,   paletteAccent },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.on ? "on " : "off ") + juce::String ((int) c.state));

        HalvornButton button;
        button.setButtonText ("UNDO");
        button.setSize (100, 30);
        button.setClickingTogglesState (true);
        button.setToggleState (c.on, juce::dontSendNotification);
        // Forcing the hover or press state directly lets the test run with no window or pointer.
        button.setState (c.state);

        const auto image = ControlRendering::render (button);

        // Left of the centred caption, and the 1-pixel outline grey 0.5 pixels inside the edge.
        ControlRendering::expectPixels (image, {
            { 6, 15, c.fill },
            { 50, 3, c.fill },
            { 50, 0, paletteOutline },
            { 99, 15, paletteOutline },
            { 1, 1, backdrop },
        });
    }
}

namespace
{
    // A child that notes every look-and-feel it is told to use.
    struct LookAndFeelWatcher : juce::Component
    {
        // Records the look-and-feel after every change, so the test can see which one a child was
        // moved to and when.
        void lookAndFeelChanged() override { seen.push_back (&getLookAndFeel()); }
        std::vector<const juce::LookAndFeel*> seen;
    };
}

TEST (HalvornButton, DestroyedButtonLeavesNoComponentOnItsLookAndFeel)
{
    // The watcher is declared outside the inner block so it outlives the button and can be
    // inspected after the button is destroyed.
    LookAndFeelWatcher watcher;
    const juce::LookAndFeel* buttonLookAndFeel = nullptr;

    {
        auto button = std::make_unique<HalvornButton>();
        button->addAndMakeVisible (watcher);
        buttonLookAndFeel = &button->getLookAndFeel();
        ASSERT_EQ (&watcher.getLookAndFeel(), buttonLookAndFeel);

        // Only the changes made while the button is being destroyed are kept.
        watcher.seen.clear();
        button.reset();
    }

    // While the button went, its children were moved off its look-and-feel before it died.
    ASSERT_FALSE (watcher.seen.empty());
    // The last look-and-feel recorded must not be the button's, so the child was switched away
    // before that look-and-feel could dangle.
    EXPECT_NE (watcher.seen.back(), buttonLookAndFeel);
    EXPECT_EQ (watcher.getParentComponent(), nullptr);
    EXPECT_EQ (&watcher.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
}
