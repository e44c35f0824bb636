#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// Decides whether a text from outside (a saved state from a host or a project file) is safe to
// hand to JUCE's XML parser. JUCE 7's parser recurses once per element level, expands entities
// declared in a DOCTYPE without bound, loops forever on a processing instruction followed by text
// inside an element (<a><?x?>y</a>), and steps over the end of a string that ends in a truncated
// UTF-8 sequence. The screen lets through ordinary well-formed XML: an optional XML declaration,
// comments and white space before the root element, then the root element with its attributes,
// character data, the five predefined entities, numeric character references, comments and CDATA
// sections, nested at most maxElementDepth levels, with at most maxAttributesPerElement
// attributes in a tag and no attribute name twice in one tag. Whatever follows the root element is not
// looked at, as the parser does not read it either. The numbers in the document's attributes
// are screened apart, by NumberTextScreen.
//
// Real-time rules: not for the audio thread (decodes the text into a buffer).
class XmlTextScreen
{
public:
    // Elements nest at most this deep (the root element is level 1).
    static constexpr int maxElementDepth = 64;

    // A tag carries at most this many attributes (the processor's own state uses two).
    static constexpr int maxAttributesPerElement = 64;

    // True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
    // U+10FFFF, no truncated sequence).
    static bool isValidUtf8 (const char* bytes, size_t numBytes);

    // True when the text's document element belongs to the subset described above.
    static bool isSafeToParse (const juce::String& text);
};
