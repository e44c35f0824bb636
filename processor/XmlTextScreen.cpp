#include "XmlTextScreen.h"

#include <cstdint>
#include <string>
#include <unordered_set>

namespace
{
    bool isSpace (char32_t c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    // The ASCII characters that JUCE's parser takes as part of a tag or attribute name.
    bool isNameChar (char32_t c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_' || c == '-' || c == ':' || c == '.';
    }

    int hexDigitValue (char32_t c)
    {
        if (c >= '0' && c <= '9') return (int) (c - '0');
        if (c >= 'a' && c <= 'f') return (int) (c - 'a') + 10;
        if (c >= 'A' && c <= 'F') return (int) (c - 'A') + 10;
        return -1;
    }

    // Walks the decoded text without recursion. Positions past the end read as 0; the decoded
    // text holds no 0 character, as a juce::String ends at its first one.
    class Scanner
    {
    public:
        explicit Scanner (std::u32string decodedText) : text (std::move (decodedText)) {}

        bool scanDocument()
        {
            skipSpace();

            if (startsWith ("<?xml") && ! skipPast ("?>", pos + 5))
                return false;

            for (;;)
            {
                skipSpace();

                if (! startsWith ("<!--"))
                    break;

                if (! skipPast ("-->", pos + 4))
                    return false;
            }

            if (! isStartTag())
                return false;

            int depth = 0;

            for (;;)
            {
                if (depth + 1 > XmlTextScreen::maxElementDepth)
                    return false;

                bool selfClosing = false;

                if (! readStartTag (selfClosing))
                    return false;

                if (! selfClosing)
                    ++depth;

                if (depth > 0 && ! readContentUpToNextStartTag (depth))
                    return false;

                if (depth == 0)
                    return true;
            }
        }

    private:
        std::u32string text;
        size_t pos = 0;
        std::unordered_set<std::u32string> attributeNames;

        char32_t at (size_t index) const
        {
            return index < text.size() ? text[index] : 0;
        }

        bool startsWith (const char* ascii) const
        {
            for (size_t i = 0; ascii[i] != 0; ++i)
                if (at (pos + i) != static_cast<char32_t> (ascii[i]))
                    return false;

            return true;
        }

        bool isStartTag() const
        {
            return at (pos) == '<' && isNameChar (at (pos + 1));
        }

        // Moves past the first occurrence of the terminator at or after 'from'.
        bool skipPast (const char* terminator, size_t from)
        {
            const std::u32string needle (terminator, terminator + std::char_traits<char>::length (terminator));
            const auto found = text.find (needle, from);

            if (found == std::u32string::npos)
                return false;

            pos = found + needle.size();
            return true;
        }

        void skipSpace()
        {
            while (isSpace (at (pos)))
                ++pos;
        }

        bool readName()
        {
            const auto start = pos;

            while (isNameChar (at (pos)))
                ++pos;

            return pos > start;
        }

        // At '&': one of the five predefined entities or a character reference to a Unicode
        // scalar value other than 0, with no more digits than the parser reads.
        bool readReference()
        {
            ++pos;

            for (const auto* entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
            {
                if (startsWith (entity))
                {
                    pos += std::char_traits<char>::length (entity);
                    return true;
                }
            }

            if (at (pos) != '#')
                return false;

            ++pos;
            const bool hex = at (pos) == 'x';
            const int base = hex ? 16 : 10;
            const int maxDigits = hex ? 8 : 12;

            if (hex)
                ++pos;

            std::uint64_t code = 0;
            int numDigits = 0;

            for (;; ++pos)
            {
                const auto digit = hex ? hexDigitValue (at (pos))
                                       : (at (pos) >= '0' && at (pos) <= '9' ? (int) (at (pos) - '0') : -1);

                if (digit < 0)
                    break;

                if (++numDigits > maxDigits)
                    return false;

                code = code * (std::uint64_t) base + (std::uint64_t) digit;
            }

            if (numDigits == 0 || at (pos) != ';')
                return false;

            ++pos;
            return code != 0 && code <= 0x10ffff && ! (code >= 0xd800 && code <= 0xdfff);
        }

        // At '<' followed by a name character: the name, then attributes up to '>' or '/>'. An
        // attribute name may appear only once in a tag: the framework's value tree keeps the
        // first of two equal names and its XML writer the last, so a state would not read back
        // as it was taken. The writer also looks up every attribute among those already written,
        // which takes seconds for an element with a hundred thousand of them.
        bool readStartTag (bool& selfClosing)
        {
            ++pos;
            readName();
            attributeNames.clear();

            for (;;)
            {
                skipSpace();
                const auto c = at (pos);

                if (c == '/' && at (pos + 1) == '>')
                {
                    pos += 2;
                    selfClosing = true;
                    return true;
                }

                if (c == '>')
                {
                    ++pos;
                    selfClosing = false;
                    return true;
                }

                const auto nameStart = pos;

                if (! readName())
                    return false;

                if (attributeNames.size() == (size_t) XmlTextScreen::maxAttributesPerElement
                    || ! attributeNames.insert (text.substr (nameStart, pos - nameStart)).second)
                    return false;

                skipSpace();

                if (at (pos) != '=')
                    return false;

                ++pos;
                skipSpace();

                const auto quote = at (pos);

                if (quote != '"' && quote != '\'')
                    return false;

                for (++pos;;)
                {
                    const auto v = at (pos);

                    if (v == 0 || v == '<')
                        return false;

                    if (v == quote)
                    {
                        ++pos;
                        break;
                    }

                    if (v == '&')
                    {
                        if (! readReference())
                            return false;
                    }
                    else
                    {
                        ++pos;
                    }
                }
            }
        }

        // Reads character data, references, comments, CDATA sections and end tags, closing
        // elements as their end tags come, until the next start tag or until no element is open.
        bool readContentUpToNextStartTag (int& depth)
        {
            for (;;)
            {
                const auto c = at (pos);

                if (c == 0)
                    return false;

                if (c == '&')
                {
                    if (! readReference())
                        return false;

                    continue;
                }

                if (c != '<')
                {
                    ++pos;
                    continue;
                }

                if (at (pos + 1) == '/')
                {
                    // The parser takes everything up to the next '>' as the end tag.
                    if (! skipPast (">", pos + 2))
                        return false;

                    if (--depth == 0)
                        return true;

                    continue;
                }

                if (startsWith ("<!--"))
                {
                    if (! skipPast ("-->", pos + 4))
                        return false;

                    continue;
                }

                if (startsWith ("<![CDATA["))
                {
                    if (! skipPast ("]]>", pos + 9))
                        return false;

                    continue;
                }

                return isStartTag();
            }
        }
    };
}

bool XmlTextScreen::isValidUtf8 (const char* bytes, size_t numBytes)
{
    const auto* b = reinterpret_cast<const unsigned char*> (bytes);
    size_t i = 0;

    auto isContinuation = [&] (size_t index, unsigned char low = 0x80, unsigned char high = 0xbf)
    {
        return index < numBytes && b[index] >= low && b[index] <= high;
    };

    while (i < numBytes)
    {
        const auto lead = b[i];

        if (lead < 0x80)
        {
            ++i;
        }
        else if (lead >= 0xc2 && lead <= 0xdf)
        {
            if (! isContinuation (i + 1))
                return false;

            i += 2;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            const unsigned char low = lead == 0xe0 ? 0xa0 : 0x80;   // no overlong forms
            const unsigned char high = lead == 0xed ? 0x9f : 0xbf;  // no surrogates

            if (! isContinuation (i + 1, low, high) || ! isContinuation (i + 2))
                return false;

            i += 3;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            const unsigned char low = lead == 0xf0 ? 0x90 : 0x80;   // no overlong forms
            const unsigned char high = lead == 0xf4 ? 0x8f : 0xbf;  // nothing above U+10FFFF

            if (! isContinuation (i + 1, low, high) || ! isContinuation (i + 2) || ! isContinuation (i + 3))
                return false;

            i += 4;
        }
        else
        {
            return false;
        }
    }

    return true;
}

bool XmlTextScreen::isSafeToParse (const juce::String& text)
{
    std::u32string decoded;
    decoded.reserve ((size_t) text.length());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        decoded.push_back (static_cast<char32_t> (p.getAndAdvance()));

    return Scanner (std::move (decoded)).scanDocument();
}
