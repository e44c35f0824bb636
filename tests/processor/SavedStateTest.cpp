/*
 * Exercises the processor's saved-state format, in which getStateInformation writes a 4-byte magic
 * number, a 4-byte little-endian text length, one line of UTF-8 XML and a trailing 0 byte, and
 * setStateInformation reads such a block back. The helpers makeBlock, stateOf, restore and textOf
 * build, capture, feed and unwrap raw blocks so that each test can compare bytes directly. The
 * tests check the layout, round trips, host notification, undo history, preset-index parsing and
 * legal parameter values, and they check that malformed blocks leave the processor untouched. Each
 * test builds its own processors, so no state is shared between tests except the seed files in the
 * fuzz corpus directory.
 */
#include "StateBlock.h"
#include "TolvaneAudioProcessor.h"
#include "TolvaneAudioProcessorEditor.h"
#include "XmlTextScreen.h"

#include "ChainTestSupport.h"
#include "ParameterState.h"
#include "ScopedCommaLocale.h"
#include "StateRecallCases.h"
#include "TextSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using Bytes = std::vector<std::uint8_t>;
    using chaintest::plainValue;
    using parameter_state::illegalParameters;
    using parameter_state::snapshotOf;
    using text_support::repeat;

    // Writes the four bytes low byte first, so 0x21324356 goes out as 56 43 32 21, which is the
    // order the layout test reads back.
    void appendLittleEndian (Bytes& bytes, std::uint32_t value)
    {
        // Shifts of 0, 8, 16 and 24; the cast to uint8 keeps only the low 8 bits of each shifted
        // value.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back (static_cast<std::uint8_t> (value >> shift));
    }

    // A state block around raw text bytes: magic, length field (the text's size unless given),
    // the text and a 0 byte.
    Bytes makeBlock (const std::string& text, std::int64_t lengthField = -1, std::uint32_t magic = 0x21324356)
    {
        Bytes bytes;
        appendLittleEndian (bytes, magic);
        // A negative lengthField means the text's own size is used. Any value of 0 or more is
        // written as given after being cut to 32 bits, so the 0xffffffff and 0x80000010 cases
        // reach the processor exactly as those words.
        appendLittleEndian (bytes, static_cast<std::uint32_t> (lengthField >= 0 ? lengthField : (std::int64_t) text.size()));
        bytes.insert (bytes.end(), text.begin(), text.end());
        // The trailing 0 is not counted in the length field, matching the processor's own blocks,
        // whose length equals the block size minus 9.
        bytes.push_back (0);
        return bytes;
    }

    // Copies the block into a byte vector so that whole states can be compared with == and passed
    // to restore.
    Bytes stateOf (TolvaneAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        const auto* data = static_cast<const std::uint8_t*> (block.getData());
        return Bytes (data, data + block.getSize());
    }

    void restore (TolvaneAudioProcessor& processor, const Bytes& block)
    {
        // The size is narrowed to int because setStateInformation takes an int; the blocks in
        // these tests stay far below that range.
        processor.setStateInformation (block.data(), static_cast<int> (block.size()));
    }

    std::string textOf (const Bytes& block)
    {
        // Drops the 8 header bytes and the final 0. This assumes a block of at least 9 bytes,
        // which the layout test shows the processor always writes.
        return std::string (block.begin() + 8, block.end() - 1);
    }

    // Preset 4 applied, then an undoable edit of mix through the state tree.
    void giveDistinctState (TolvaneAudioProcessor& processor)
    {
        processor.setCurrentProgram (4);
        // The edit goes through the tree with the undo manager, so it lands in the undo history;
        // the tests that use this helper rely on canUndo being true beforehand.
        processor.valueTreeState.state.getChildWithProperty ("id", "mix")
            .setProperty ("value", 0.3f, processor.undoManager.get());

        // An ASSERT inside a void helper returns only from the helper, but a failure here still
        // marks the test as failed.
        ASSERT_FLOAT_EQ (processor.parameterValues[ParamPos::mix]->load(), 0.3f);
        ASSERT_TRUE (processor.undoManager->canUndo());
    }

    // What a host hears from the processor: the last value it was told for each parameter index.
    struct HostListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
        {
            // Later notifications for the same index overwrite earlier ones, so each entry holds
            // the last value the host was told.
            lastValues[index] = newValue;
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::map<int, float> lastValues;
    };

    // The root is left open so that tests can insert padding or nesting before minimalStateEnd;
    // used alone, it becomes the "XML cut short" case.
    const std::string minimalState = "<TolvaneState currentPresetIndex=\"1\"><PARAM id=\"mix\" value=\"0.9\"/>";
    const std::string minimalStateEnd = "</TolvaneState>";
}

