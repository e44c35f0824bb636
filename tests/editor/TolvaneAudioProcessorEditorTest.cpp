/*
 * Tests for the plugin editor, built on a fixture that supplies a processor, open() to build the
 * editor and tick() to run one refresh; two tests build their own processor and editor and call
 * timerCallback directly. Controls are driven through the editor_support helpers (click,
 * clickSegment, dragUp, doubleClick), so each change goes through the same listeners and
 * attachments a user would trigger. Settings written on the processor side, such as a host recall,
 * automation, the bypass flag or the band count, reach the window only at the next refresh. Layout
 * tests pin exact pixel bounds for the simple view and for each advanced page.
 */
#include "ControlRendering.h"
#include "EditorTestSupport.h"
#include "Palette.h"
#include "ParameterState.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using editor_support::click;
using editor_support::clickSegment;
using editor_support::setBandCount;
using editor_support::valueOf;

namespace
{
    using Box = juce::Rectangle<int>;

    // One expected placement: a label for failure messages, the component by reference, and its
    // bounds in its parent's coordinates, which is what getBounds reports.
    struct Placement
    {
        const char* name;
        const juce::Component& component;
        Box bounds;
    };

    // Uses EXPECT rather than ASSERT, so one run reports every wrong placement in the table, each
    // tagged with its name.
    void expectBounds (const std::vector<Placement>& table)
    {
        for (const auto& p : table)
            EXPECT_EQ (p.component.getBounds(), p.bounds) << p.name;
    }

    // One expected visibility, held by reference like Placement, so the table reads the live
    // editor members.
    struct Shown
    {
        const char* name;
        const juce::Component& component;
        bool visible;
    };

    // isVisible reads the component's own flag and not its parents', so a false here means that
    // control itself was hidden by the editor.
    void expectVisibility (const std::vector<Shown>& table)
    {
        for (const auto& s : table)
            EXPECT_EQ (s.component.isVisible(), s.visible) << s.name;
    }

    // Clicks the view toggle only while it is off. A second call therefore leaves the advanced
    // view as it is instead of switching back to the simple one.
    void showAdvanced (TolvaneAudioProcessorEditor& editor)
    {
        if (! editor.viewToggle.getToggleState())
            click (editor.viewToggle);
    }
}

//==================================================================================================
// Construction

TEST_F (EditorTest, OpensAsAFixedWindowInTheSimpleView)
{
    // A new editor has not been switched, so every field here is the constructor's own choice.
    auto& e = open();

    EXPECT_EQ (e.getWidth(), 960);
    EXPECT_EQ (e.getHeight(), 640);
    EXPECT_FALSE (e.isResizable());
    EXPECT_EQ (e.resizableCorner, nullptr);

    EXPECT_FALSE (e.advancedView);
    EXPECT_EQ (e.currentPage, 0);
    EXPECT_EQ (e.selectedBand, 0);
    EXPECT_TRUE (e.compareSlotIsA);
    EXPECT_EQ (e.compareButton.getButtonText(), "A");
    EXPECT_TRUE (e.snapshotA.isEmpty());
    EXPECT_TRUE (e.snapshotB.isEmpty());
    EXPECT_FALSE (e.bypassButton.getToggleState());
    // Bypass latches on each click, while undo and compare act as momentary buttons; compare shows
    // its slot by changing its text between A and B.
    EXPECT_TRUE (e.bypassButton.getClickingTogglesState());
    EXPECT_FALSE (e.undoButton.getClickingTogglesState());
    EXPECT_FALSE (e.compareButton.getClickingTogglesState());
    EXPECT_TRUE (e.isTimerRunning());
    // A 33 ms interval gives about thirty refreshes a second, and every change made from the
    // processor side waits for one of them.
    EXPECT_EQ (e.getTimerInterval(), 33);
    // The editor hands itself its own look-and-feel member, so the palette colours checked below
    // come from that object.
    EXPECT_EQ (&e.getLookAndFeel(), &e.lookAndFeel);
    EXPECT_TRUE (e.inputMeter.vertical);
    EXPECT_TRUE (e.outputMeter.vertical);
    EXPECT_FALSE (e.activityMeter.vertical);

    // The tooltip window is a child of the editor itself, so tips appear inside the plugin window.
    ASSERT_NE (e.tooltipWindow, nullptr);
    EXPECT_EQ (e.tooltipWindow->getParentComponent(), &e);

    // Page index 0 is the saturator page, 1 the EQ page and 2 the output page; only the first and
    // last texts are pinned.
    ASSERT_EQ (e.pageTabs.getNumSegments(), 3);
    EXPECT_EQ (e.pageTabs.getSegment (0)->getButtonText(), "Saturator");
    EXPECT_EQ (e.pageTabs.getSegment (2)->getButtonText(), "Output");
    EXPECT_TRUE (e.pageTabs.getSegment (0)->getToggleState());

    ASSERT_EQ (e.bandCountSelector.getNumSegments(), 4);

    // The band count segments read 1 to 4. Segment i writes plain value i, which stands for i + 1
    // bands.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (e.bandCountSelector.getSegment (i)->getButtonText(), juce::String (i + 1));

    ASSERT_EQ (e.modeBox.getNumItems(), 6);

    // Item ids start at 1 because a JUCE ComboBox reserves id 0 for having nothing selected; item
    // i shows saturationModeNames[i].
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (e.modeBox.getItemId (i), i + 1);
        EXPECT_EQ (e.modeBox.getItemText (i), saturationModeNames[(size_t) i]);
    }
}

TEST_F (EditorTest, PresetBoxListsTheFactoryPresetsAndShowsTheCurrentOneWithoutRecallingIt)
{
    // Program index 2 becomes item id 3, because ids are the program index plus one.
    processor.setCurrentProgram (2);

    // A later edit must survive opening the editor: showing the preset does not recall it.
    processor_settings::setPlain (processor, "mix", 0.25f);

    auto& e = open();

    // The box holds one item for each factory preset, in program order.
    ASSERT_EQ (e.presetBox.getNumItems(), processor.factoryPresets.size());

    for (int i = 0; i < e.presetBox.getNumItems(); ++i)
    {
        EXPECT_EQ (e.presetBox.getItemId (i), i + 1);
        EXPECT_EQ (e.presetBox.getItemText (i), processor.getProgramName (i));
    }

    EXPECT_EQ (e.presetBox.getSelectedId(), 3);
    EXPECT_EQ (e.presetBox.getText(), "Transistor Edge");
    EXPECT_FLOAT_EQ (valueOf (processor, "mix"), 0.25f);
    EXPECT_EQ (e.presetBox.findColour (juce::ComboBox::backgroundColourId), paletteFill);
    EXPECT_EQ (e.presetBox.findColour (juce::ComboBox::textColourId), paletteText);
}

