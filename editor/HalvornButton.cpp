#include "HalvornButton.h"

#include "Palette.h"

HalvornButton::HalvornButton()
    : juce::TextButton (juce::String())
{
    setLookAndFeel (&buttonLookAndFeel);

    setColour (juce::TextButton::textColourOffId, paletteText);
    setColour (juce::TextButton::textColourOnId,  paletteBackground);

    setWantsKeyboardFocus (true);
}

HalvornButton::~HalvornButton()
{
    // The button stops using its look-and-feel (and tells its children) before the member
    // look-and-feel is destroyed.
    setLookAndFeel (nullptr);
}