TEST (SavedState, BlockHasTheEnvelopeLayoutAndOneLineOfXml)
{
    TolvaneAudioProcessor processor;

    // Whatever the destination held before is replaced.
    juce::MemoryBlock block (5000);
    // The destination is pre-filled with 5000 bytes of 0xab so that a size or byte left over from
    // its old content would show up in the checks below.
    block.fillWith (0xab);
    processor.getStateInformation (block);

    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    const auto size = block.getSize();
    // Nine bytes is the header plus the terminator, so this requires at least one byte of text.
    ASSERT_GT (size, 9u);

    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // Rebuilds the length from bytes 4 to 7, low byte first.
    const auto length = static_cast<std::uint32_t> (bytes[4]) | static_cast<std::uint32_t> (bytes[5]) << 8
                        | static_cast<std::uint32_t> (bytes[6]) << 16 | static_cast<std::uint32_t> (bytes[7]) << 24;
    EXPECT_EQ (length, size - 9);
    EXPECT_EQ (bytes[size - 1], 0);

    const std::string text (reinterpret_cast<const char*> (bytes) + 8, length);
    // The three-byte std::string constructor is needed because a literal containing \0 would
    // otherwise end at that byte and the search would never look for NUL.
    EXPECT_EQ (text.find_first_of (std::string ("\r\n\0", 3)), std::string::npos);
    // rfind with position 0 tests for a prefix; a fresh processor has chosen no preset and so
    // writes an index of -1.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <TolvaneState currentPresetIndex=\"-1\">", 0), 0u)
        << text.substr (0, 100);

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 1);
    // One child is expected for each parameter, and the root carries only the preset index.
    ASSERT_EQ (xml->getNumChildElements(), numParameters);

    juce::StringArray ids;
    for (const auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), juce::String ("PARAM"));
        EXPECT_EQ (child->getNumAttributes(), 2);
        EXPECT_TRUE (child->hasAttribute ("value"));
        ids.add (child->getStringAttribute ("id"));
    }

    for (const auto* id : parameterIdsByPosition)
        EXPECT_TRUE (ids.contains (id)) << id;

    // Values are written as the value tree writes numbers.
    EXPECT_NE (text.find ("<PARAM id=\"preEqHighShelfFreq\" value=\"8000.0\"/>"), std::string::npos);
    EXPECT_NE (text.find ("<PARAM id=\"lift\" value=\"0.5\"/>"), std::string::npos);
}

TEST (SavedState, RoundTripIntoAFreshProcessorRestoresEveryValueAndThePresetIndex)
{
    TolvaneAudioProcessor source;
    // The index is set before the parameter moves to show that moving parameters does not reset
    // it, as the find on the saved text checks.
    source.setCurrentProgram (3);

    // Move every parameter to its own place on its range.
    for (int i = 0; i < source.getParameters().size(); ++i)
        source.getParameters()[i]->setValueNotifyingHost (0.05f + 0.023f * (float) i);

    const auto block = stateOf (source);
    EXPECT_NE (textOf (block).find ("currentPresetIndex=\"3\""), std::string::npos);

    TolvaneAudioProcessor restored;
    restore (restored, block);

    EXPECT_EQ (restored.getCurrentProgram(), 3);

    // The raw atomics are compared exactly, not within a tolerance.
    for (size_t position = 0; position < parameterIdsByPosition.size(); ++position)
        EXPECT_EQ (restored.parameterValues[position]->load(), source.parameterValues[position]->load())
            << parameterIdsByPosition[position];

    // And the restored processor writes the same block again.
    EXPECT_EQ (stateOf (restored), block);
}