TEST_F (EditorTest, PresetBoxShowsNothingBeforeAnyPreset)
{
    // With no program chosen yet, the box uses id 0 and shows empty text.
    auto& e = open();
    EXPECT_EQ (e.presetBox.getSelectedId(), 0);
    EXPECT_TRUE (e.presetBox.getText().isEmpty());
}

TEST_F (EditorTest, APresetWithoutANameGetsNoEntryAndTheOthersKeepTheirIds)
{
    // Program 1 is the current one and then loses its name, so the box has no entry to select for
    // it.
    processor.setCurrentProgram (1);
    processor.factoryPresets.getReference (1).name = {};

    auto& e = open();
    ASSERT_EQ (e.presetBox.getNumItems(), processor.factoryPresets.size() - 1);
    EXPECT_EQ (e.presetBox.getItemId (0), 1);
    // Ids stay at program index plus one even with a gap, so the third preset keeps id 3 and
    // selecting by id still maps back to the right program.
    EXPECT_EQ (e.presetBox.getItemId (1), 3);
    EXPECT_EQ (e.presetBox.getItemText (1), processor.getProgramName (2));
    EXPECT_TRUE (e.presetBox.getText().isEmpty());

    // A program change made later is picked up by the next refresh.
    processor.setCurrentProgram (2);
    tick();
    EXPECT_EQ (e.presetBox.getSelectedId(), 3);
}

TEST_F (EditorTest, BandSelectorHoldsTheActiveBandsAtOpening)
{
    // A count of 3 is stored as index 2: counts 1 to 4 map to indices 0 to 3.
    setBandCount (processor, 3);
    ASSERT_EQ (processor.bandCountIndex.load(), 2);

    auto& e = open();

    ASSERT_EQ (e.bandSelector.getNumSegments(), 3);
    EXPECT_EQ (e.bandSelector.getSegment (0)->getButtonText(), "LOW");
    EXPECT_EQ (e.bandSelector.getSegment (1)->getButtonText(), "LO-MID");
    EXPECT_EQ (e.bandSelector.getSegment (2)->getButtonText(), "HI-MID");
    EXPECT_TRUE (e.bandSelector.getSegment (0)->getToggleState());
    // lastBandCount records the count the band selector was last built for. The refresh compares
    // against it to decide whether to rebuild.
    EXPECT_EQ (e.lastBandCount, 3);
    EXPECT_EQ (e.spectrum.numBands, 3);
    EXPECT_TRUE (e.spectrum.showBands);
}

TEST_F (EditorTest, TooltipsNameTheControlAndWhatItAutomates)
{
    auto& e = open();
    // dash separates a control's title from its description in each tooltip, and the expected
    // strings are built by joining the two with it.
    const juce::String dash (juce::CharPointer_UTF8 (" \xe2\x80\x94 "));

    const struct { const char* name; juce::SettableTooltipClient& control; juce::String tip; } cases[] {
        { "lift",       e.liftKnob,         "Lift" + dash + "Automates lift" },
        { "drive",      e.driveKnob,        "Drive" + dash + "Automates satDriveLow" },
        { "bell q",     e.postEqKnobs[4],   "Bell Q" + dash + "Automates postEqBellQ" },
        { "ceiling",    e.ceilingSlider,    "Output Ceiling" + dash + "Automates outputCeiling" },
        { "band gain",  e.bandGainSliders[1], "Lo-Mid Band Gain" + dash + "Automates bandGainLoMid" },
        { "view",       e.viewToggle,       "View" + dash + "Switch between Simple and Advanced" },
        { "exciter",    e.exciterToggle,    "Exciter" + dash + "Enables the exciter stage" },
        { "oversample", e.oversampleToggle, "Oversample 4x" + dash + "Runs the saturator at 4x sample rate" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.control.getTooltip(), c.tip) << c.name;

    EXPECT_EQ (e.liftKnob.getTitle(), "Lift");
    EXPECT_EQ (e.liftKnob.getDescription(), "Automates lift");

    // The drive knob keeps naming the Low band while another band is selected.
    e.selectBand (3);
    EXPECT_EQ (e.driveKnob.getTooltip(), "Drive" + dash + "Automates satDriveLow");

    // No description: the title alone.
    juce::TextButton plain;
    // setTitleAndTooltip is static. With an empty description the tooltip is the title alone, with
    // no separator.
    TolvaneAudioProcessorEditor::setTitleAndTooltip (plain, "Plain", {});
    EXPECT_EQ (plain.getTooltip(), "Plain");
}

TEST_F (EditorTest, ControlsTakeTheirRangesAndDefaults)
{
    auto& e = open();

    const struct { const char* name; HalvornKnob& knob; double min, max, interval, def; } knobs[] {
        { "lift",       e.liftKnob,       0.0,    1.0,   0.001, 0.5 },
        { "character",  e.characterKnob, -1.0,    1.0,   0.001, 0.0 },
        { "harm red",   e.harmRedKnob,    0.0,    1.0,   0.001, 0.7 },
        { "ls freq",    e.preEqKnobs[0], 20.0,  500.0,   1.0,   100.0 },
        { "bell q",     e.preEqKnobs[4],  0.1,   10.0,   0.1,   0.707 },
        { "hs freq",    e.postEqKnobs[5], 2000.0, 20000.0, 1.0, 8000.0 },
    };

    // The per-band knobs are bound after their set-up, so their attachment gives them the
    // parameter's own (single-precision) range and default.
    for (const auto& k : knobs)
    {
        EXPECT_NEAR (k.knob.getMinimum(), k.min, 1e-6) << k.name;
        EXPECT_NEAR (k.knob.getMaximum(), k.max, 1e-6) << k.name;
        EXPECT_NEAR (k.knob.getInterval(), k.interval, 1e-9) << k.name;
        // defaultValue is compared exactly because the editor sets it. The double-click value
        // comes from the attachment's single-precision range, hence the tolerance.
        EXPECT_DOUBLE_EQ (k.knob.defaultValue, k.def) << k.name;
        EXPECT_NEAR (k.knob.getDoubleClickReturnValue(), k.def, 1e-6) << k.name;
    }

    // Both EQ grids use the same size pattern by knob index, so index i has the same size in pre
    // and post.
    const KnobSize eqSizes[] { KnobSize::Small, KnobSize::Medium, KnobSize::Small, KnobSize::Medium,
                               KnobSize::Small, KnobSize::Small, KnobSize::Medium };

    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ (e.preEqKnobs[i].kind, eqSizes[i]) << i;
        EXPECT_EQ (e.postEqKnobs[i].kind, eqSizes[i]) << i;
    }

    EXPECT_EQ (e.liftKnob.kind, KnobSize::Large);
    // The ceiling runs from -12 to -0.1 with a default of -0.3, so it can never reach 0.
    EXPECT_DOUBLE_EQ (e.ceilingSlider.getMinimum(), -12.0);
    EXPECT_DOUBLE_EQ (e.ceilingSlider.getMaximum(), -0.1);
    EXPECT_DOUBLE_EQ (e.ceilingSlider.defaultValue, -0.3);
    EXPECT_DOUBLE_EQ (e.bandGainSliders[3].getMaximum(), 6.0);
}

