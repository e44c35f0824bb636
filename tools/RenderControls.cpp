// Renders pictures of the editor's controls into a directory (docs/controls by default), at twice
// their size. It needs a window system for the pointer hover and keyboard focus states:
//
//     xvfb-run -a build/tolvane_render_controls docs/controls
//
// It is not run by the tests, so the committed pictures change only when regenerated on purpose.

#include "ActivityMeter.h"
#include "HalvornButton.h"
#include "HalvornKnob.h"
#include "HalvornSegmented.h"
#include "HalvornSlider.h"
#include "HalvornToggle.h"
#include "Palette.h"
#include "SharedTypes.h"
#include "TolvaneSpectrum.h"

#include "DesktopSupport.h"

#include "PngFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

namespace
{
    // Saved pictures are twice the sheet's size: the knob sheet of 620 x 142 becomes a 1240 x 284
    // PNG.
    constexpr float pictureScale = 2.0f;
    // Height of the caption strip under each cell, which every sheet size below adds in once per
    // row.
    constexpr int captionHeight = 18;

    // A window-background sheet holding controls in cells, each with a caption below it.
    class Sheet : public juce::Component
    {
    public:
        // The caller keeps ownership of the control and must keep it alive while the sheet shows
        // it. The caption area starts at the control's bottom edge: a cell at {10, 10, 100, 104}
        // gets its caption at y 114, 18 pixels high.
        void addCell (juce::Component& control, juce::Rectangle<int> bounds, const juce::String& caption)
        {
            control.setBounds (bounds);
            addAndMakeVisible (control);
            captions.push_back ({ caption, bounds.withY (bounds.getBottom()).withHeight (captionHeight) });
        }

        // Only the background and the captions are drawn here; the child controls are painted over
        // this when save calls paintEntireComponent.
        void paint (juce::Graphics& g) override
        {
            g.fillAll (paletteBackground);
            g.setFont (EditorFonts::smallLabel());
            g.setColour (paletteTextDim);

            // Each caption rectangle is widened by 40 pixels on both sides, so a 100-pixel cell
            // gives 180 pixels of text room. Text still too long is cut short with an ellipsis.
            for (const auto& c : captions)
                g.drawText (c.text, c.area.expanded (40, 0), juce::Justification::centred, true);
        }

        // Lets pending messages run after taking focus, so that the focus change can take effect
        // before the picture is painted.
        void focus (juce::Component& control)
        {
            control.grabKeyboardFocus();
            DesktopSupport::pumpMessagesFor (50);
        }