TEST (SavedState, ARestoreBringsBackTheValueTheHostReadsAndTellsTheHost)
{
    for (const auto& c : state_recall::cases)
    {
        const auto index = state_recall::indexOf (c.id);
        ASSERT_GE (index, 0) << c.what;
        const auto& expected = expected_parameters::parameters[index];
        // normalisedOf converts the case's plain value into the 0..1 value on that parameter's
        // range.
        const auto savedNormalised = state_recall::normalisedOf (expected, c.savedPlain);

        TolvaneAudioProcessor processor;
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        ASSERT_NE (parameter, nullptr) << c.what;
        ASSERT_EQ (parameter->paramID, juce::String (c.id)) << c.what;

        parameter->setValueNotifyingHost (savedNormalised);
        const auto block = stateOf (processor);

        // The host-visible value is moved away after saving, so the restore has to bring it back.
        parameter->setValueNotifyingHost (c.hostNormalised);
        const auto readBeforeRestore = parameter->getValue();

        HostListener host;
        // The listener is attached only around the restore, so lastValues records only
        // notifications caused by the restore itself.
        processor.addListener (&host);
        restore (processor, block);
        processor.removeListener (&host);

        // The host reads the saved value again, and the chain runs on it.
        EXPECT_NEAR (parameter->getValue(), savedNormalised, 1.0e-6f) << c.what;
        // The tolerance scales with the range width; a range of 200..8000, for example, allows
        // 0.78.
        EXPECT_NEAR (plainValue (processor, c.id), c.savedPlain, 1.0e-4f * (expected.end - expected.start)) << c.what;

        // A host that read another value was told of the change.
        if (std::abs (readBeforeRestore - savedNormalised) > 1.0e-6f)
        {
            const auto told = host.lastValues.find (index);

            if (told == host.lastValues.end())
                ADD_FAILURE() << c.what << ": the host was not told";
            else
                EXPECT_NEAR (told->second, savedNormalised, 1.0e-6f) << c.what;
        }

        // The restored processor writes the saved block again, and the settling left nothing to
        // undo once the parameter values reached the tree.
        EXPECT_EQ (stateOf (processor), block) << c.what;
        EXPECT_FALSE (processor.undoManager->canUndo()) << c.what;
    }
}

TEST (SavedState, AnAcceptedBlockClearsTheUndoHistory)
{
    TolvaneAudioProcessor processor;
    giveDistinctState (processor);

    // This block names only mix and index 1, so the expectations below show it was taken.
    restore (processor, makeBlock (minimalState + minimalStateEnd));

    EXPECT_FALSE (processor.undoManager->canUndo());
    EXPECT_FLOAT_EQ (plainValue (processor, "mix"), 0.9f);
    EXPECT_EQ (processor.getCurrentProgram(), 1);
}