//==================================================================================================
// Layout

TEST_F (EditorTest, SimpleViewBounds)
{
    auto& e = open();
    click (e.viewToggle);
    click (e.viewToggle);   // and back: the layout of a switch, not only of the opening
    ASSERT_FALSE (e.advancedView);

    // The header's buttons and boxes are as wide as their longest texts need.
    expectBounds ({
        { "compare",   e.compareButton, { 812, 11, 40, 26 } },
        { "bypass",    e.bypassButton,  { 732, 11, 72, 26 } },
        { "redo",      e.redoButton,    { 664, 11, 60, 26 } },
        { "undo",      e.undoButton,    { 596, 11, 60, 26 } },
        { "mode",      e.modeBox,       { 454, 11, 128, 26 } },
        { "preset",    e.presetBox,     { 234, 11, 212, 26 } },
        { "view",      e.viewToggle,    { 464, 58, 32, 16 } },
        { "spectrum",  e.spectrum,      { 28, 116, 904, 198 } },
        { "activity",  e.activityMeter, { 36, 320, 888, 16 } },
        { "lift",      e.liftKnob,      { 420, 372, 120, 104 } },
        { "character", e.characterKnob, { 320, 484, 108, 86 } },
        { "mix",       e.mixKnob,       { 532, 484, 108, 86 } },
    });

    // Simple view spacing: the activity panel spans x 24 to 936, the spectrum sits 4 pixels inside
    // it on each side (28, 904 wide), the meter 12 pixels inside (36, 888 wide), and the knob
    // panel starts 16 below the activity panel (92 + 250 + 16 = 358).
    EXPECT_EQ (e.activityPanel, Box (24, 92, 912, 250));
    EXPECT_EQ (e.knobPanel, Box (24, 358, 912, 226));
    // The spectrum draws per-band activity only in the simple view; the advanced view turns it
    // off, as the next test shows.
    EXPECT_TRUE (e.spectrum.showBandActivity);

    // The simple view hides every advanced-only control, the meters and selectors included, so
    // none of them can take clicks there.
    expectVisibility ({
        { "mode",        e.modeBox,           true },
        { "preset",      e.presetBox,         true },
        { "spectrum",    e.spectrum,          true },
        { "activity",    e.activityMeter,     true },
        { "lift",        e.liftKnob,          true },
        { "band count",  e.bandCountSelector, false },
        { "page tabs",   e.pageTabs,          false },
        { "in",          e.inputMeter,        false },
        { "out",         e.outputMeter,       false },
        { "band select", e.bandSelector,      false },
        { "drive",       e.driveKnob,         false },
        { "tilt",        e.tiltKnob,          false },
        { "exciter on",  e.exciterToggle,     false },
        { "pre eq 0",    e.preEqKnobs[0],     false },
        { "post eq 6",   e.postEqKnobs[6],    false },
        { "ceiling",     e.ceilingSlider,     false },
        { "oversample",  e.oversampleToggle,  false },
        { "band gain 0", e.bandGainSliders[0], false },
    });
}

TEST_F (EditorTest, AdvancedViewBoundsOnTheSaturatorPage)
{
    auto& e = open();
    showAdvanced (e);
    ASSERT_TRUE (e.advancedView);

    // In the advanced view the mode box moves down into the page, so the preset box shifts right
    // from x 234 to 346 while undo, redo and compare keep their places.
    expectBounds ({
        { "compare",     e.compareButton,     { 812, 11, 40, 26 } },
        { "undo",        e.undoButton,        { 596, 11, 60, 26 } },
        { "preset",      e.presetBox,         { 346, 11, 212, 26 } },
        { "view",        e.viewToggle,        { 464, 58, 32, 16 } },
        { "spectrum",    e.spectrum,          { 76, 92, 808, 120 } },
        { "in",          e.inputMeter,        { 24, 92, 44, 120 } },
        { "out",         e.outputMeter,       { 892, 92, 44, 120 } },
        { "activity",    e.activityMeter,     { 24, 216, 912, 28 } },
        { "lift",        e.liftKnob,          { 332, 254, 80, 76 } },   // its caption below its disc
        { "character",   e.characterKnob,     { 440, 258, 80, 76 } },
        { "mix",         e.mixKnob,           { 548, 258, 80, 76 } },
        { "band count",  e.bandCountSelector, { 24, 348, 912, 32 } },
        { "page tabs",   e.pageTabs,          { 24, 388, 912, 32 } },
        { "band select", e.bandSelector,      { 24, 428, 912, 32 } },
        // Two rows with their captions under the discs, all inside the page panel (which ends at
        // y 602); the mode box and the switch centred on the discs of their rows.
        { "drive",       e.driveKnob,         { 262, 463, 140, 56 } },
        { "mode",        e.modeBox,           { 416, 477, 128, 28 } },
        { "harm red",    e.harmRedKnob,       { 558, 463, 140, 56 } },
        { "tilt",        e.tiltKnob,          { 262, 531, 140, 56 } },
        { "exciter",     e.exciterKnob,       { 410, 531, 140, 56 } },
        { "exciter on",  e.exciterToggle,     { 612, 551, 32, 16 } },
    });

    // The macro panel spans x 316 to 644: lift starts 16 pixels in, at 332, and the character and
    // mix knobs step by 108 (440, 548). Lift sits 4 pixels higher, at y 254.
    EXPECT_EQ (e.macroPanel, Box (316, 252, 328, 88));
    // The page area starts at the band selector's top, y 428, so on the saturator page the
    // selector is the first row of the page.
    EXPECT_EQ (e.pageArea, Box (24, 428, 912, 176));
    // The meters flank the spectrum with 8-pixel gaps: input spans x 24 to 68, the spectrum 76 to
    // 884 and output 892 to 936, all 120 tall.
    EXPECT_FALSE (e.spectrum.showBandActivity);

    // On page 0 the EQ grids and the output controls are hidden; only the saturator controls and
    // the band selector show.
    expectVisibility ({
        { "spectrum",    e.spectrum,          true },
        { "band count",  e.bandCountSelector, true },
        { "page tabs",   e.pageTabs,          true },
        { "in",          e.inputMeter,        true },
        { "out",         e.outputMeter,       true },
        { "activity",    e.activityMeter,     true },
        { "band select", e.bandSelector,      true },
        { "drive",       e.driveKnob,         true },
        { "mode",        e.modeBox,           true },
        { "harm red",    e.harmRedKnob,       true },
        { "tilt",        e.tiltKnob,          true },
        { "exciter",     e.exciterKnob,       true },
        { "exciter on",  e.exciterToggle,     true },
        { "pre eq 3",    e.preEqKnobs[3],     false },
        { "post eq 3",   e.postEqKnobs[3],    false },
        { "ceiling",     e.ceilingSlider,     false },
        { "oversample",  e.oversampleToggle,  false },
        { "band gain 0", e.bandGainSliders[0], false },
    });
}

