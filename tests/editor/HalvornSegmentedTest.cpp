/*
 * Tests the segmented selector: how its segments share the width with four-pixel gaps, their
 * set-up as radio text buttons, and the order of onChange reports on clicks and Return. It also
 * covers selection by position without callbacks, clearing and rebuilding, deletion order against
 * the look-and-feel, and the drawn tints. The Selector helper builds a sized selector, logs every
 * onChange argument, and clicks by triggering a segment and then draining the message queue.
 * Rendering tests read single pixels from ControlRendering::render and compare them with palette
 * colours blended by over.
 */
#include "ControlRendering.h"
#include "DesktopSupport.h"
#include "HalvornSegmented.h"
#include "Palette.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using ControlRendering::backdrop;
using ControlRendering::over;
using ControlRendering::pixelIs;

namespace
{
    // A selector with segments reporting the given indices, e.g. 1 to 4 like a band-count
    // selector, and a log of every onChange call.
    struct Selector
    {
        // Labels are "S" plus the reported index, so a test can tell text and index from position.
        // setSize follows the segments so the layout places them. The onChange lambda captures
        // this, so a copy of a Selector would still log into the original.
        explicit Selector (std::initializer_list<int> indices, int width = 300, int height = 28)
        {
            for (auto index : indices)
                selector.addSegment ("S" + juce::String (index), index);

            selector.setSize (width, height);
            selector.onChange = [this] (int index) { calls.push_back (index); };
        }

        // Reads the toggle state of each segment in position order, so a single vector comparison
        // checks that exactly the expected segment is lit.
        std::vector<bool> litStates() const
        {
            std::vector<bool> lit;

            for (int p = 0; p < selector.getNumSegments(); ++p)
                lit.push_back (selector.getSegment (p)->getToggleState());

            return lit;
        }

        // A click as JUCE delivers it: posted, then handled from the message queue.
        void click (int position)
        {
            selector.getSegment (position)->triggerClick();
            DesktopSupport::dispatchPendingMessages();
        }

        HalvornSegmented selector;
        std::vector<int> calls;
    };
}

TEST (HalvornSegmented, SegmentsShareTheWidthWithFourPixelGaps)
{
    // Expected layout: width w = (width - 4 × (count - 1)) / count in truncating integer division,
    // and x = p × (w + 4). For example, 912 and 4 give (912 - 12) / 4 = 225 with steps of 229. In
    // the last case w = -1 still sets the step (-1 + 4 = 3), while the width reads as 0.
    const struct { int width, count, segmentWidth; std::vector<int> xs; } cases[] {
        { 912, 4, 225, { 0, 229, 458, 687 } },
        { 912, 3, 301, { 0, 305, 610 } },        // 1 pixel left empty at the right
        { 912, 1, 912, { 0 } },
        {   6, 3,   0, { 0, 4, 8 } },            // (6 - 12 + 4) / 3 truncates to 0
        {  10, 4,   0, { 0, 4, 8, 12 } },        // -2 / 4 truncates to 0
        {   4, 3,   0, { 0, 3, 6 } },            // -4 / 3 gives -1: no width
    };

    for (const auto& c : cases)
    {
        // Labels each failure with the case's count and width.
        SCOPED_TRACE (juce::String (c.count) + " in " + juce::String (c.width));

        HalvornSegmented selector;

        for (int i = 0; i < c.count; ++i)
            selector.addSegment (juce::String (i), i);

        // Segments added before the first layout have no size yet.
        EXPECT_EQ (selector.getSegment (c.count - 1)->getWidth(), 0);

        // Resizing is what lays the segments out here; no resized() call is needed.
        selector.setSize (c.width, 28);

        for (int p = 0; p < c.count; ++p)
        {
            EXPECT_EQ (selector.getSegment (p)->getBounds(), juce::Rectangle<int> (c.xs[(size_t) p], 0, c.segmentWidth, 28)) << p;
            EXPECT_TRUE (selector.getSegment (p)->isVisible());
            EXPECT_EQ (selector.getSegment (p)->getParentComponent(), &selector);
        }
    }
}