TEST (SavedState, MalformedOrUnsafeBlocksChangeNothing)
{
    // valid is the source of the truncated cases and is also restored at the end to show the
    // processor still takes a good block.
    const auto valid = makeBlock (minimalState + minimalStateEnd);

    struct Case
    {
        const char* what;
        Bytes block;
    };

    // The same processor takes every case in turn, so a case that changed anything would also
    // change the baseline seen by the cases after it.
    const std::vector<Case> cases {
        { "empty", {} },
        { "magic only", Bytes (valid.begin(), valid.begin() + 4) },
        { "8 bytes", Bytes (valid.begin(), valid.begin() + 8) },
        { "other magic number", makeBlock (minimalState + minimalStateEnd, -1, 0x21324357) },
        { "magic number big-endian", makeBlock (minimalState + minimalStateEnd, -1, 0x56433221) },
        { "length 0", makeBlock (minimalState + minimalStateEnd, 0) },
        { "length -1", makeBlock (minimalState + minimalStateEnd, 0xffffffff) },
        { "length with top bit set", makeBlock (minimalState + minimalStateEnd, 0x80000010) },
        { "text that is not XML", makeBlock ("hello, world") },
        { "XML cut short", makeBlock (minimalState) },
        { "0 byte before the text", makeBlock (std::string ("\0", 1) + minimalState + minimalStateEnd) },
        { "length cuts the element", makeBlock (minimalState + minimalStateEnd, 20) },
        // Texts the XML parser of the framework must not see.
        { "processing instruction before text", makeBlock (minimalState + "<?x?>y" + minimalStateEnd) },
        { "DOCTYPE with entities",
          makeBlock ("<!DOCTYPE TolvaneState [<!ENTITY a \"<PARAM id='mix' value='0.9'/>&a;\">]>"
                     + minimalState + "&a;" + minimalStateEnd) },
        { "deeper than the nesting limit",
          makeBlock (minimalState + repeat ("<n>", XmlTextScreen::maxElementDepth) + repeat ("</n>", XmlTextScreen::maxElementDepth)
                     + minimalStateEnd) },
        { "text longer than the limit",
          makeBlock (minimalState + std::string (StateBlock::maxTextBytes, ' ') + minimalStateEnd) },
        { "UTF-8 sequence cut at the end", makeBlock (minimalState + "<a b=\"\xf0\x9f\x8e") },
        { "overlong UTF-8", makeBlock (minimalState + "\xc0\xbc" + minimalStateEnd) },
        { "entity naming an element", makeBlock (minimalState + "&<PARAM id='lift' value='0'/>;" + minimalStateEnd) },
        { "an attribute twice in one tag",
          makeBlock (R"(<TolvaneState currentPresetIndex="1"><PARAM id="mix" value="0.9" value="0.1"/></TolvaneState>)") },
        { "'<' inside an attribute value", makeBlock ("<TolvaneState x=\"<\"><PARAM id=\"mix\" value=\"0.9\"/>" + minimalStateEnd) },
    };

    TolvaneAudioProcessor processor;
    giveDistinctState (processor);
    const auto before = snapshotOf (processor);

    // Nothing changes: neither the values nor the preset index, and the undo history is kept.
    for (const auto& c : cases)
    {
        // An empty block is passed as a null pointer with size 0, not as whatever data() returns
        // for an empty vector.
        processor.setStateInformation (c.block.empty() ? nullptr : c.block.data(), static_cast<int> (c.block.size()));
        EXPECT_TRUE (snapshotOf (processor) == before) << c.what;
        EXPECT_TRUE (processor.undoManager->canUndo()) << c.what;
    }

    // A zero or negative size is rejected even when the pointer addresses a valid block.
    processor.setStateInformation (valid.data(), 0);
    processor.setStateInformation (valid.data(), -5);
    EXPECT_TRUE (snapshotOf (processor) == before);
    EXPECT_TRUE (processor.undoManager->canUndo());

    // The processor still takes a good block afterwards.
    restore (processor, valid);
    EXPECT_FLOAT_EQ (plainValue (processor, "mix"), 0.9f);
}

TEST (SavedState, ALengthBeyondTheBlockIsCutToTheBytesPresent)
{
    TolvaneAudioProcessor processor;
    // The length field claims 1000000 bytes although far fewer follow, and the restore still takes
    // the text that is present.
    auto block = makeBlock (minimalState + minimalStateEnd, 1000000);

    restore (processor, block);

    EXPECT_FLOAT_EQ (plainValue (processor, "mix"), 0.9f);
    EXPECT_EQ (processor.getCurrentProgram(), 1);
}