        // The image is created cleared (the last argument). The sheet is painted through a 2x
        // transform, so controls draw at full resolution rather than being scaled up afterwards.
        bool save (const juce::File& file)
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) getWidth() * pictureScale),
                               juce::roundToInt ((float) getHeight() * pictureScale), true);
            {
                // The Graphics lives in its own block so it is gone before the image is written.
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (pictureScale));
                paintEntireComponent (g, false);
            }

            return png_file::write (image, file);
        }

        // Only renderKnobs puts a sheet on the desktop; the other sheets are painted without ever
        // being shown.
        ~Sheet() override
        {
            if (isOnDesktop())
                removeFromDesktop();
        }

    private:
        struct Caption { juce::String text; juce::Rectangle<int> area; };
        // Kept in the order the cells were added; paint draws them in that order.
        std::vector<Caption> captions;
    };

    // Knob display text, rounded to whole percent: 0.3 gives "30%".
    juce::String percentText (double value) { return juce::String (juce::roundToInt (value * 100.0)) + "%"; }

    // One row of six knobs, one per state. The last two states are not only values: the knob at
    // index 4 gets keyboard focus and the one at index 5 gets the pointer. The order of states
    // must therefore match those indices.
    bool renderKnobs (const juce::File& dir, KnobSize size, const char* fileName)
    {
        const struct { double value; const char* caption; } states[] {
            { 0.0, "minimum" }, { 0.3, "0.3" }, { 0.5, "at default 0.5" }, { 1.0, "maximum" },
            { 0.65, "keyboard focus" }, { 0.8, "pointer over" },
        };

        Sheet sheet;
        std::vector<std::unique_ptr<HalvornKnob>> knobs;
        const int cellWidth = 100, cellHeight = 104;
        // Six cells of 100 plus a 10-pixel margin on each side give 620; the height is 104 + 18 +
        // 20 = 142.
        sheet.setSize (cellWidth * (int) std::size (states) + 20, cellHeight + captionHeight + 20);

        for (const auto& state : states)
        {
            auto knob = std::make_unique<HalvornKnob> (size);
            knob->setRange (0.0, 1.0, 0.001);
            knob->setValue (state.value, juce::dontSendNotification);
            knob->valueToText = percentText;
            // Cells run left to right, so the fifth knob (index 4) sits at x = 10 + 400 = 410.
            sheet.addCell (*knob, { 10 + cellWidth * (int) knobs.size(), 10, cellWidth, cellHeight }, state.caption);
            knobs.push_back (std::move (knob));
        }

        // In a window, so that the pointer and the keyboard focus can reach the knobs.
        sheet.setTopLeftPosition (50, 50);
        DesktopSupport::showOnDesktop (sheet, true);
        sheet.focus (*knobs[4]);
        // The point is in sheet coordinates. The sixth knob has bounds {510, 10, 100, 104}, so the
        // pointer goes to (560, 62).
        DesktopSupport::movePointerTo (sheet, knobs[5]->getBounds().getCentre().toFloat());
        return sheet.save (dir.getChildFile (fileName));
    }

    // Five sliders stacked in rows of 24 + 18 = 42 pixels, giving a sheet 5 * 42 + 20 = 230 high.
    // Hover and focus are not shown, since the sheet never goes on the desktop.
    bool renderSliders (const juce::File& dir)
    {
        const struct { double minimum, maximum, value, defaultValue; const char* caption; } states[] {
            { -6.0, 6.0, -6.0, 0.0, "band gain at the minimum (default 0 dB)" },
            { -6.0, 6.0,  0.0, 0.0, "band gain at its default" },
            { -6.0, 6.0,  3.0, 0.0, "band gain +3 dB" },
            { -6.0, 6.0,  6.0, 0.0, "band gain at the maximum" },
            { -12.0, -0.1, -0.3, -0.3, "ceiling at its default -0.3 dB" },
        };

        Sheet sheet;
        std::vector<std::unique_ptr<HalvornSlider>> sliders;
        const int rowHeight = 24 + captionHeight;
        sheet.setSize (260, rowHeight * (int) std::size (states) + 20);

        for (const auto& state : states)
        {
            auto slider = std::make_unique<HalvornSlider>();
            slider->setRange (state.minimum, state.maximum, 0.1);
            slider->setValue (state.value, juce::dontSendNotification);
            // The default is set apart from the value. The first four sliders share a default of 0
            // while their values differ, and the last one sits exactly on its default.
            slider->defaultValue = state.defaultValue;
            sheet.addCell (*slider, { 10, 10 + rowHeight * (int) sliders.size(), 240, 24 }, state.caption);
            sliders.push_back (std::move (slider));
        }

        return sheet.save (dir.getChildFile ("slider.png"));
    }

    bool renderToggles (const juce::File& dir)
    {
        Sheet sheet;
        // Declared after the sheet, so both toggles are destroyed before it.
        HalvornToggle off, on;
        on.setToggleState (true, juce::dontSendNotification);
        sheet.setSize (160, 24 + captionHeight + 20);
        sheet.addCell (off, { 30, 10, 40, 24 }, "off");
        sheet.addCell (on, { 100, 10, 40, 24 }, "on");
        return sheet.save (dir.getChildFile ("toggle.png"));
    }

    // Hover and press cannot come from a real pointer here, as the sheet is not on the desktop.
    // Those looks are forced with setState after the cells are laid out.
    bool renderButtons (const juce::File& dir)
    {
        Sheet sheet;
        HalvornButton idle, hovered, pressed, onButton, onHovered;
        const struct { HalvornButton* button; const char* text; const char* caption; } cells[] {
            { &idle, "UNDO", "off" }, { &hovered, "REDO", "off, pointer over" }, { &pressed, "A", "off, pressed" },
            { &onButton, "BYPASS", "on" }, { &onHovered, "BYPASS", "on, pointer over" },
        };

        // Five cells of 110 pixels plus margins give 570; each button is 96 wide, leaving 14-pixel
        // gaps.
        sheet.setSize (20 + 110 * (int) std::size (cells), 28 + captionHeight + 20);
        int x = 10;

        for (const auto& cell : cells)
        {
            cell.button->setButtonText (cell.text);
            // Only the two buttons shown "on" toggle when clicked; the rest act as plain push
            // buttons.
            cell.button->setClickingTogglesState (cell.button == &onButton || cell.button == &onHovered);
            sheet.addCell (*cell.button, { x, 10, 96, 28 }, cell.caption);
            x += 110;
        }

        onButton.setToggleState (true, juce::dontSendNotification);
        onHovered.setToggleState (true, juce::dontSendNotification);
        hovered.setState (juce::Button::buttonOver);
        pressed.setState (juce::Button::buttonDown);
        onHovered.setState (juce::Button::buttonOver);
        return sheet.save (dir.getChildFile ("button.png"));
    }

    bool renderSegmented (const juce::File& dir)
    {
        Sheet sheet;
        HalvornSegmented bandCount, pages;

        // Segments 1 to 4 carry their own number as id, while the page segments use ids 0 to 2.
        for (int i = 1; i <= 4; ++i)
            bandCount.addSegment (juce::String (i), i);

        pages.addSegment ("Saturator", 0);
        pages.addSegment ("EQ", 1);
        pages.addSegment ("Output", 2);

        // Two rows of 28 + 18, so 2 * 46 + 20 = 112 high.
        sheet.setSize (932, 2 * (28 + captionHeight) + 20);
        sheet.addCell (bandCount, { 10, 10, 912, 28 }, "four segments in 912 pixels, the third lit, the first under the pointer");
        sheet.addCell (pages, { 10, 10 + 28 + captionHeight, 912, 28 }, "three segments in 912 pixels, the first lit");

        // Index 2 is the third segment, labelled "3".
        bandCount.setSelectedIndex (2);
        bandCount.getSegment (0)->setState (juce::Button::buttonOver);
        return sheet.save (dir.getChildFile ("segmented.png"));
    }

    // Two pictures from the same five levels: a vertical row and a horizontal stack. If the
    // vertical picture fails, the horizontal one is not attempted.
    bool renderMeters (const juce::File& dir)
    {
        const float levels[] { 0.0f, 0.3f, 0.75f, 0.9f, 1.0f };

        {
            // Its own block, so this sheet and its meters are destroyed before the horizontal
            // sheet is built.
            Sheet sheet;
            std::vector<std::unique_ptr<ActivityMeter>> meters;
            sheet.setSize (20 + 64 * (int) std::size (levels), 120 + captionHeight + 20);

            for (auto level : levels)
            {
                // Labels alternate by position: levels 0, 0.75 and 1.0 get "IN", while 0.3 and 0.9
                // get "OUT".
                auto meter = std::make_unique<ActivityMeter> (meters.size() % 2 == 0 ? "IN" : "OUT");
                meter->vertical = true;
                meter->level = level;
                sheet.addCell (*meter, { 20 + 64 * (int) meters.size(), 10, 44, 120 }, "level " + juce::String (level));
                meters.push_back (std::move (meter));
            }

            if (! sheet.save (dir.getChildFile ("meter-vertical.png")))
                return false;
        }

        Sheet sheet;
        std::vector<std::unique_ptr<ActivityMeter>> meters;
        // Rows of 16 + 18 = 34, so the sheet is 5 * 34 + 20 = 190 high.
        const int rowHeight = 16 + captionHeight;
        sheet.setSize (908, rowHeight * (int) std::size (levels) + 20);

        for (auto level : levels)
        {
            auto meter = std::make_unique<ActivityMeter> ("ACTIVITY");
            meter->level = level;
            sheet.addCell (*meter, { 10, 10 + rowHeight * (int) meters.size(), 888, 16 }, "level " + juce::String (level));
            meters.push_back (std::move (meter));
        }

        return sheet.save (dir.getChildFile ("meter-horizontal.png"));
    }

    // A made-up mix spectrum: a falling slope with the harmonics of a 110 Hz tone, little below
    // 30 Hz and a steep roll-off above 16 kHz as in real recordings, varying a little from frame
    // to frame.
    void pushSyntheticSpectrum (TolvaneSpectrum& spectrum)
    {
        // A fixed seed gives the same frames on every run and for both spectrum pictures, so
        // regenerated pictures only change when the drawing code does.
        juce::Random random (1234);
        std::vector<float> frame ((size_t) spectrumBinCount);
        const auto rate = 48000.0f;

        for (int f = 0; f < TolvaneSpectrum::historyFrameCount; ++f)
        {
            for (int i = 0; i < spectrumBinCount; ++i)
            {
                // Bin i sits at i * 24000 / binCount Hz, covering 0 up to just under 24 kHz. Bin 0
                // is held at 1 Hz, because the negative power below would be infinite at 0.
                const auto hz = juce::jmax (1.0f, (float) i * rate / (float) (2 * spectrumBinCount));
                // The slope falls from 0.02 at 100 Hz to about 0.004 at 1 kHz.
                auto magnitude = 0.02f * std::pow (hz / 100.0f, -0.7f);

                for (int h = 1; h <= 12; ++h)
                {
                    const auto distance = (hz - 110.0f * (float) h) / 30.0f;
                    // A bump 30 Hz wide at each harmonic, shrinking as 1/h: it adds 0.12 at 110 Hz
                    // and 0.06 at 220 Hz.
                    magnitude += 0.12f / (float) h * std::exp (-distance * distance);
                }

                const auto lowCut = (hz / 30.0f) * (hz / 30.0f);
                // A gentle high-pass: the factor is 0.5 at 30 Hz and 0.2 at 15 Hz.
                magnitude *= lowCut / (1.0f + lowCut);

                if (hz > 16000.0f)
                    magnitude *= std::exp (-std::pow ((hz - 16000.0f) / 1500.0f, 2.0f));

                // A random factor between 0.8 and 1.2 varies each bin; the result is capped at 1.
                frame[(size_t) i] = juce::jmin (1.0f, magnitude * (0.8f + 0.4f * random.nextFloat()));
            }

            spectrum.pushFrame (frame.data(), spectrumBinCount, rate);
        }
    }

    bool renderSpectrum (const juce::File& dir, bool simple)
    {
        Sheet sheet;
        TolvaneSpectrum spectrum;
        spectrum.showBands = true;
        // The simple view gets three bands and the activity strip, the advanced view four bands
        // and no strip.
        spectrum.numBands = simple ? 3 : 4;
        spectrum.showBandActivity = simple;
        pushSyntheticSpectrum (spectrum);

        const auto size = simple ? juce::Point<int> (904, 198) : juce::Point<int> (808, 120);
        // The simple picture's sheet is 924 x 236 before the 2x scale.
        sheet.setSize (size.x + 20, size.y + captionHeight + 20);
        sheet.addCell (spectrum, { 10, 10, size.x, size.y },
                       simple ? "SIMPLE view: 904 x 198, three bands, activity strip"
                              : "ADVANCED view: 808 x 120, four bands, no strip");
        return sheet.save (dir.getChildFile (simple ? "spectrum-simple.png" : "spectrum-advanced.png"));
    }
}

