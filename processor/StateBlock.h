#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// The binary envelope of the processor's saved state: the magic number 0x21324356, the length L
// of the XML text, the text as UTF-8 and a 0 byte, all integers little-endian (the layout of
// juce::AudioProcessor::copyXmlToBinary).
//
// Real-time rules: not for the audio thread (parses and allocates).
class StateBlock
{
public:
    static constexpr juce::uint32 magicNumber = 0x21324356;

    // The longest XML text that is parsed. The processor writes about 2 kB; a text past this
    // size is not a state of this processor, and JUCE's parser slows down more than linearly on
    // large texts with many distinct names.
    static constexpr size_t maxTextBytes = 1u << 20;

    // Reads the XML element from a block, or nothing when the block is not a readable state: too
    // short (8 bytes or fewer), another magic number, a length of 0 or with the top bit set, a
    // text that is not UTF-8, larger than maxTextBytes or outside what XmlTextScreen lets
    // through, or no element after parsing. A length beyond the block's end is cut to the bytes
    // present, and the text ends at its first 0 byte, as JUCE's getXmlFromBinary reads it.
    static std::unique_ptr<juce::XmlElement> readXml (const void* data, int sizeInBytes);

    // Reads a decimal integer the way the state's currentPresetIndex attribute is read: leading
    // white space skipped, an optional sign, then digits; the rest is ignored, and a text without
    // digits reads as zero. The value wraps modulo 2^32 as JUCE's own integer reading does.
    static int readDecimalInt (const juce::String& text);
};
