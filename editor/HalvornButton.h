#pragma once

#include "TolvaneLookAndFeel.h"

// A text push button that carries its own TolvaneLookAndFeel, so it always draws with the
// palette: grey fill when off, outline grey while hovered or pressed, accent fill with dark text
// when on. Clicking and toggling are juce::TextButton's.
// Message thread only. The destructor detaches the embedded look-and-feel before it dies.
class HalvornButton : public juce::TextButton
{
public:
    HalvornButton();
    ~HalvornButton() override;

private:
    TolvaneLookAndFeel buttonLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvornButton)
};
