/*
 * Tests XmlTextScreen, the check that decides whether text may be handed to juce::parseXML. One
 * list of texts must pass the screen and also parse; another must be refused. Text that the
 * framework itself writes from a ValueTree must pass and parse back to an equivalent tree.
 * isValidUtf8 is then checked on its own against valid, overlong, surrogate, out-of-range and
 * truncated byte sequences. The screen helper reads a std::string's bytes as UTF-8 before
 * screening.
 */
#include "XmlTextScreen.h"

#include "TextSupport.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
    using text_support::repeat;

    // Builds a self-closing element with count distinct attributes: count 2 gives <a n0="0"
    // n1="1"/>. Used to sit exactly at maxAttributesPerElement and one past it.
    std::string tagWithAttributes (int count)
    {
        std::string tag = "<a";
        for (int i = 0; i < count; ++i)
            tag += " n" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
        return tag + "/>";
    }

    bool screen (const std::string& utf8)
    {
        // The explicit byte count makes the whole string be read, without stopping at a
        // terminator.
        return XmlTextScreen::isSafeToParse (juce::String::fromUTF8 (utf8.data(), (int) utf8.size()));
    }
}

TEST (XmlTextScreen, LetsThroughOrdinaryWellFormedXml)
{
    // Nesting is built from this limit, so the texts below sit exactly at the allowed depth.
    const int limit = XmlTextScreen::maxElementDepth;

    // limit opening tags, or limit - 1 plus a leaf, both reach the depth limit exactly; the same
    // shapes one deeper appear in the refused list.
    const std::string texts[] = {
        "<a/>",
        "  \r\n<a></a>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <a x=\"1\" y='2'/>",
        "<?xml version=\"1.0\"?>\n<!-- note --> <!-- another -->\n<a>\n  <b c=\"&amp;&lt;&gt;&quot;&apos;\"/>\n</a>",
        "<a>text &#65; &#x1F600; &#x10FFFF; &#000000000065; > ]]</a>",
        "<a><![CDATA[ <not> & a tag ]]><!-- <b> --></a>",
        "<a x='\"'>caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb8</a>",
        "<ns:a-b.c_1 d:e=\"\"/>",
        "<a></wrong-name>",                   // the parser does not compare end tags
        "<a/>trailing <? anything <!DOCTYPE", // nothing after the root element is read
        repeat ("<n>", limit) + repeat ("</n>", limit),
        repeat ("<n>", limit - 1) + "<leaf/>" + repeat ("</n>", limit - 1),
        tagWithAttributes (XmlTextScreen::maxAttributesPerElement),
    };

    for (const auto& text : texts)
    {
        EXPECT_TRUE (screen (text)) << text;
        // Each passed text must also really parse, so these cases show the screen letting through
        // only what parseXML accepts.
        EXPECT_NE (juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size())), nullptr) << text;
    }
}

TEST (XmlTextScreen, StopsWhatTheParserCannotTakeSafely)
{
    const int limit = XmlTextScreen::maxElementDepth;

    // Refused cases include truncated markup, unquoted or valueless attributes, processing
    // instructions other than a leading declaration, DOCTYPE, unknown, uppercase or unterminated
    // entities, character references that are zero, surrogate, above U+10FFFF, uppercase X or
    // padded more than the accepted ones, duplicate attributes, non-ASCII names and a leading byte
    // order mark.
    const std::string texts[] = {
        "",
        "plain text",
        "<a",
        "<a>",
        "<a x=\"1/>",
        "<a x=1/>",
        "<a x/>",
        "< a/>",
        "<a><b></a",
        "<a><!-- open</a>",
        "<a><![CDATA[ open</a>",
        "<a><?pi?>text</a>",
        "<?pi?><a/>",
        "<!-- c --><?xml version=\"1.0\"?><a/>",
        "<!DOCTYPE a [<!ENTITY e \"<b/>\">]><a>&e;</a>",
        "<a><!DOCTYPE a></a>",
        "<a>&unknown;</a>",
        "<a>&AMP;</a>",
        "<a>&amp</a>",
        "<a>&<b/>;</a>",
        "<a>&#;</a>",
        "<a>&#0;</a>",
        "<a>&#xD800;</a>",
        "<a>&#x110000;</a>",
        "<a>&#X41;</a>",
        "<a>&#x000000041;</a>",
        "<a>&#0000000000065;</a>",
        "<a x=\"<\"/>",
        "<a x=\"1\" y=\"2\" x=\"3\"/>",
        "<a><b id=\"mix\" value=\"1\" value=\"2\"/></a>",
        "<a x=\"&bad;\"/>",
        "<a <!-- c --> x=\"1\"/>",
        "<a>< b/></a>",
        "<a\xc3\xa9/>",
        "\xef\xbb\xbf<a/>",
        repeat ("<n>", limit + 1) + repeat ("</n>", limit + 1),
        repeat ("<n>", limit) + "<leaf/>" + repeat ("</n>", limit),
        tagWithAttributes (XmlTextScreen::maxAttributesPerElement + 1),
        "<a>" + tagWithAttributes (XmlTextScreen::maxAttributesPerElement + 1) + "</a>",
    };

    for (const auto& text : texts)
        EXPECT_FALSE (screen (text)) << text;
}