TEST (SavedState, TextsUpToTheLimitsAreTaken)
{
    // The padding makes the whole text exactly maxTextBytes long.
    const auto padding = StateBlock::maxTextBytes - minimalState.size() - minimalStateEnd.size();
    // The root plus depth nested elements reaches exactly maxElementDepth levels.
    const auto depth = XmlTextScreen::maxElementDepth - 1; // below the root

    const std::string texts[] = {
        minimalState + std::string (padding, ' ') + minimalStateEnd,
        minimalState + repeat ("<n>", depth) + repeat ("</n>", depth) + minimalStateEnd,
        minimalState + repeat ("<n>", depth - 1) + "<leaf/>" + repeat ("</n>", depth - 1) + minimalStateEnd,
    };

    for (const auto& text : texts)
    {
        TolvaneAudioProcessor processor;
        restore (processor, makeBlock (text));
        EXPECT_FLOAT_EQ (plainValue (processor, "mix"), 0.9f) << text.size();
        EXPECT_EQ (processor.getCurrentProgram(), 1);
    }
}

TEST (SavedState, AnyRootTagIsTakenAndTheIndexComesFromItsAttribute)
{
    // The index is read as a decimal integer; one that names no factory preset counts as none
    // chosen, also for a window that is open while the state arrives or opened afterwards, which
    // then shows an empty preset box.
    struct Case
    {
        const char* root;
        int expectedIndex;
    };

    // Cases show the parsing rules. An absent attribute gives -1 while an empty or non-numeric one
    // reads as 0. Leading spaces and a sign are taken and trailing text is ignored. Index 6 is
    // kept while 7, 12 and negative values give -1.
    const Case cases[] = {
        { "<TolvaneState>", -1 },
        { "<SomethingElse>", -1 },
        { "<SomethingElse currentPresetIndex=\"6\">", 6 },
        { "<TolvaneState currentPresetIndex=\"  3abc\">", 3 },
        { "<TolvaneState currentPresetIndex=\"+5\">", 5 },
        { "<TolvaneState currentPresetIndex=\"abc\">", 0 },
        { "<TolvaneState currentPresetIndex=\"\">", 0 },
        { "<TolvaneState currentPresetIndex=\"-1\">", -1 },
        { "<TolvaneState currentPresetIndex=\"4294967297\">", 1 },   // wraps modulo 2^32
        { "<SomethingElse currentPresetIndex=\"7\">", -1 },
        { "<SomethingElse currentPresetIndex=\"12\">", -1 },
        { "<TolvaneState currentPresetIndex=\"  7abc\">", -1 },
        { "<TolvaneState currentPresetIndex=\"-3\">", -1 },
        { "<TolvaneState currentPresetIndex=\"-2147483648\">", -1 },
        { "<TolvaneState currentPresetIndex=\"2147483647\">", -1 },
        { "<TolvaneState currentPresetIndex=\"4294967295\">", -1 },  // -1 modulo 2^32
    };

    for (const auto& c : cases)
    {
        TolvaneAudioProcessor processor;
        processor.setCurrentProgram (2);

        auto openEditor = std::make_unique<TolvaneAudioProcessorEditor> (processor);
        // The box uses the index plus 1 as its item id, so preset 2 is id 3 and an index of -1
        // gives id 0, which is an empty selection.
        ASSERT_EQ (openEditor->presetBox.getSelectedId(), 3) << c.root;

        const std::string root (c.root);
        // Builds the closing tag from the root's name; for "<SomethingElse
        // currentPresetIndex=...>" the first space is at position 14, giving "</SomethingElse>".
        const auto end = "</" + root.substr (1, root.find_first_of (" >") - 1) + ">";
        restore (processor, makeBlock (root + "<PARAM id=\"lift\" value=\"0.25\"/>" + end));
        // The timer callback is called directly so that the open editor picks up the restored
        // index without waiting for a timer tick.
        openEditor->timerCallback();

        EXPECT_EQ (processor.getCurrentProgram(), c.expectedIndex) << c.root;
        EXPECT_EQ (processor.currentPresetIndex.load(), c.expectedIndex) << c.root;
        EXPECT_FLOAT_EQ (plainValue (processor, "lift"), 0.25f) << c.root;

        // Parameters the state does not name return to their defaults (preset 2 had 0.7).
        EXPECT_FLOAT_EQ (plainValue (processor, "satDriveLow"), 0.5f) << c.root;

        // The saved state carries the index as it was taken.
        EXPECT_NE (textOf (stateOf (processor)).find ("currentPresetIndex=\"" + std::to_string (c.expectedIndex) + "\""),
                   std::string::npos) << c.root;

        // The box shows the preset's name, or nothing. A window opened afterwards shows the same.
        const auto expectedText = processor.getProgramName (c.expectedIndex);
        EXPECT_EQ (openEditor->presetBox.getSelectedId(), c.expectedIndex + 1) << c.root;
        EXPECT_EQ (openEditor->presetBox.getText(), expectedText) << c.root;

        openEditor->timerCallback();
        EXPECT_EQ (openEditor->presetBox.getSelectedId(), c.expectedIndex + 1) << c.root;
        openEditor.reset();

        // A fresh editor reads the index from the processor, so it must show the same selection as
        // the editor that was open during the restore.
        TolvaneAudioProcessorEditor laterEditor (processor);
        laterEditor.timerCallback();
        EXPECT_EQ (laterEditor.presetBox.getSelectedId(), c.expectedIndex + 1) << c.root;
        EXPECT_EQ (laterEditor.presetBox.getText(), expectedText) << c.root;
        EXPECT_EQ (processor.getCurrentProgram(), c.expectedIndex) << c.root;
    }

    TolvaneAudioProcessor processor;
    // A self-closing root with no children is still accepted, and an index of 12 names no preset,
    // so it gives -1 and an empty name.
    restore (processor, makeBlock ("<TolvaneState currentPresetIndex=\"12\"/>"));
    EXPECT_EQ (processor.getCurrentProgram(), -1);
    EXPECT_EQ (processor.getProgramName (12), juce::String());
}