TEST_F (EditorTest, AdvancedViewEqPagePlacesBothGrids)
{
    auto& e = open();
    showAdvanced (e);
    clickSegment (e.pageTabs, 1);
    ASSERT_EQ (e.currentPage, 1);

    // Rows of four centred on x 248 (pre) and 712 (post) at y 450; rows of three at y 528.
    const int preX[] { 76, 164, 252, 340, 120, 208, 296 };
    // Each row of four knobs starts at cx - 172 and steps by 88 (80 wide plus an 8-pixel gap); a
    // row of three starts at cx - 128. With cx 248 this gives 76 to 340 and 120 to 296, and with
    // cx 712 it gives the post values.
    const int postX[] { 540, 628, 716, 804, 584, 672, 760 };

    for (size_t i = 0; i < 7; ++i)
    {
        // The second row lies 78 below the first: a 70-pixel knob plus an 8-pixel gap.
        const auto y = i < 4 ? 450 : 528;
        EXPECT_EQ (e.preEqKnobs[i].getBounds(), Box (preX[i], y, 80, 70)) << "pre " << i;
        EXPECT_EQ (e.postEqKnobs[i].getBounds(), Box (postX[i], y, 80, 70)) << "post " << i;
        EXPECT_TRUE (e.preEqKnobs[i].isVisible()) << i;
        EXPECT_TRUE (e.postEqKnobs[i].isVisible()) << i;
    }

    // The EQ page hides the band selector and the saturator controls, while the macros above the
    // page stay.
    expectVisibility ({
        { "band select", e.bandSelector,      false },
        { "drive",       e.driveKnob,         false },
        { "mode",        e.modeBox,           false },
        { "exciter on",  e.exciterToggle,     false },
        { "ceiling",     e.ceilingSlider,     false },
        { "band gain 0", e.bandGainSliders[0], false },
        { "lift",        e.liftKnob,          true },
    });
}

TEST_F (EditorTest, EqGridOnAnyArea)
{
    auto& e = open();
    // The area spans x 24 to 472, so cx = 24 + 448 / 2 = 248, and its top row sits at 432 + 18 =
    // 450.
    e.layoutEqGrid ({ 24, 432, 448, 168 }, e.preEqKnobs);
    EXPECT_EQ (e.preEqKnobs[0].getBounds(), Box (76, 450, 80, 70));
    EXPECT_EQ (e.preEqKnobs[6].getBounds(), Box (296, 528, 80, 70));

    // An odd-width area: the centre truncates (cx = 10 + 101 / 2 = 60).
    e.layoutEqGrid ({ 10, 0, 101, 50 }, e.postEqKnobs);
    EXPECT_EQ (e.postEqKnobs[0].getBounds(), Box (60 - 172, 18, 80, 70));
    EXPECT_EQ (e.postEqKnobs[3].getBounds(), Box (60 - 172 + 264, 18, 80, 70));
    // The second row's top is 0 + 18 + 78 = 96, the same offsets as in the full-size grid.
    EXPECT_EQ (e.postEqKnobs[4].getBounds(), Box (60 - 128, 96, 80, 70));
}

TEST_F (EditorTest, OutputPageShowsOneGainSliderPerActiveBand)
{
    // Slider width is (912 - 16 × (bands - 1)) / bands, truncated, and each slider starts width +
    // 16 after the previous one. For 3 bands: (912 - 32) / 3 = 293.3 becomes 293, giving x 24, 333
    // and 642.
    const struct { int bands, width; std::vector<int> xs; } cases[] {
        { 1, 912, { 24 } },
        { 2, 448, { 24, 488 } },
        { 3, 293, { 24, 333, 642 } },
        { 4, 216, { 24, 256, 488, 720 } },
    };

    auto& e = open();
    showAdvanced (e);
    clickSegment (e.pageTabs, 2);
    ASSERT_EQ (e.currentPage, 2);

    for (const auto& c : cases)
    {
        // The sliders are laid out again only by the refresh that follows the count change, hence
        // the tick.
        setBandCount (processor, c.bands);
        tick();

        for (int i = 0; i < 4; ++i)
        {
            const auto& slider = e.bandGainSliders[(size_t) i];
            const auto active = i < c.bands;
            EXPECT_EQ (slider.isVisible(), active) << c.bands << " bands, slider " << i;

            if (active)
            {
                EXPECT_EQ (slider.getBounds(), Box (c.xs[(size_t) i], 436, c.width, 62)) << c.bands << " bands, slider " << i;
            }
        }

        // The ceiling slider and the oversample toggle keep their bounds whatever the band count.
        EXPECT_EQ (e.ceilingSlider.getBounds(), Box (24, 508, 782, 48));
        EXPECT_EQ (e.oversampleToggle.getBounds(), Box (836, 522, 32, 16));
        EXPECT_TRUE (e.ceilingSlider.isVisible());
        EXPECT_TRUE (e.oversampleToggle.isVisible());
        EXPECT_FALSE (e.driveKnob.isVisible());
        EXPECT_FALSE (e.preEqKnobs[0].isVisible());
    }
}

