/*
 * Turns a saved state block back into XML by checking the little-endian header, cutting the text
 * to the bytes present and its first 0 byte, screening it, and only then parsing it; it also reads
 * a decimal integer that wraps like JUCE's.
 */
#include "StateBlock.h"

#include "XmlTextScreen.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

std::unique_ptr<juce::XmlElement> StateBlock::readXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magicNumber)
        return {};

    // Read as signed, a length with the top bit set comes out negative and is refused below.
    const auto length = static_cast<std::int32_t> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (length <= 0)
        return {};

    const auto* text = bytes + 8;
    // Since sizeInBytes is above 8, the subtraction cannot wrap; a length of 100 in a 50-byte
    // block reads 42 bytes.
    auto numBytes = std::min (static_cast<size_t> (length), static_cast<size_t> (sizeInBytes) - 8);

    if (const auto* firstZero = static_cast<const char*> (std::memchr (text, 0, numBytes)))
        numBytes = static_cast<size_t> (firstZero - text);

    if (numBytes == 0 || numBytes > maxTextBytes || ! XmlTextScreen::isValidUtf8 (text, numBytes))
        return {};

    const auto xmlText = juce::String::fromUTF8 (text, static_cast<int> (numBytes));

    if (! XmlTextScreen::isSafeToParse (xmlText))
        return {};

    return juce::parseXML (xmlText);
}

int StateBlock::readDecimalInt (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    std::uint32_t magnitude = 0;

    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        magnitude = magnitude * 10u + static_cast<std::uint32_t> (c - '0');

    // Negating in unsigned arithmetic and copying the bits avoids signed overflow: "-5" gives
    // 0xFFFFFFFB, read back as -5.
    const auto bits = negative ? 0u - magnitude : magnitude;
    std::int32_t value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}