TEST (SavedState, ParameterValuesAlwaysEndUpLegal)
{
    struct Case
    {
        const char* what;
        std::string children;
        float mix;       // range 0..1, default 1, current 0.3 before the restore
        float bellFreq;  // range 200..8000, default 1000, current 7000 before the restore
    };

    // "abc" reads as 0, which mix keeps and the bell frequency raises to 200; a value beyond float
    // range, such as -1e39, goes to the nearest range end; an exponent beyond int range leaves the
    // default in place.
    const std::vector<Case> cases {
        { "NaN counts as no value", R"(<PARAM id="mix" value="nan"/><PARAM id="preEqBellFreq" value="-NaN"/>)", 1.0f, 1000.0f },
        { "infinities go to the range ends", R"(<PARAM id="mix" value="-inf"/><PARAM id="preEqBellFreq" value="Infinity"/>)", 0.0f, 8000.0f },
        { "out of range values are limited", R"(<PARAM id="mix" value="1e300"/><PARAM id="preEqBellFreq" value="-1e39"/>)", 1.0f, 200.0f },
        { "an exponent beyond an int counts as no value",
          R"(<PARAM id="mix" value="-1e9999999999"/><PARAM id="preEqBellFreq" value="5E-000099999999999"/>)", 1.0f, 1000.0f },
        { "exponents within an int go to the range ends",
          R"(<PARAM id="mix" value="-1e2147483647"/><PARAM id="preEqBellFreq" value="1e+2147483647"/>)", 0.0f, 8000.0f },
        { "text that is not a number reads as 0", R"(<PARAM id="mix" value="abc"/><PARAM id="preEqBellFreq" value=""/>)", 0.0f, 200.0f },
        { "a number followed by text", R"(<PARAM id="mix" value="0.25dB"/><PARAM id="preEqBellFreq" value=" 450 Hz"/>)", 0.25f, 450.0f },
        { "no value attribute gives the default", R"(<PARAM id="mix"/><PARAM id="preEqBellFreq"/>)", 1.0f, 1000.0f },
        { "missing children give the default", R"(<PARAM id="lift" value="0.1"/>)", 1.0f, 1000.0f },
        { "of duplicated children the last one counts",
          R"(<PARAM id="mix" value="0.2"/><PARAM id="mix" value="0.6"/><PARAM id="preEqBellFreq" value="nan"/><PARAM id="preEqBellFreq" value="300"/>)",
          0.6f, 300.0f },
        { "children of any tag carry parameter values", R"(<other id="mix" value="0.4"/>)", 0.4f, 1000.0f },
        { "unknown ids and nested elements are ignored",
          R"(<PARAM id="nothing" value="nan"/><PARAM id="lift"><PARAM id="mix" value="0.7"/></PARAM>)", 1.0f, 1000.0f },
    };

    for (const auto& c : cases)
    {
        TolvaneAudioProcessor processor;
        processor.valueTreeState.getParameter ("mix")->setValueNotifyingHost (0.3f);
        // On the 200..8000 range, 7000 lies at (7000-200)/7800, about 0.872 normalised.
        processor.valueTreeState.getParameter ("preEqBellFreq")->setValueNotifyingHost ((7000.0f - 200.0f) / 7800.0f);

        // The root carries unrelated attributes and no preset index, and only the children vary
        // between cases.
        restore (processor, makeBlock ("<TolvaneState attribute=\"1\" other=\"2\">" + c.children + "</TolvaneState>"));

        EXPECT_NEAR (plainValue (processor, "mix"), c.mix, 1.0e-6f) << c.what;
        EXPECT_NEAR (plainValue (processor, "preEqBellFreq"), c.bellFreq, 1.0e-3f) << c.what;
        // illegalParameters returns an empty string when every value is finite and inside its
        // range.
        EXPECT_EQ (illegalParameters (processor), "") << c.what;

        // What was taken is written back as a state that restores to the same values.
        TolvaneAudioProcessor copy;
        // Saving and restoring what was taken must give the same atomics, so odd input never
        // produces a state that drifts on a second load.
        restore (copy, stateOf (processor));
        for (size_t position = 0; position < parameterIdsByPosition.size(); ++position)
            EXPECT_EQ (copy.parameterValues[position]->load(), processor.parameterValues[position]->load()) << c.what;
    }
}

