// Every text of the real editor, in both views, on the three pages and with one to four bands,
// measured in the real fonts against the real layout: it fits its rectangle, stays on its panel,
// and no caption lies under another control or under the part of its own control that paints.
// The texts the editor paints itself come from the list paint draws; the texts of the stock
// widgets and of the meters and the spectrum from the rectangles those components draw them in.

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

using editor_support::click;
using editor_support::clickSegment;
using editor_support::setBandCount;

namespace
{
    // page -1 is the SIMPLE view.
    struct Scene
    {
        int page;
        int bands;
    };

    std::string describe (const Scene& s)
    {
        return (s.page < 0 ? std::string ("SIMPLE") : "ADVANCED page " + std::to_string (s.page)) + ", "
             + std::to_string (s.bands) + " bands";
    }

    std::vector<Scene> everyScene()
    {
        std::vector<Scene> scenes;

        for (int bands = 1; bands <= 4; ++bands)
            for (int page = -1; page <= 2; ++page)
                scenes.push_back ({ page, bands });

        return scenes;
    }

    // The part of a control that paints over what lies under it: a knob's disc, a switch's pill,
    // a slider's track with its ticks and thumb, the whole of anything else.
    juce::Rectangle<int> paintedArea (const juce::Component& c)
    {
        if (auto* knob = dynamic_cast<const HalvornKnob*> (&c))
            return knob->discBounds().getSmallestIntegerContainer() + c.getPosition();

        if (dynamic_cast<const HalvornToggle*> (&c) != nullptr)
            return { c.getX(), c.getY() + c.getHeight() / 2 - HalvornToggle::pillHeight / 2, HalvornToggle::pillWidth,
                     HalvornToggle::pillHeight };

        if (dynamic_cast<const HalvornSlider*> (&c) != nullptr)
            return { c.getX(), c.getY() + c.getHeight() / 2 - 4, c.getWidth(), 8 };

        return c.getBounds();
    }

    // The pixels at the four corners of an area all lie inside a rounded panel.
    bool liesOn (juce::Rectangle<int> area, juce::Rectangle<int> panel, float corner)
    {
        if (! panel.contains (area))
            return false;

        juce::Path outline;
        outline.addRoundedRectangle (panel.toFloat(), corner);
        const auto inner = area.toFloat().reduced (0.5f);

        return outline.contains (inner.getTopLeft()) && outline.contains (inner.getTopRight())
            && outline.contains (inner.getBottomLeft()) && outline.contains (inner.getBottomRight());
    }

    std::string name (const juce::Component& c)
    {
        return (c.getTitle() + " " + c.getName()).trim().toStdString();
    }

    // The texts a scene must show, from what a user reads there.
    std::set<juce::String> expectedTexts (const Scene& s)
    {
        std::set<juce::String> texts { "TOLVANE", "SIMPLE", "ADVANCED", "HALVORN", "DRAVEL SERIES", "LIFT", "CHARACTER", "MIX" };

        if (s.page < 0)
        {
            texts.insert ({ "HARMONIC ACTIVITY", juce::String (s.bands) + " BAND" });
            return texts;
        }

        if (s.page == 0)
            texts.insert ({ "DRIVE", "MODE", "HARM RED", "TILT", "EXCITER", "EXCITER ON" });
        else if (s.page == 1)
            texts.insert ({ "PRE-EMPHASIS", "POST-EMPHASIS", "LS FREQ", "LS GAIN", "BELL FREQ", "BELL GAIN", "Q", "HS FREQ", "HS GAIN" });
        else
        {
            for (int b = 0; b < s.bands; ++b)
                texts.insert (bandNames[(size_t) b]);

            texts.insert ({ "CEILING", "OVERSAMPLE 4X" });
        }

        return texts;
    }

    // A fresh editor in the scene (the band count set before it opens), with the live texts at
    // their longest: every macro at a full-scale value, the CPU load at 100 %, oversampling on.
    TolvaneAudioProcessorEditor& openIn (const Scene& s, TolvaneAudioProcessor& processor,
                                         std::unique_ptr<TolvaneAudioProcessorEditor>& editor)
    {
        setBandCount (processor, s.bands);
        editor = std::make_unique<TolvaneAudioProcessorEditor> (processor);
        auto& e = *editor;

        processor_settings::setPlain (processor, "lift", 1.0f);
        processor_settings::setPlain (processor, "character", -1.0f);
        processor_settings::setPlain (processor, "mix", 1.0f);
        processor_settings::setPlain (processor, "oversample4x", 1.0f);
        processor.cpuLoadPercent = 100.0f;

        if (s.page >= 0)
        {
            click (e.viewToggle);
            clickSegment (e.pageTabs, s.page);
        }

        return e;
    }