TEST_F (EditorTest, ShowPageWithAnUnknownPageHidesEveryPageControl)
{
    setBandCount (processor, 4);
    auto& e = open();
    showAdvanced (e);
    clickSegment (e.pageTabs, 2);
    ASSERT_TRUE (e.bandGainSliders[3].isVisible());

    // An index outside 0 to 2 matches no page, so every page control is hidden, the band selector
    // included.
    e.showPage (7);

    std::vector<const juce::Component*> pageControls { &e.bandSelector, &e.driveKnob, &e.modeBox, &e.harmRedKnob,
                                                       &e.tiltKnob, &e.exciterKnob, &e.exciterToggle,
                                                       &e.ceilingSlider, &e.oversampleToggle };

    for (auto& k : e.preEqKnobs)
        pageControls.push_back (&k);

    for (auto& k : e.postEqKnobs)
        pageControls.push_back (&k);

    for (auto& s : e.bandGainSliders)
        pageControls.push_back (&s);

    for (size_t i = 0; i < pageControls.size(); ++i)
        EXPECT_FALSE (pageControls[i]->isVisible()) << "page control " << i;

    // The header and the macros stay.
    EXPECT_TRUE (e.presetBox.isVisible());
    EXPECT_TRUE (e.liftKnob.isVisible());
    EXPECT_TRUE (e.compareButton.isVisible());
}

//==================================================================================================
// Attachments and band selection

TEST_F (EditorTest, ControlsShowTheirParametersAndADoubleClickRestoresTheDefaultThroughTheParameter)
{
    // The values are set before the editor opens, so the attachments must read them during
    // construction.
    processor_settings::setPlain (processor, "mix", 0.25f);
    processor_settings::setPlain (processor, "preEqBellQ", 3.0f);

    auto& e = open();
    EXPECT_DOUBLE_EQ (e.mixKnob.getValue(), 0.25);
    EXPECT_NEAR (e.preEqKnobs[4].getValue(), 3.0, 1e-6);

    editor_support::doubleClick (e.mixKnob);
    // Mix defaults to 1.0, and the reset reaches the parameter, not only the knob.
    EXPECT_DOUBLE_EQ (e.mixKnob.getValue(), 1.0);
    EXPECT_FLOAT_EQ (valueOf (processor, "mix"), 1.0f);

    // The Q default 0.707 snapped to the knob's 0.1 step.
    editor_support::doubleClick (e.preEqKnobs[4]);
    EXPECT_NEAR (e.preEqKnobs[4].getValue(), 0.7, 1e-9);
    EXPECT_NEAR (valueOf (processor, "preEqBellQ"), 0.7f, 1e-6f);
    // The knob shows the snapped Q with two decimals.
    EXPECT_EQ (e.preEqKnobs[4].getTextFromValue (e.preEqKnobs[4].getValue()), "0.70");
}

TEST_F (EditorTest, MovingAControlMovesItsParameterAndUndoRedoRestoreIt)
{
    auto& e = open();
    // Lift starts at its default of 0.5, which the drags below build on.
    ASSERT_FLOAT_EQ (valueOf (processor, "lift"), 0.5f);

    // 300 pixels of drag cover the whole range: 75 pixels up is a quarter more.
    editor_support::dragUp (e.liftKnob, 75.0f);
    EXPECT_NEAR (valueOf (processor, "lift"), 0.75f, 1e-6f);

    // What the value-tree state's own timer does within half a second: without it, two drags in
    // quick succession form one step of the undo history.
    processor.valueTreeState.copyState();

    editor_support::dragUp (e.liftKnob, -30.0f);
    EXPECT_NEAR (valueOf (processor, "lift"), 0.65f, 1e-6f);

    // UNDO straight after the edits, before the state's own timer has seen them.
    click (e.undoButton);
    EXPECT_NEAR (valueOf (processor, "lift"), 0.75f, 1e-6f);
    EXPECT_NEAR (e.liftKnob.getValue(), 0.75, 1e-6);

    // The second undo reaches 0.5 because copyState split the two drags into separate steps.
    click (e.undoButton);
    EXPECT_FLOAT_EQ (valueOf (processor, "lift"), 0.5f);

    click (e.redoButton);
    EXPECT_NEAR (valueOf (processor, "lift"), 0.75f, 1e-6f);

    click (e.redoButton);
    EXPECT_NEAR (valueOf (processor, "lift"), 0.65f, 1e-6f);
    EXPECT_NEAR (e.liftKnob.getValue(), 0.65, 1e-6);

    // Toggles write 1 and 0.
    click (e.oversampleToggle);
    EXPECT_FLOAT_EQ (valueOf (processor, "oversample4x"), 1.0f);
    click (e.exciterToggle);
    EXPECT_FLOAT_EQ (valueOf (processor, "exciterEnabled"), 1.0f);
    click (e.exciterToggle);
    EXPECT_FLOAT_EQ (valueOf (processor, "exciterEnabled"), 0.0f);

    // A band-gain slider drags horizontally... and its parameter follows the same way.
    e.bandGainSliders[0].setValue (2.5, juce::sendNotificationSync);
    EXPECT_NEAR (valueOf (processor, "bandGainLow"), 2.5f, 1e-6f);
}

TEST_F (EditorTest, SelectingABandBindsItsSaturationParametersWithoutChangingAnyValue)
{
    // The suffix order matches band index 0 to 3.
    const char* const suffixes[] { "Low", "LoMid", "HiMid", "High" };

    for (int b = 0; b < 4; ++b)
    {
        processor_settings::setPlain (processor, juce::String ("satDrive") + suffixes[b], 0.1f + 0.2f * (float) b);
        processor_settings::setPlain (processor, juce::String ("satHarmRed") + suffixes[b], 0.9f - 0.2f * (float) b);
        // Drive runs 0.1, 0.3, 0.5, 0.7 and harm red 0.9, 0.7, 0.5, 0.3. Mode runs 0.2 to 0.8,
        // which shows as ids 2 to 5 (value × 5 + 1).
        processor_settings::setPlain (processor, juce::String ("satMode") + suffixes[b], (float) (b + 1) / 5.0f);
    }

    setBandCount (processor, 4);
    auto& e = open();
    showAdvanced (e);

    // Taken after setting up, so the final comparison proves that choosing bands wrote nothing.
    const auto before = parameter_state::snapshotOf (processor);

    clickSegment (e.bandSelector, 2);
    EXPECT_EQ (e.selectedBand, 2);
    EXPECT_NEAR (e.driveKnob.getValue(), 0.5, 1e-6);
    EXPECT_NEAR (e.harmRedKnob.getValue(), 0.5, 1e-6);
    EXPECT_EQ (e.modeBox.getSelectedId(), 4);   // 3/5: Germanium

    // The knobs now edit the HiMid parameters.
    editor_support::dragUp (e.driveKnob, 30.0f);
    EXPECT_NEAR (valueOf (processor, "satDriveHiMid"), 0.6f, 1e-6f);
    EXPECT_NEAR (valueOf (processor, "satDriveLow"), 0.1f, 1e-6f);
    // Dragging back to 0.5 keeps the final snapshot equal to the one taken before.
    editor_support::dragUp (e.driveKnob, -30.0f);

    clickSegment (e.bandSelector, 0);
    clickSegment (e.bandSelector, 3);
    clickSegment (e.bandSelector, 1);
    // Band 1 shows drive 0.3 and mode 0.4 × 5 = 2, which is id 3.
    EXPECT_NEAR (e.driveKnob.getValue(), 0.3, 1e-6);
    EXPECT_EQ (e.modeBox.getSelectedId(), 3);

    EXPECT_EQ (parameter_state::snapshotOf (processor), before);

    // Bands outside 0..3 bind the Low band.
    for (auto band : { 7, -1 })
    {
        e.selectBand (band);
        EXPECT_NEAR (e.driveKnob.getValue(), 0.1, 1e-6) << band;
        EXPECT_NEAR (e.harmRedKnob.getValue(), 0.9, 1e-6) << band;
        // The Low band's mode value of 0.2 gives 0.2 × 5 = 1, which is id 2.
        EXPECT_EQ (e.modeBox.getSelectedId(), 2) << band;
    }
}

