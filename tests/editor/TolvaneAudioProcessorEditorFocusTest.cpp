// Which controls of the real editor the keyboard and a screen reader reach: only those the
// current view and page show on screen, from the moment the window opens.

#include "DesktopSupport.h"
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using editor_support::click;
using editor_support::clickSegment;
using editor_support::setBandCount;

namespace
{
    using ComponentSet = std::set<const juce::Component*>;

    // The view and page a user has brought the window into; page -1 is the SIMPLE view.
    struct Scene
    {
        int page;
        int bands;
        bool viaRoundTrip;   // SIMPLE after a visit to ADVANCED, rather than as opened
    };

    juce::String describe (const Scene& s)
    {
        return (s.page < 0 ? juce::String (s.viaRoundTrip ? "SIMPLE after ADVANCED" : "SIMPLE as opened")
                           : "ADVANCED page " + juce::String (s.page))
             + ", " + juce::String (s.bands) + " bands";
    }

    void bringInto (TolvaneAudioProcessorEditor& e, const Scene& s)
    {
        if (s.page >= 0 || s.viaRoundTrip)
            click (e.viewToggle);

        if (s.page >= 0)
            clickSegment (e.pageTabs, s.page);
        else if (s.viaRoundTrip)
            click (e.viewToggle);
    }

    void addSegments (ComponentSet& set, HalvornSegmented& selector)
    {
        for (int i = 0; i < selector.getNumSegments(); ++i)
            set.insert (selector.getSegment (i));
    }

    // The controls a user sees in a scene and can operate, from the layout's own description of
    // the views: the header, the view switch and the macro knobs always; ADVANCED adds the band
    // count and the page tabs, and each page its own controls.
    ComponentSet controlsShownIn (TolvaneAudioProcessorEditor& e, const Scene& s)
    {
        ComponentSet shown { &e.presetBox, &e.undoButton, &e.redoButton, &e.bypassButton, &e.compareButton,
                             &e.viewToggle, &e.liftKnob, &e.characterKnob, &e.mixKnob };

        if (s.page < 0)
        {
            shown.insert (&e.modeBox);
            return shown;
        }

        addSegments (shown, e.bandCountSelector);
        addSegments (shown, e.pageTabs);

        if (s.page == 0)
        {
            addSegments (shown, e.bandSelector);
            shown.insert ({ &e.driveKnob, &e.modeBox, &e.harmRedKnob, &e.tiltKnob, &e.exciterKnob, &e.exciterToggle });
        }
        else if (s.page == 1)
        {
            for (size_t i = 0; i < e.preEqKnobs.size(); ++i)
                shown.insert ({ &e.preEqKnobs[i], &e.postEqKnobs[i] });
        }
        else
        {
            for (int b = 0; b < s.bands; ++b)
                shown.insert (&e.bandGainSliders[(size_t) b]);

            shown.insert ({ &e.ceilingSlider, &e.oversampleToggle });
        }

        return shown;
    }

    // Visible together with every parent up to the editor, and of some size inside each parent:
    // what a user sees once the editor is in a window.
    ::testing::AssertionResult isOnScreen (const juce::Component& c, const juce::Component& editor)
    {
        for (auto* p = &c; p != &editor; p = p->getParentComponent())
        {
            if (p == nullptr)
                return ::testing::AssertionFailure() << "not inside the editor";

            if (! p->isVisible())
                return ::testing::AssertionFailure() << "hidden: " << p->getTitle() << " " << p->getName();

            const auto bounds = p->getBounds();

            if (bounds.isEmpty() || ! p->getParentComponent()->getLocalBounds().contains (bounds))
                return ::testing::AssertionFailure() << "bounds " << bounds.toString() << " of " << p->getTitle()
                                                     << " " << p->getName() << " are empty or outside its parent";
        }

        return ::testing::AssertionSuccess();
    }

    // The components that Tab visits from the first focusable one on, in order, through JUCE's
    // own keyboard focus traversal of the editor.
    std::vector<juce::Component*> tabOrder (juce::Component& editor)
    {
        const auto traverser = editor.createKeyboardFocusTraverser();
        std::vector<juce::Component*> order;

        for (auto* c = traverser->getDefaultComponent (&editor); c != nullptr && order.size() < 500;
             c = traverser->getNextComponent (c))
            order.push_back (c);

        return order;
    }

    std::vector<Scene> everyScene()
    {
        std::vector<Scene> scenes;

        for (int bands = 1; bands <= 4; ++bands)
            for (const auto& s : { Scene { -1, bands, false }, Scene { -1, bands, true }, Scene { 0, bands, false },
                                   Scene { 1, bands, false }, Scene { 2, bands, false } })
                scenes.push_back (s);

        return scenes;
    }
}