int main (int argc, char** argv)
{
    // Must stay alive for the whole run, since every sheet and control relies on the initialised
    // GUI framework.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // Checked first, as the knob picture needs a real window for focus and pointer hover.
    if (! DesktopSupport::displayAvailable())
    {
        std::cerr << "No display: run this under a window system, e.g. xvfb-run -a " << argv[0] << std::endl;
        return 1;
    }

    // A relative argument is taken from the current directory.
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "docs/controls");

    // An existing directory is fine here; only a failed creation stops the run.
    if (! dir.createDirectory())
    {
        std::cerr << "Cannot create " << dir.getFullPathName() << std::endl;
        return 1;
    }

    // The && chain stops at the first picture that fails, so later pictures are not written and
    // the exit code is 1.
    const auto ok = renderKnobs (dir, KnobSize::Large, "knob-large.png")
                 && renderKnobs (dir, KnobSize::Medium, "knob-medium.png")
                 && renderKnobs (dir, KnobSize::Small, "knob-small.png")
                 && renderSliders (dir)
                 && renderToggles (dir)
                 && renderButtons (dir)
                 && renderSegmented (dir)
                 && renderMeters (dir)
                 && renderSpectrum (dir, true)
                 && renderSpectrum (dir, false);

    return ok ? 0 : 1;
}