TEST_F (EditorTest, BandCountSelectorWritesTheBandCount)
{
    auto& e = open();
    showAdvanced (e);
    auto* bandCount = processor.valueTreeState.getParameter ("bandCount");

    // The normalised value is position / 3 over the four choices. Clicking the same segment twice
    // writes the same value again.
    const struct { int position; float normalised; } clicks[] {
        { 2, 2.0f / 3.0f }, { 3, 1.0f }, { 0, 0.0f }, { 1, 1.0f / 3.0f }, { 1, 1.0f / 3.0f },
    };

    for (const auto& c : clicks)
    {
        clickSegment (e.bandCountSelector, c.position);
        EXPECT_FLOAT_EQ (bandCount->getValue(), c.normalised) << "segment " << c.position + 1;
        EXPECT_FLOAT_EQ (valueOf (processor, "bandCount"), (float) c.position);
    }

    // The count takes effect on the next block, and the editor follows on its next tick.
    editor_support::processOneBlock (processor);
    tick();
    // The last click chose position 1, which means two bands.
    EXPECT_EQ (e.bandSelector.getNumSegments(), 2);
    EXPECT_TRUE (e.bandCountSelector.getSegment (1)->getToggleState());
}

TEST_F (EditorTest, ModeBoxShowsTheNearestModeAndWritesFifths)
{
    // 0.6 × 5 = 3, which is id 4, Germanium.
    processor_settings::setPlain (processor, "satModeLow", 0.6f);
    auto& e = open();
    EXPECT_EQ (e.modeBox.getText(), "Germanium");

    e.modeBox.setSelectedId (5, juce::sendNotificationSync);   // "Diode"
    // Id 5 writes (5 - 1) / 5 = 0.8.
    EXPECT_FLOAT_EQ (processor.valueTreeState.getParameter ("satModeLow")->getValue(), 0.8f);

    // Values in between go to the nearest item, halfway to the even one: 0.1 x 5 = 0.5 -> Tube.
    const struct { float value; const char* shown; } cases[] {
        { 0.1f, "Tube" }, { 0.0f, "Tube" }, { 0.2f, "Tape" }, { 0.5f, "Transistor" }, { 1.0f, "Wavefold" },
    };

    for (const auto& c : cases)
    {
        processor_settings::setPlain (processor, "satModeLow", c.value);
        tick();
        EXPECT_EQ (e.modeBox.getText(), c.shown) << c.value;
        EXPECT_FLOAT_EQ (valueOf (processor, "satModeLow"), c.value) << "showing a mode writes nothing";
    }
}

//==================================================================================================
// Commands and the refresh

TEST_F (EditorTest, CompareSwitchesBetweenTwoSettings)
{
    auto& e = open();
    // The starting settings, used to show that the first press and the later return to A change
    // nothing.
    const auto original = parameter_state::snapshotOf (processor);

    // First press: both slots hold the current settings, nothing changes.
    click (e.compareButton);
    EXPECT_EQ (e.compareButton.getButtonText(), "B");
    EXPECT_FALSE (e.compareSlotIsA);
    EXPECT_FALSE (e.snapshotA.isEmpty());
    EXPECT_EQ (e.snapshotA, e.snapshotB);
    EXPECT_EQ (parameter_state::snapshotOf (processor), original);

    // B gets a changed knob; the next press brings back A.
    editor_support::dragUp (e.mixKnob, -90.0f);   // 1.0 -> 0.7
    // 90 pixels of the 300 that cover the range is 0.3, so mix drops from 1.0 to 0.7.
    ASSERT_NEAR (valueOf (processor, "mix"), 0.7f, 1e-6f);

    // This press saves B with mix at 0.7 and loads A.
    click (e.compareButton);
    EXPECT_EQ (e.compareButton.getButtonText(), "A");
    EXPECT_FLOAT_EQ (valueOf (processor, "mix"), 1.0f);
    EXPECT_DOUBLE_EQ (e.mixKnob.getValue(), 1.0);
    EXPECT_EQ (parameter_state::snapshotOf (processor), original);

    click (e.compareButton);
    EXPECT_EQ (e.compareButton.getButtonText(), "B");
    EXPECT_NEAR (valueOf (processor, "mix"), 0.7f, 1e-6f);
    EXPECT_NEAR (e.mixKnob.getValue(), 0.7, 1e-6);
}

TEST_F (EditorTest, CompareKeepsAnEditMadeJustBeforeThePress)
{
    auto& e = open();
    click (e.compareButton);   // A and B hold the defaults; B is current

    // A host automates a parameter and the user presses at once, before the state's own timer
    // has copied the value into its tree.
    processor_settings::setPlain (processor, "tiltAmount", 0.9f);
    click (e.compareButton);   // B saved, A loaded
    EXPECT_FLOAT_EQ (valueOf (processor, "tiltAmount"), 0.5f);

    processor_settings::setPlain (processor, "character", -0.4f);
    click (e.compareButton);   // A saved, B loaded
    // B was saved with tiltAmount at 0.9 and character still at its default, so loading it
    // restores both.
    EXPECT_FLOAT_EQ (valueOf (processor, "tiltAmount"), 0.9f);
    EXPECT_FLOAT_EQ (valueOf (processor, "character"), 0.0f);

    click (e.compareButton);
    // A was saved with character at -0.4 and tilt at its default of 0.5.
    EXPECT_NEAR (valueOf (processor, "character"), -0.4f, 1e-6f);
    EXPECT_FLOAT_EQ (valueOf (processor, "tiltAmount"), 0.5f);
}