TEST_F (EditorTest, TabReachesExactlyTheControlsTheViewAndPageShow)
{
    for (const auto& scene : everyScene())
    {
        SCOPED_TRACE (describe (scene).toStdString());

        setBandCount (processor, scene.bands);
        auto& e = open();
        bringInto (e, scene);

        const auto order = tabOrder (e);
        const ComponentSet reached (order.begin(), order.end());

        EXPECT_EQ (reached.size(), order.size()) << "Tab visits a control twice";

        for (auto* c : order)
            EXPECT_TRUE (isOnScreen (*c, e)) << "Tab reaches " << c->getTitle() << " " << c->getName();

        const auto expected = controlsShownIn (e, scene);
        EXPECT_EQ (reached, expected) << reached.size() << " reached, " << expected.size() << " shown";

        editor.reset();
    }
}

TEST_F (EditorTest, AFreshWindowHidesEveryControlTheSimpleViewDoesNotShow)
{
    setBandCount (processor, 4);
    auto& e = open();

    // Everything that is visible is placed on screen, children of the selectors included.
    std::vector<const juce::Component*> unplaced;
    std::function<void (const juce::Component&)> visit = [&] (const juce::Component& parent)
    {
        for (auto* c : parent.getChildren())
        {
            if (! c->isVisible())
                continue;

            if (! isOnScreen (*c, e))
                unplaced.push_back (c);

            visit (*c);
        }
    };

    visit (e);
    EXPECT_TRUE (unplaced.empty()) << unplaced.size() << " visible components have no place on screen, the first: "
                                   << unplaced.front()->getTitle() << " " << unplaced.front()->getName();

    const std::vector<const juce::Component*> advancedOnly { &e.pageTabs, &e.bandCountSelector, &e.bandSelector,
                                                             &e.inputMeter, &e.outputMeter, &e.driveKnob, &e.preEqKnobs[0],
                                                             &e.postEqKnobs[6], &e.ceilingSlider, &e.bandGainSliders[0],
                                                             &e.exciterToggle, &e.oversampleToggle };

    for (const auto* hidden : advancedOnly)
        EXPECT_FALSE (hidden->isVisible()) << hidden->getTitle() << " " << hidden->getName();
}

//==================================================================================================
// With the window on a (virtual) display: real Tab presses, and what a screen reader is given.

namespace
{
    // Presses Tab in the window until the focus comes back to where it started; the components
    // it lands on, in order.
    std::vector<juce::Component*> pressTabAround (juce::Component& window)
    {
        std::vector<juce::Component*> visited;
        auto* peer = window.getPeer();

        if (peer == nullptr)
            return visited;

        for (int i = 0; i < 200; ++i)
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();

            if (focused == nullptr || (! visited.empty() && focused == visited.front()))
                break;

            visited.push_back (focused);
            peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
            DesktopSupport::dispatchPendingMessages();
        }

        return visited;
    }

    void collectAccessibleComponents (juce::AccessibilityHandler& handler, ComponentSet& into)
    {
        for (auto* child : handler.getChildren())
        {
            into.insert (&child->getComponent());
            collectAccessibleComponents (*child, into);
        }
    }
}

TEST_F (EditorTest, TabOnDisplayAndTheAccessibilityTreeHoldOnlyControlsOnScreen)
{
    if (! DesktopSupport::displayAvailable())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    for (const auto& scene : { Scene { -1, 4, false }, Scene { 0, 4, false }, Scene { 1, 3, false }, Scene { 2, 2, false },
                               Scene { -1, 2, true } })
    {
        SCOPED_TRACE (describe (scene).toStdString());

        setBandCount (processor, scene.bands);
        auto& e = open();
        bringInto (e, scene);
        e.setTopLeftPosition (20, 20);
        DesktopSupport::showOnDesktop (e, true);

        const auto expected = controlsShownIn (e, scene);

        // The window's first control takes the focus; Tab goes round every shown control once.
        e.liftKnob.grabKeyboardFocus();
        ASSERT_TRUE (e.liftKnob.hasKeyboardFocus (false));

        const auto visited = pressTabAround (e);
        const ComponentSet reached (visited.begin(), visited.end());

        for (auto* c : visited)
        {
            EXPECT_TRUE (c->isShowing()) << c->getTitle() << " " << c->getName();
            EXPECT_TRUE (isOnScreen (*c, e)) << c->getTitle() << " " << c->getName();
        }

        EXPECT_EQ (reached, expected) << reached.size() << " reached by Tab, " << expected.size() << " shown";

        // A screen reader is given components on screen only, and every shown control.
        auto* root = e.getAccessibilityHandler();
        ASSERT_NE (root, nullptr);

        ComponentSet listed;
        collectAccessibleComponents (*root, listed);

        for (auto* c : listed)
            EXPECT_TRUE (isOnScreen (*c, e)) << "a screen reader is given " << c->getTitle() << " " << c->getName();

        for (auto* c : expected)
            EXPECT_EQ (listed.count (c), 1u) << c->getTitle() << " " << c->getName() << " is not given to a screen reader";

        e.removeFromDesktop();
        editor.reset();
    }
}
