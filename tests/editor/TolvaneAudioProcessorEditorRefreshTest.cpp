// What the real editor asks a window to repaint on each refresh while music runs through the
// processor: every pixel that changes lies in the areas it asks for, so the window shows the
// new picture, and those areas are a small part of the window. The window's peer records the
// areas (no display needed); whole renders before and after each refresh show what changed.

#include "ControlRendering.h"
#include "EditorTestSupport.h"
#include "MusicLikeSignal.h"
#include "RepaintRecorder.h"

#include <gtest/gtest.h>

#include <string>

using editor_support::click;
using editor_support::clickSegment;
using editor_support::setBandCount;

namespace
{
    // The music-like test sound, block after block, through the processor.
    class Music
    {
    public:
        void play (TolvaneAudioProcessor& processor, int blocks)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;

            for (int b = 0; b < blocks; ++b)
            {
                signal.fill (buffer);
                processor.processBlock (buffer, midi);
            }
        }

    private:
        MusicLikeSignal signal { 48000.0 };
    };

    // Pixels of the window the areas cover, each counted once.
    int coveredPixels (juce::RectangleList<int> areas, juce::Rectangle<int> window)
    {
        areas.clipTo (window);
        areas.consolidate();

        int pixels = 0;

        for (const auto& r : areas)
            pixels += r.getWidth() * r.getHeight();

        return pixels;
    }
}

TEST_F (EditorTest, EachRefreshRepaintsEverythingThatChangedAndLittleMore)
{
    // page -1 is the SIMPLE view.
    for (const auto page : { -1, 0, 1, 2 })
    {
        SCOPED_TRACE (page < 0 ? "SIMPLE" : "ADVANCED page " + std::to_string (page));

        setBandCount (processor, 3);
        auto& e = open();

        if (page >= 0)
        {
            click (e.viewToggle);
            clickSegment (e.pageTabs, page);
        }

        repaint_recorder::Window window (e);
        Music music;

        // The spectrum's history fills and the meters rise.
        for (int i = 0; i < 12; ++i)
        {
            music.play (processor, 3);
            tick();
        }

        window.takeRepaintedAreas();

        const auto windowPixels = e.getWidth() * e.getHeight();
        long long repainted = 0;
        constexpr int ticks = 40;

        for (int i = 0; i < ticks; ++i)
        {
            SCOPED_TRACE ("refresh " + std::to_string (i));
            const auto before = ControlRendering::render (window);

            music.play (processor, 3);

            // Now and then something changes elsewhere: the host moves a macro, the bypass
            // flag is set from outside, the band count changes.
            if (i == 10)
                processor_settings::setPlain (processor, "lift", 0.8f);

            if (i == 20)
                processor.bypassed = true;

            if (i == 30)
                setBandCount (processor, 4);

            // The other view for a moment: the spectrum is laid out afresh at another size.
            if (i == 33 || i == 35)
                click (e.viewToggle);

            tick();

            const auto after = ControlRendering::render (window);
            const auto areas = window.takeRepaintedAreas();

            const auto outside = repaint_recorder::firstChangeOutside (before, after, areas);
            ASSERT_FALSE (outside.has_value()) << "pixel (" << outside->x << ", " << outside->y << ") changed but was not repainted";

            if (i != 30 && i != 33 && i != 35)
                repainted += coveredPixels (areas, e.getLocalBounds());
        }

        // A whole window every time would be 100 %; the spectrum and the meters are about a
        // quarter of it. Of the spectrum, only the rows near the moving curve and its ends are
        // repainted: some 4 to 6 % of the window.
        const auto share = (double) repainted / ((double) windowPixels * (ticks - 3));
        EXPECT_LT (share, 0.3) << "on average " << 100.0 * share << " % of the window repainted per refresh";
        EXPECT_GT (share, 0.02) << "the spectrum and the meters move with the music";

        editor.reset();
        processor.bypassed = false;
    }
}

TEST_F (EditorTest, NothingIsRepaintedWhileNothingChanges)
{
    for (const auto advanced : { false, true })
    {
        SCOPED_TRACE (advanced ? "ADVANCED" : "SIMPLE");

        auto& e = open();

        if (advanced)
            click (e.viewToggle);

        repaint_recorder::Window window (e);
        Music music;
        music.play (processor, 20);

        // No audio any more: the published spectrum and levels stay as they are. Once the
        // spectrum's history holds only that frame and the meters have come to rest, a refresh
        // finds nothing to repaint.
        for (int i = 0; i < 400; ++i)
            tick();

        window.takeRepaintedAreas();

        for (int i = 0; i < 5; ++i)
        {
            tick();
            EXPECT_TRUE (window.takeRepaintedAreas().isEmpty()) << "refresh " << i;
        }

        // A change from outside shows again.
        processor_settings::setPlain (processor, "mix", advanced ? 0.6f : 0.4f);
        tick();
        EXPECT_FALSE (window.takeRepaintedAreas().isEmpty());

        editor.reset();
    }
}

TEST_F (EditorTest, SwitchingViewOrPageRepaintsTheWholeWindow)
{
    auto& e = open();
    repaint_recorder::Window window (e);
    tick();
    window.takeRepaintedAreas();

    click (e.viewToggle);
    EXPECT_TRUE (window.takeRepaintedAreas().containsRectangle (e.getLocalBounds()));

    clickSegment (e.pageTabs, 1);
    EXPECT_TRUE (window.takeRepaintedAreas().containsRectangle (e.getLocalBounds()));
}