TEST_F (EditorTest, EveryCompareLoadClearsTheUndoHistory)
{
    auto& e = open();
    auto& undo = *processor.undoManager;

    click (e.compareButton);
    editor_support::dragUp (e.liftKnob, 30.0f);
    // Flushed before asking canUndo, so the drag is already in the history instead of waiting for
    // the state's timer.
    e.flushPendingParameterValues();
    ASSERT_TRUE (undo.canUndo());

    click (e.compareButton);
    // Loading a slot clears both directions of the history, so UNDO cannot step back into the
    // other slot's settings.
    EXPECT_FALSE (undo.canUndo());
    EXPECT_FALSE (undo.canRedo());

    editor_support::dragUp (e.liftKnob, 30.0f);
    e.flushPendingParameterValues();
    ASSERT_TRUE (undo.canUndo());

    click (e.compareButton);
    EXPECT_FALSE (undo.canUndo());

    // UNDO with nothing to undo changes nothing.
    const auto before = parameter_state::snapshotOf (processor);
    click (e.undoButton);
    click (e.redoButton);
    EXPECT_EQ (parameter_state::snapshotOf (processor), before);
}

TEST_F (EditorTest, RestoringAnEmptyOrForeignBlockChangesNothing)
{
    open();
    processor_settings::setPlain (processor, "lift", 0.3f);
    const auto before = parameter_state::snapshotOf (processor);

    // restoreState is static and takes the state to write into. An empty block leaves it as it
    // was.
    TolvaneAudioProcessorEditor::restoreState (processor.valueTreeState, {});

    const char garbage[] { 'n', 'o', 't', ' ', 'a', ' ', 't', 'r', 'e', 'e', 0, 3, 1 };
    // A block whose bytes do not form a value tree is ignored.
    TolvaneAudioProcessorEditor::restoreState (processor.valueTreeState, juce::MemoryBlock (garbage, sizeof (garbage)));

    juce::MemoryOutputStream other;
    // This one reads back as a valid tree, but of another type with a lift property, so the
    // restore must check the type and not only parse the block.
    juce::ValueTree ("SomethingElse").setProperty ("lift", 1.0, nullptr).writeToStream (other);
    TolvaneAudioProcessorEditor::restoreState (processor.valueTreeState, other.getMemoryBlock());

    EXPECT_EQ (parameter_state::snapshotOf (processor), before);
    // The state keeps its own tree type after all three attempts.
    EXPECT_TRUE (processor.valueTreeState.state.hasType ("TolvaneState"));
}

TEST_F (EditorTest, AHostPresetRecallShowsWithinOneTick)
{
    auto& e = open();
    ASSERT_EQ (e.presetBox.getSelectedId(), 0);

    // Program 4 should show as id 5.
    processor.setCurrentProgram (4);

    // An edit after the recall: a second recall by the editor would undo it.
    processor_settings::setPlain (processor, "lift", 0.123f);

    tick();
    EXPECT_EQ (e.presetBox.getSelectedId(), 5);
    EXPECT_EQ (e.presetBox.getText(), processor.getProgramName (4));
    // The refresh only shows the program and does not recall it again, so the later lift edit
    // survives.
    EXPECT_NEAR (valueOf (processor, "lift"), 0.123f, 1e-6f);

    // Choosing in the box recalls through the processor.
    e.presetBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (processor.getCurrentProgram(), 1);
}

TEST_F (EditorTest, FewerBandsMoveTheSelectionAndReLayThePage)
{
    setBandCount (processor, 4);
    auto& e = open();
    showAdvanced (e);
    clickSegment (e.bandSelector, 3);
    ASSERT_EQ (e.selectedBand, 3);
    // This edits the LoMid drive while band 3 is selected, so only a later move of the selection
    // to band 1 can bring it onto the knob.
    processor_settings::setPlain (processor, "satDriveLoMid", 0.8f);

    setBandCount (processor, 2);
    tick();

    // The selection at index 3 lies beyond the two remaining bands and moves to the last one,
    // index 1.
    EXPECT_EQ (e.selectedBand, 1);
    EXPECT_EQ (e.lastBandCount, 2);
    ASSERT_EQ (e.bandSelector.getNumSegments(), 2);
    EXPECT_EQ (e.bandSelector.getSegment (0)->getButtonText(), "LOW");
    EXPECT_EQ (e.bandSelector.getSegment (1)->getButtonText(), "LO-MID");
    EXPECT_FALSE (e.bandSelector.getSegment (0)->getToggleState());
    EXPECT_TRUE (e.bandSelector.getSegment (1)->getToggleState());

    // Laid out over the selector's full width: (912 - 4) / 2 = 454 each.
    EXPECT_EQ (e.bandSelector.getSegment (0)->getBounds(), Box (0, 0, 454, 32));
    // The 4-pixel gap gives 454 + 4 = 458 for the second segment.
    EXPECT_EQ (e.bandSelector.getSegment (1)->getBounds(), Box (458, 0, 454, 32));

    // The page-0 knobs edit band 1.
    EXPECT_NEAR (e.driveKnob.getValue(), 0.8, 1e-6);
    EXPECT_EQ (e.spectrum.numBands, 2);

    // The same count again does not rebuild the selector.
    auto* first = e.bandSelector.getSegment (0);
    tick();
    // The same pointer means the segment was not recreated.
    EXPECT_EQ (e.bandSelector.getSegment (0), first);
}

// Runs of crossover-orange pixels across a row of the rendered spectrum: one per crossover line.
static int crossoverLinesIn (const juce::Image& spectrumImage, int y)
{
    // A run of adjacent orange pixels counts once, so a line several pixels wide is one line.
    // Orange here means red beats blue by more than 60 and green by more than 30.
    auto lines = 0;
    auto inLine = false;

    for (int x = 0; x < spectrumImage.getWidth(); ++x)
    {
        const auto c = spectrumImage.getPixelAt (x, y);
        const auto orange = c.getRed() > c.getBlue() + 60 && c.getRed() > c.getGreen() + 30;
        lines += orange && ! inLine ? 1 : 0;
        inLine = orange;
    }

    return lines;
}