TEST (XmlTextScreen, LetsThroughWhatTheFrameworkWritesFromAnyTree)
{
    // Values with every kind of character that the writer escapes or passes through.
    juce::ValueTree tree ("TolvaneState");
    tree.setProperty ("quotes", "\"double\" 'single'", nullptr);
    tree.setProperty ("markup", "<b> & </b> ]]> <!-- -->", nullptr);
    tree.setProperty ("controls", juce::String ("tab\tline\nreturn\r") + juce::String::charToString (1), nullptr);
    tree.setProperty ("unicode", juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9 \xf0\x9f\x8e\xb8")), nullptr);
    // A MemoryBlock property makes the writer produce its text form for binary data as well.
    tree.setProperty ("binary", juce::var (juce::MemoryBlock ("\x00\x01\x02", 3)), nullptr);

    juce::ValueTree child ("PARAM");
    child.setProperty ("id", "mix", nullptr);
    child.setProperty ("value", 0.5, nullptr);
    tree.appendChild (child, nullptr);

    const auto xml = tree.createXml();

    // Both single-line and default multi-line output must pass, since the format changes the
    // whitespace between elements.
    for (const auto& format : { juce::XmlElement::TextFormat().singleLine(), juce::XmlElement::TextFormat() })
    {
        const auto text = xml->toString (format);
        EXPECT_TRUE (XmlTextScreen::isSafeToParse (text)) << text;

        const auto parsed = juce::parseXML (text);
        ASSERT_NE (parsed, nullptr);
        // Parsing the screened text must give back a tree equivalent to the one written.
        EXPECT_TRUE (juce::ValueTree::fromXml (*parsed).isEquivalentTo (juce::ValueTree::fromXml (*xml)));
    }
}

TEST (XmlTextScreen, ChecksUtf8)
{
    struct Case
    {
        const char* bytes;
        bool valid;
    };

    const Case cases[] = {
        { "plain ascii", true },
        { "\xc3\xa9", true },
        { "\xe2\x82\xac", true },
        { "\xf0\x9f\x8e\xb8", true },
        { "\xf4\x8f\xbf\xbf", true },         // U+10FFFF
        { "\xed\x9f\xbf", true },             // U+D7FF
        { "\xc0\xbc", false },                // overlong '<'
        { "\xc1\xbf", false },
        { "\xe0\x80\xbc", false },            // overlong, three bytes
        { "\xf0\x80\x80\xbc", false },        // overlong, four bytes
        { "\xed\xa0\x80", false },            // surrogate U+D800
        { "\xf4\x90\x80\x80", false },        // above U+10FFFF
        { "\xf5\x80\x80\x80", false },
        { "\xff", false },
        { "\x80", false },                    // continuation without a lead byte
        { "a\xe2\x82", false },               // cut at the end
        { "\xf0\x9f\x8e", false },
        { "\xe2\x28\xa1", false },            // lead byte followed by ASCII
    };

    // On failure the bytes are printed as hex, since invalid sequences do not print readably.
    for (const auto& c : cases)
        EXPECT_EQ (XmlTextScreen::isValidUtf8 (c.bytes, std::strlen (c.bytes)), c.valid) << juce::String::toHexString (c.bytes, (int) std::strlen (c.bytes));
}