    // The text in the font is no wider and no higher than the area.
    ::testing::AssertionResult fitsIn (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area)
    {
        const auto width = font.getStringWidthFloat (text);

        if (width <= area.getWidth() && font.getHeight() <= area.getHeight())
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "\"" << text << "\" takes " << width << " x " << font.getHeight()
                                             << " px, the area " << area.getWidth() << " x " << area.getHeight();
    }

    ::testing::AssertionResult fitsIn (const juce::Font& font, const juce::String& text, juce::Rectangle<int> area)
    {
        return fitsIn (font, text, area.toFloat());
    }

    // The rectangle JUCE's text button draws its caption in (LookAndFeel_V2::drawButtonText,
    // which the palette's look-and-feels keep): the button less a side indent of the smaller of
    // 0.6 of the font height and 2 plus half the corner size, and less a top and bottom indent of
    // the smaller of 4 pixels and 0.3 of the height.
    juce::Rectangle<int> buttonTextArea (juce::TextButton& button, const juce::Font& font)
    {
        const auto yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
        const auto cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
        const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
        const auto indent = juce::jmin (fontHeight, 2 + cornerSize / 2);

        return { indent, yIndent, button.getWidth() - 2 * indent, button.getHeight() - 2 * yIndent };
    }

    void expectButtonTextsFit (juce::TextButton& button, std::initializer_list<juce::String> texts)
    {
        if (! button.isVisible())
            return;

        const auto font = button.getLookAndFeel().getTextButtonFont (button, button.getHeight());
        const auto area = buttonTextArea (button, font);

        for (const auto& text : texts)
            EXPECT_TRUE (fitsIn (font, text, area));
    }

    // A combo box shows its text in its label, inside the label's border, in the label's font.
    void expectItemTextsFit (juce::ComboBox& box)
    {
        if (! box.isVisible())
            return;

        juce::Label* label = nullptr;

        for (auto* child : box.getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child))
                label = l;

        ASSERT_NE (label, nullptr);

        const auto font = label->getLookAndFeel().getLabelFont (*label);
        const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds());
        ASSERT_GT (box.getNumItems(), 0);

        for (int i = 0; i < box.getNumItems(); ++i)
            EXPECT_TRUE (fitsIn (font, box.getItemText (i), area)) << "in a box " << box.getWidth() << " px wide";
    }

    void expectLabelsFit (const std::vector<TolvaneSpectrum::AxisLabel>& labels, const juce::Font& font,
                          juce::Rectangle<float> display, const char* what)
    {
        for (const auto& label : labels)
        {
            EXPECT_TRUE (fitsIn (font, label.text, label.area)) << what;
            EXPECT_TRUE (display.contains (label.area)) << what << " " << label.text << " at " << label.area.toString()
                                                        << " leaves the display " << display.toString();
        }
    }
}