TEST (HalvornSegmented, SegmentsAreRadioTextButtonsAndTheFirstIsLit)
{
    Selector s ({ 1, 2, 3, 4 });

    ASSERT_EQ (s.selector.getNumSegments(), 4);
    // The first segment starts lit without any click, and no onChange is reported for it (checked
    // below).
    EXPECT_EQ (s.litStates(), (std::vector<bool> { true, false, false, false }));

    for (int p = 0; p < 4; ++p)
    {
        auto* segment = s.selector.getSegment (p);
        EXPECT_EQ (segment->getButtonText(), "S" + juce::String (p + 1));
        EXPECT_EQ (segment->getName(), "S" + juce::String (p + 1));
        // All segments share radio group 1, so lighting one turns the others off.
        EXPECT_EQ (segment->getRadioGroupId(), 1);
        EXPECT_TRUE (segment->getClickingTogglesState());
        EXPECT_TRUE (segment->getWantsKeyboardFocus());
        EXPECT_NE (dynamic_cast<HalvornSegmentedLookAndFeel*> (&segment->getLookAndFeel()), nullptr);
        // Both button colours are fully transparent, so these colours are not what the rendering
        // tests see as tints.
        EXPECT_EQ (segment->findColour (juce::TextButton::buttonColourId).getARGB(), 0u);
        EXPECT_EQ (segment->findColour (juce::TextButton::buttonOnColourId).getARGB(), 0u);
        EXPECT_EQ (segment->findColour (juce::TextButton::textColourOffId), paletteTextDim);
        EXPECT_EQ (segment->findColour (juce::TextButton::textColourOnId), paletteAccent);
    }

    EXPECT_TRUE (s.calls.empty());
}

TEST (HalvornSegmented, ClickOnAnUnlitSegmentReportsTheOldSegmentFirstThenTheClickedOne)
{
    Selector s ({ 1, 2, 3, 4 });

    // Reports carry indices, not positions: 1 for the segment that goes dark, then 3 for the one
    // clicked at position 2.
    s.click (2);
    EXPECT_EQ (s.calls, (std::vector<int> { 1, 3 }));
    EXPECT_EQ (s.litStates(), (std::vector<bool> { false, false, true, false }));

    s.calls.clear();
    s.click (3);
    EXPECT_EQ (s.calls, (std::vector<int> { 3, 4 }));
    EXPECT_EQ (s.litStates(), (std::vector<bool> { false, false, false, true }));
}

TEST (HalvornSegmented, ClickOnTheLitSegmentKeepsItLitAndReportsItAgain)
{
    Selector s ({ 0, 1, 2 });

    // Only one report, because no other segment goes dark; the radio group keeps the clicked
    // segment on.
    s.click (0);
    EXPECT_EQ (s.calls, (std::vector<int> { 0 }));
    EXPECT_EQ (s.litStates(), (std::vector<bool> { true, false, false }));
}