TEST (EditorWithoutAudio, TheWindowFollowsTheBandCountAtTheNextRefresh)
{
    // A processor that never processes a block (nor is prepared), as in a standalone without an
    // audio device or a host that has stopped calling a silent track: what the user chooses shows
    // at the next refresh all the same.
    struct Case
    {
        // Used only in the trace that names the failing case.
        const char* name;
        std::function<void (TolvaneAudioProcessor&, TolvaneAudioProcessorEditor&)> choose;
    };

    // Both choices leave the bandCount parameter at plain value 2, meaning three bands, as the
    // assertion after each choice checks.
    const std::vector<Case> cases {
        { "band count segment 3", [] (TolvaneAudioProcessor&, TolvaneAudioProcessorEditor& e) { clickSegment (e.bandCountSelector, 2); } },
        { "preset Multi-Band Character", [] (TolvaneAudioProcessor& p, TolvaneAudioProcessorEditor& e)
          {
              // Finds the preset by name and selects it through the box, where id = index + 1, so
              // the recall goes the way a user's choice would.
              for (int i = 0; i < p.factoryPresets.size(); ++i)
                  if (p.factoryPresets.getReference (i).name == "Multi-Band Character")
                      e.presetBox.setSelectedId (i + 1, juce::sendNotificationSync);
          } },
    };

    // middleDot is the separator expected before the band text at the end of simpleModeText.
    const juce::String middleDot (juce::CharPointer_UTF8 ("\xc2\xb7"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Never prepared and never given a block, so only the parameter can tell the editor the
        // new count.
        TolvaneAudioProcessor processor;
        TolvaneAudioProcessorEditor e (processor);

        click (e.viewToggle);
        clickSegment (e.pageTabs, 2);
        ASSERT_TRUE (e.advancedView);
        ASSERT_EQ (e.lastBandCount, 1);
        ASSERT_TRUE (e.bandGainSliders[0].isVisible());
        ASSERT_FALSE (e.bandGainSliders[1].isVisible());
        // Row 14 of the spectrum image shows no crossover line while there is one band.
        ASSERT_EQ (crossoverLinesIn (ControlRendering::render (e.spectrum), 14), 0);

        c.choose (processor, e);
        ASSERT_FLOAT_EQ (valueOf (processor, "bandCount"), 2.0f);
        // There is no fixture here, so the refresh is called directly.
        e.timerCallback();

        // No block ran: the processor still publishes one band.
        EXPECT_EQ (processor.bandCountIndex.load(), 0);

        // The Output page holds one band-gain slider per band, side by side.
        EXPECT_TRUE (e.bandGainSliders[0].isVisible());
        EXPECT_TRUE (e.bandGainSliders[1].isVisible());
        EXPECT_TRUE (e.bandGainSliders[2].isVisible());
        EXPECT_FALSE (e.bandGainSliders[3].isVisible());
        // The second slider ends before the third begins, so the sliders do not overlap.
        EXPECT_LT (e.bandGainSliders[1].getRight(), e.bandGainSliders[2].getX());

        // The band selector and the spectrum's overlay: three bands, two crossover lines.
        EXPECT_EQ (e.bandSelector.getNumSegments(), 3);
        const auto names = e.spectrum.bandNameLabels();
        ASSERT_EQ (names.size(), 3u);
        EXPECT_EQ (names[2].text, "HI-MID");
        // Three bands draw two crossover lines on the same row.
        EXPECT_EQ (crossoverLinesIn (ControlRendering::render (e.spectrum), 14), 2);

        // The SIMPLE view's heading over the spectrum and its footer name three bands.
        click (e.viewToggle);
        ASSERT_FALSE (e.advancedView);

        juce::StringArray texts;

        for (const auto& t : e.paintedTexts())
            texts.add (t.text);

        EXPECT_TRUE (texts.contains ("3 BAND")) << texts.joinIntoString (" | ");
        EXPECT_FALSE (texts.contains ("1 BAND"));
        // The footer ends with middleDot, two spaces and the band text.
        EXPECT_TRUE (e.simpleModeText().endsWith (middleDot + "  3 BAND")) << e.simpleModeText();
    }
}

TEST_F (EditorTest, BypassButtonAndTheProcessorFlagFollowEachOther)
{
    auto& e = open();

    click (e.bypassButton);
    EXPECT_TRUE (e.bypassButton.getToggleState());
    // The click writes the processor's atomic bypass flag at once.
    EXPECT_TRUE (processor.bypassed.load());

    click (e.bypassButton);
    EXPECT_FALSE (processor.bypassed.load());

    // A flag set from outside reaches the button at the next refresh.
    processor.bypassed = true;
    tick();
    EXPECT_TRUE (e.bypassButton.getToggleState());
    EXPECT_TRUE (processor.bypassed.load());

    processor.bypassed = false;
    tick();
    EXPECT_FALSE (e.bypassButton.getToggleState());
}

TEST_F (EditorTest, TheRefreshCarriesTheProcessorsDisplayValues)
{
    processor_settings::setPlain (processor, "lift", 1.0f);
    auto& e = open();

    // Twenty blocks let the processor publish non-zero levels and a spectrum frame.
    for (int i = 0; i < 20; ++i)
        editor_support::processOneBlock (processor);

    ASSERT_GT (processor.inputLevel.load(), 0.0f);
    tick();

    EXPECT_FLOAT_EQ (e.inputMeter.target, processor.inputLevel.load());
    EXPECT_FLOAT_EQ (e.outputMeter.target, processor.outputLevel.load());
    // The activity target is the processor's value clamped to 0 to 1.
    EXPECT_FLOAT_EQ (e.activityMeter.target, juce::jlimit (0.0f, 1.0f, processor.harmonicActivity.load()));
    EXPECT_GT (e.inputMeter.level, 0.0f);
    EXPECT_LT (e.inputMeter.level, e.inputMeter.target);   // one attack step, not a jump

    // The spectrum got the processor's frame at its sample rate.
    ASSERT_EQ (e.spectrum.latestFrame.size(), spectrumBinCount);
    // The frame holds spectrumBinCount bins, and the sample rate comes from the processor.
    EXPECT_EQ (e.spectrum.sampleRate, 48000.0f);
    std::vector<float> published ((size_t) spectrumBinCount);
    processor.analyser.copySpectrum (published.data(), spectrumBinCount);

    // Every 64th bin matches exactly, so the refresh passes the frame on unchanged.
    for (int k = 0; k < spectrumBinCount; k += 64)
        EXPECT_EQ (e.spectrum.latestFrame[k], published[(size_t) k]) << k;
}

TEST (EditorBeforePlayback, OpensAndRefreshesWithoutASpectrum)
{
    TolvaneAudioProcessor processor;
    TolvaneAudioProcessorEditor editor (processor);

    for (int i = 0; i < 3; ++i)
        editor.timerCallback();

    // No block has run, so no frame exists, and three refreshes leave the spectrum empty without
    // failing.
    EXPECT_TRUE (editor.spectrum.latestFrame.isEmpty());
    EXPECT_EQ (editor.lastBandCount, 1);

    // Rendering the whole editor works with an empty spectrum and gives the full 960-pixel width.
    const auto image = ControlRendering::render (editor);
    EXPECT_EQ (image.getWidth(), 960);
}