TEST_F (EditorTest, EveryTextTheEditorPaintsFitsItsRectangleAndStaysOnItsPanelClearOfTheControls)
{
    for (const auto& scene : everyScene())
    {
        SCOPED_TRACE (describe (scene));

        auto& e = openIn (scene, processor, editor);

        const auto texts = e.paintedTexts();

        std::set<juce::String> shown;

        for (const auto& t : texts)
            shown.insert (t.text);

        for (const auto& expected : expectedTexts (scene))
            EXPECT_EQ (shown.count (expected), 1u) << "\"" << expected << "\" is not painted";

        std::vector<const juce::Component*> controls;

        for (auto* c : e.getChildren())
            if (c->isVisible())
                controls.push_back (c);

        // What the window paints for a text to stand on: the panels of the view, and the bands
        // across the window (header, view strip, footer).
        const auto w = e.getWidth(), h = e.getHeight();
        const std::vector<juce::Rectangle<int>> paintedPanels = scene.page >= 0
            ? std::vector<juce::Rectangle<int>> { e.macroPanel, e.pageArea.reduced (2) }
            : std::vector<juce::Rectangle<int>> { e.activityPanel, e.knobPanel };
        const std::vector<juce::Rectangle<int>> windowBands { { 0, 0, w, 48 }, { 0, 48, w, 36 }, { 0, h - 28, w, 28 } };

        for (size_t i = 0; i < texts.size(); ++i)
        {
            const auto& t = texts[i];
            const auto what = "\"" + t.text.toStdString() + "\" at " + t.area.toString().toStdString();

            EXPECT_TRUE (fitsIn (t.font, t.text, t.area)) << what;

            EXPECT_TRUE (e.getLocalBounds().contains (t.area)) << what << " leaves the window";
            EXPECT_TRUE (liesOn (t.area, t.panel, t.panelCorner)) << what << " leaves its panel " << t.panel.toString();

            // A caption stands on the painted panel its control sits on; any other text on a
            // painted panel or on one of the window's bands.
            const auto isPainted = std::find (paintedPanels.begin(), paintedPanels.end(), t.panel) != paintedPanels.end();
            const auto isBand = std::find (windowBands.begin(), windowBands.end(), t.panel) != windowBands.end();

            if (t.control != nullptr)
                EXPECT_TRUE (isPainted && t.panel.contains (t.control->getBounds().getCentre()))
                    << what << " names a control at " << t.control->getBounds().toString() << " from the panel " << t.panel.toString();
            else
                EXPECT_TRUE (isPainted || isBand) << what << " stands on " << t.panel.toString() << ", which the window does not paint";

            for (auto* c : controls)
            {
                if (c == t.control)
                {
                    EXPECT_FALSE (t.area.intersects (paintedArea (*c))) << what << " lies under its own control's "
                                                                        << paintedArea (*c).toString();
                }
                else
                {
                    EXPECT_FALSE (t.area.intersects (c->getBounds())) << what << " lies under " << name (*c) << " at "
                                                                      << c->getBounds().toString();
                }
            }

            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE (t.area.intersects (texts[j].area)) << what << " overlaps \"" << texts[j].text << "\"";
        }

        // The SIMPLE footer names the selected band's mode: each of the six fits.
        if (scene.page < 0)
        {
            for (int mode = 0; mode < 6; ++mode)
            {
                processor_settings::setPlain (processor, "satModeLow", (float) mode / 5.0f);

                for (const auto& t : e.paintedTexts())
                {
                    if (t.live)
                    {
                        EXPECT_TRUE (fitsIn (t.font, t.text, t.area));
                    }
                }
            }
        }

        editor.reset();
    }
}

TEST_F (EditorTest, EveryTextOfTheStockWidgetsMetersAndSpectrumFitsWhereItIsDrawn)
{
    for (const auto& scene : everyScene())
    {
        SCOPED_TRACE (describe (scene));

        auto& e = openIn (scene, processor, editor);

        // Header buttons, with both letters of the A/B switch.
        expectButtonTextsFit (e.undoButton, { "UNDO" });
        expectButtonTextsFit (e.redoButton, { "REDO" });
        expectButtonTextsFit (e.bypassButton, { "BYPASS" });
        expectButtonTextsFit (e.compareButton, { "A", "B" });

        // Segments of the selectors on show.
        for (auto* selector : { &e.bandCountSelector, &e.pageTabs, &e.bandSelector })
            if (selector->isVisible())
                for (int i = 0; i < selector->getNumSegments(); ++i)
                    expectButtonTextsFit (*selector->getSegment (i), { selector->getSegment (i)->getButtonText() });

        // Every preset name and every mode name, whichever is chosen.
        expectItemTextsFit (e.presetBox);
        expectItemTextsFit (e.modeBox);

        for (auto* meter : { &e.inputMeter, &e.outputMeter, &e.activityMeter })
        {
            if (! meter->isVisible())
                continue;

            const auto area = meter->captionArea();
            EXPECT_TRUE (fitsIn (meter->captionFont(), meter->label, area));
            EXPECT_TRUE (meter->getLocalBounds().contains (area)) << meter->label;
        }

        // The spectrum's labels stay on the display and clear of each other.
        e.timerCallback();
        auto labels = e.spectrum.axisLabels();
        const auto names = e.spectrum.bandNameLabels();
        ASSERT_EQ ((int) names.size(), scene.bands);

        const auto display = e.spectrum.getLocalBounds().toFloat();
        expectLabelsFit (labels, e.spectrum.getAxisFont(), display, "axis label");
        expectLabelsFit (names, e.spectrum.getBandFont(), display, "band name");

        labels.insert (labels.end(), names.begin(), names.end());

        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE (labels[i].area.intersects (labels[j].area))
                    << labels[i].text << " at " << labels[i].area.toString() << " overlaps " << labels[j].text << " at "
                    << labels[j].area.toString();

        editor.reset();
    }
}