TEST (HalvornSegmented, ReturnKeyOnAFocusedSegmentActsLikeAClick)
{
    Selector s ({ 0, 1, 2 });

    juce::Component& segment = *s.selector.getSegment (1);
    // True means the segment consumed Return; the click it starts is posted like a mouse click,
    // hence the dispatch.
    EXPECT_TRUE (segment.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    DesktopSupport::dispatchPendingMessages();

    EXPECT_EQ (s.calls, (std::vector<int> { 0, 1 }));
    EXPECT_EQ (s.litStates(), (std::vector<bool> { false, true, false }));
}

TEST (HalvornSegmented, WithoutOnChangeClicksOnlyMoveTheLight)
{
    Selector s ({ 0, 1, 2 });
    // With the logging lambda gone, calls stays empty while the radio group still moves the light.
    s.selector.onChange = nullptr;

    s.click (1);
    EXPECT_EQ (s.litStates(), (std::vector<bool> { false, true, false }));
    EXPECT_TRUE (s.calls.empty());
}

TEST (HalvornSegmented, SetSelectedIndexLightsByPositionAndNeverCallsBack)
{
    // Positions outside 0 to 2, here -1 and 3, turn every segment off rather than being clamped or
    // ignored.
    const struct { int position; std::vector<bool> lit; } cases[] {
        {  2, { false, false, true } },
        {  0, { true, false, false } },
        { -1, { false, false, false } },
        {  3, { false, false, false } },
    };

    Selector s ({ 1, 2, 3 });

    for (const auto& c : cases)
    {
        s.selector.setSelectedIndex (c.position);
        // Draining the queue shows that no callback is posted for later either.
        DesktopSupport::dispatchPendingMessages();
        EXPECT_EQ (s.litStates(), c.lit) << c.position;
    }

    EXPECT_TRUE (s.calls.empty());

    // After an empty selection a click lights the clicked segment only.
    s.click (1);
    // Only index 2 is reported, because no segment was lit that could go dark first.
    EXPECT_EQ (s.calls, (std::vector<int> { 2 }));
}

TEST (HalvornSegmented, ClearAndRebuildLightsTheFirstNewSegment)
{
    Selector s ({ 0, 1, 2, 3 });
    s.selector.setSelectedIndex (3);

    // The SafePointer becomes null once its component is deleted, which shows that clearSegments
    // deletes the segments rather than only detaching them.
    juce::Component::SafePointer<juce::Component> old (s.selector.getSegment (0));
    s.selector.clearSegments();

    EXPECT_EQ (s.selector.getNumSegments(), 0);
    EXPECT_EQ (s.selector.getNumChildComponents(), 0);
    EXPECT_EQ (old.getComponent(), nullptr);

    s.selector.addSegment ("LOW", 0);
    s.selector.addSegment ("LO-MID", 1);
    s.selector.setSelectedIndex (1);
    // The selector already has its size, so the layout is asked for directly.
    s.selector.resized();

    EXPECT_EQ (s.litStates(), (std::vector<bool> { false, true }));
    // Two segments in 300: (300 - 4) / 2 = 148 each, the second at 148 + 4 = 152.
    EXPECT_EQ (s.selector.getSegment (1)->getBounds(), juce::Rectangle<int> (152, 0, 148, 28));
    EXPECT_TRUE (s.calls.empty());
}

namespace
{
    // Notes whether a segment's look-and-feel was still alive when the segment was deleted: a
    // component refers to its look-and-feel weakly, so once that is gone it gives another one.
    // (Holding a weak reference here instead would outlive the look-and-feel, which JUCE's
    // look-and-feel asserts against when it is deleted.)
    struct DeletionWatcher : juce::ComponentListener
    {
        void componentBeingDeleted (juce::Component& segment) override
        {
            ++deleted;
            // The && keeps the flag false once any segment has seen a different look-and-feel.
            lookAndFeelAlive = lookAndFeelAlive && &segment.getLookAndFeel() == lookAndFeel;
        }

        // Compared by address only; it is never dereferenced.
        const juce::LookAndFeel* lookAndFeel = nullptr;
        int deleted = 0;
        bool lookAndFeelAlive = true;
    };
}

TEST (HalvornSegmented, SegmentsAreDeletedWhileTheirLookAndFeelIsAlive)
{
    // Held in a unique_ptr so that reset() deletes the selector at a chosen point while the
    // watcher still exists.
    auto selector = std::make_unique<HalvornSegmented>();
    selector->addSegment ("A", 0);
    selector->addSegment ("B", 1);

    DeletionWatcher watcher;
    watcher.lookAndFeel = &selector->getSegment (0)->getLookAndFeel();
    selector->getSegment (0)->addComponentListener (&watcher);
    selector->getSegment (1)->addComponentListener (&watcher);

    selector.reset();

    // Both segments were deleted with the selector, and each still reported the shared
    // look-and-feel at that moment.
    EXPECT_EQ (watcher.deleted, 2);
    EXPECT_TRUE (watcher.lookAndFeelAlive);
}

TEST (HalvornSegmented, PanelAndSegmentTints)
{
    // 300 x 28, three segments 97 wide at x 0, 101 and 202; segment 1 under the pointer.
    Selector s ({ 0, 1, 2 });
    // Forces the hover look without a mouse.
    s.selector.getSegment (1)->setState (juce::Button::buttonOver);

    const auto image = ControlRendering::render (s.selector);
    // The outline drawn at alpha 0xb2 over the panel colour.
    const auto panelOutline = over (palettePanel, paletteOutline.withAlpha ((juce::uint8) 0xb2));

    // Panel and its outline, shown in the gaps between the segments.
    ControlRendering::expectPixels (image, {
        { 99, 14, palettePanel },
        { 99, 0, panelOutline },
        { 99, 27, panelOutline },
        { 1, 1, backdrop },
    });

    // Lit segment: accent tint inside its 1-pixel inset rectangle; hovered unlit segment: grey;
    // the third: just the panel.
    ControlRendering::expectPixels (image, {
        { 4, 14, over (palettePanel, paletteAccent.withAlpha ((juce::uint8) 0x29)) },
        { 105, 14, over (palettePanel, paletteOutline.withAlpha ((juce::uint8) 0x8c)) },
        { 206, 14, palettePanel },
    });
}

TEST (HalvornSegmented, LitSegmentKeepsItsTintWhenHoveredOrPressed)
{
    for (auto state : { juce::Button::buttonOver, juce::Button::buttonDown })
    {
        Selector s ({ 0, 1 });
        s.selector.getSegment (0)->setState (state);
        const auto image = ControlRendering::render (s.selector);
        // x 4 lies inside segment 0's inset rectangle whatever the button state.
        EXPECT_TRUE (pixelIs (image, 4, 14, over (palettePanel, paletteAccent.withAlpha ((juce::uint8) 0x29)))) << (int) state;
    }
}

TEST (HalvornSegmented, WithoutSegmentsDrawsOnlyThePanel)
{
    HalvornSegmented selector;
    selector.setSize (120, 24);
    // With no segments, layout places nothing and adds no children.
    selector.resized();

    const auto image = ControlRendering::render (selector);
    EXPECT_TRUE (pixelIs (image, 60, 12, palettePanel));
    EXPECT_TRUE (pixelIs (image, 60, 0, over (palettePanel, paletteOutline.withAlpha ((juce::uint8) 0xb2))));
    EXPECT_EQ (selector.getNumChildComponents(), 0);
}