TEST (SavedState, StateTextIsTheSameUnderACommaLocale)
{
    TolvaneAudioProcessor processor;
    // Preset 6 together with these edits gives a negative decimal and a round frequency in the
    // text, both of which would show a locale's decimal separator.
    processor.setCurrentProgram (6);
    processor.valueTreeState.getParameter ("preEqBellQ")->setValueNotifyingHost (0.5f);
    processor.valueTreeState.getParameter ("postEqBellFreq")->setValueNotifyingHost (1.0f);

    const auto classicBlock = stateOf (processor);
    // Under the default locale the decimal separator is a dot.
    EXPECT_NE (textOf (classicBlock).find ("<PARAM id=\"outputCeiling\" value=\"-1.5\"/>"), std::string::npos);
    EXPECT_NE (textOf (classicBlock).find ("<PARAM id=\"postEqBellFreq\" value=\"8000.0\"/>"), std::string::npos);

    Bytes commaBlock;
    {
        // The comma locale lasts for this scope, so both the save and the restore inside it run
        // under that locale.
        ScopedCommaLocale commaLocale;
        commaBlock = stateOf (processor);

        TolvaneAudioProcessor restored;
        restore (restored, commaBlock);
        for (size_t position = 0; position < parameterIdsByPosition.size(); ++position)
            EXPECT_EQ (restored.parameterValues[position]->load(), processor.parameterValues[position]->load())
                << parameterIdsByPosition[position];
    }

    // The text must match byte for byte, so neither writing nor reading depends on the C locale.
    EXPECT_EQ (textOf (commaBlock), textOf (classicBlock));
}

//==================================================================================================
// The fuzz target's seed corpus (tests/fuzz/corpus) is written by this table. Run the suite with
// TOLVANE_WRITE_FUZZ_CORPUS=1 to rewrite the files; otherwise the test checks that they still
// hold what the processor and this table make.
namespace
{
    struct Seed
    {
        const char* fileName;
        Bytes block;
    };

    // The processors are built on each call, so the processor-written seeds follow the current
    // defaults and presets. The hand-made seeds add comments, CDATA, character references, an
    // overlong length, nesting, a processing instruction and a huge exponent.
    std::vector<Seed> corpusSeeds()
    {
        TolvaneAudioProcessor fresh;

        TolvaneAudioProcessor edited;
        edited.setCurrentProgram (4);
        edited.valueTreeState.getParameter ("preEqBellGain")->setValueNotifyingHost (0.75f);

        return {
            { "fresh.state", stateOf (fresh) },
            { "preset-4-edited.state", stateOf (edited) },
            { "other-root.state",
              makeBlock (R"(<Other><param id="mix" value="0.25"/><!-- c --><PARAM id="lift" value="&#x31;"><![CDATA[x]]></PARAM></Other>)") },
            { "odd-values.state",
              makeBlock (R"(<TolvaneState currentPresetIndex=" +12x"><PARAM id="mix" value="nan"/><PARAM id="mix" value="inf"/>)"
                         R"(<PARAM id="bandCount" value="-1e39"/><PARAM id="lift" value="abc"/></TolvaneState>)") },
            { "long-length.state", makeBlock (minimalState + minimalStateEnd, 100000) },
            { "nested.state",
              makeBlock (minimalState + repeat ("<n a='&amp;'>", 8) + "t&lt;&#60;" + repeat ("</n>", 8) + minimalStateEnd) },
            { "processing-instruction.state", makeBlock (minimalState + "<?x?>y" + minimalStateEnd) },
            { "huge-exponent.state", makeBlock (R"(<TolvaneState><PARAM id="mix" value="1e9999999999"/></TolvaneState>)") },
        };
    }

    juce::File corpusDirectory()
    {
        // TOLVANE_FUZZ_CORPUS_DIR is a macro that must be defined when this file is built.
        return juce::File (TOLVANE_FUZZ_CORPUS_DIR);
    }
}

TEST (SavedState, FuzzCorpusHoldsTheSeedBlocks)
{
    const auto directory = corpusDirectory();
    // Any non-empty value turns on writing, including "0".
    const bool write = juce::SystemStats::getEnvironmentVariable ("TOLVANE_WRITE_FUZZ_CORPUS", {}).isNotEmpty();

    for (const auto& seed : corpusSeeds())
    {
        const auto file = directory.getChildFile (seed.fileName);

        // In write mode each file is written and then read back in the same pass, so a failed
        // write shows up immediately.
        if (write)
        {
            ASSERT_TRUE (directory.createDirectory());
            ASSERT_TRUE (file.replaceWithData (seed.block.data(), seed.block.size()));
        }

        juce::MemoryBlock content;
        // In check mode a missing file stops the test at the first seed whose file cannot be
        // loaded.
        ASSERT_TRUE (file.loadFileAsData (content)) << file.getFullPathName();
        EXPECT_TRUE (content == juce::MemoryBlock (seed.block.data(), seed.block.size())) << seed.fileName;
    }
}
