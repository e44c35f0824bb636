#include "ControlRendering.h"
#include "EditorTestSupport.h"
#include "Palette.h"

#include <gtest/gtest.h>

using ControlRendering::over;
using ControlRendering::pixelIs;
using editor_support::click;
using editor_support::clickSegment;
using editor_support::setBandCount;

namespace
{
    using Box = juce::Rectangle<int>;

    // Pixels in an area within a few steps of a colour in every channel: text drawn in that
    // colour leaves at least its fully covered pixels.
    int pixelsOfColour (const juce::Image& image, Box area, juce::Colour colour, int tolerance = 6)
    {
        return ControlRendering::inkIn (image, area, [&] (juce::Colour p)
        {
            return std::abs (p.getRed() - colour.getRed()) <= tolerance
                && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance;
        }).count;
    }

    void showAdvancedThenBand (TolvaneAudioProcessorEditor& editor, int band)
    {
        click (editor.viewToggle);
        clickSegment (editor.bandSelector, band);
    }

    const juce::String dot (juce::CharPointer_UTF8 ("  \xc2\xb7  "));
    const juce::String times (juce::CharPointer_UTF8 ("4\xc3\x97"));
}

//==================================================================================================
// Value texts

TEST (EditorValueTexts, KnobAndSliderTexts)
{
    const struct { const char* suffix; double value; const char* text; bool knob; } cases[] {
        { "%",   0.5,     "50%",       true },
        { "%",   0.125,   "12%",       true },   // 12.5 goes to the even 12
        { "%",   0.135,   "14%",       true },
        { "%",   1.0,     "100%",      true },
        { "ch", -0.5,     "-50%",      true },
        { "ch",  0.25,    "25%",       true },
        { "Hz",  1000.0,  "1000 Hz",   true },
        { "Hz",  20000.0, "20000 Hz",  true },
        { "Hz",  100.5,   "100 Hz",    true },   // halfway to even
        { "dB",  0.0,     "0.0 dB",    true },
        { "dB", -12.0,    "-12.0 dB",  true },
        { "dB",  3.25,    "3.2 dB",    true },
        { "Q",   0.7,     "0.70",      true },
        { "Q",   10.0,    "10.00",     true },
        { "dB", -0.3,     "-0.3 dB",   false },
        { "dB",  6.0,     "6.0 dB",    false },
        { "dB", -12.0,    "-12.0 dB",  false },
        { "",    1.5,     "1.5",       false },
    };

    for (const auto& c : cases)
    {
        const auto toText = c.knob ? TolvaneAudioProcessorEditor::knobValueToText (c.suffix)
                                   : TolvaneAudioProcessorEditor::sliderValueToText (c.suffix);
        EXPECT_EQ (toText (c.value), c.text) << (c.knob ? "knob " : "slider ") << c.suffix << " " << c.value;
    }
}

TEST_F (EditorTest, ControlsShowTheirValueTextsWithTheUnitOnce)
{
    processor_settings::setPlain (processor, "character", -0.5f);
    auto& e = open();

    EXPECT_EQ (e.liftKnob.getTextFromValue (e.liftKnob.getValue()), "50%");
    EXPECT_EQ (e.characterKnob.getTextFromValue (e.characterKnob.getValue()), "-50%");
    EXPECT_EQ (e.preEqKnobs[2].getTextFromValue (e.preEqKnobs[2].getValue()), "1000 Hz");
    EXPECT_EQ (e.postEqKnobs[1].getTextFromValue (e.postEqKnobs[1].getValue()), "0.0 dB");
    EXPECT_EQ (e.ceilingSlider.getTextFromValue (e.ceilingSlider.getValue()), "-0.3 dB");
    EXPECT_EQ (e.bandGainSliders[2].getTextFromValue (6.0), "6.0 dB");
}

TEST (EditorFooterTexts, SimpleStatusLine)
{
    const struct { double lift, character, mix; const char* text; } cases[] {
        { 0.5,  0.0,   1.0,   "LIFT 50%    CHARACTER +0%    MIX 100%" },
        { 0.5, -0.25,  1.0,   "LIFT 50%    CHARACTER -25%    MIX 100%" },
        { 0.0,  1.0,   0.125, "LIFT 0%    CHARACTER +100%    MIX 12%" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TolvaneAudioProcessorEditor::simpleStatusText (c.lift, c.character, c.mix), c.text);
}

TEST_F (EditorTest, SimpleModeTextNamesTheSelectedBandsModeTheBandsAndOversampling)
{
    processor_settings::setPlain (processor, "satModeLoMid", 0.2f);   // Tape
    setBandCount (processor, 2);
    auto& e = open();
    showAdvancedThenBand (e, 1);

    processor_settings::setPlain (processor, "oversample4x", 1.0f);
    EXPECT_EQ (e.simpleModeText(), "TAPE" + dot + "2 BAND" + dot + times);

    processor_settings::setPlain (processor, "oversample4x", 0.0f);
    EXPECT_EQ (e.simpleModeText(), "TAPE" + dot + "2 BAND");

    // The nearest mode of 5 x the value, halfway to even; 0.3 reads TRANSISTOR.
    const struct { float value; const char* name; } cases[] {
        { 0.1f, "TUBE" }, { 0.5f, "TRANSISTOR" }, { 0.3f, "TRANSISTOR" }, { 0.6f, "GERMANIUM" }, { 1.0f, "WAVEFOLD" },
    };

    for (const auto& c : cases)
    {
        processor_settings::setPlain (processor, "satModeLoMid", c.value);
        EXPECT_EQ (e.simpleModeText(), c.name + dot + "2 BAND") << c.value;
    }
}

//==================================================================================================
// Painting

TEST_F (EditorTest, SimpleViewPaintsItsHeaderPanelsAndTexts)
{
    auto& e = open();
    tick();
    const auto image = ControlRendering::render (e);
    ASSERT_EQ (image.getWidth(), 960);
    ASSERT_EQ (image.getHeight(), 640);

    const auto knobPanelLine = over (palettePanel, paletteOutline.withAlpha ((juce::uint8) 0x8c));
    const auto activityLine = over (palettePanel, paletteOutline.withAlpha ((juce::uint8) 0x80));

    ControlRendering::expectPixels (image, {
        { 5, 600, paletteBackground },   // window background between the panels and the footer
        { 300, 3, palettePanel },        // header band
        { 5, 48, paletteOutline },       // header line
        { 5, 612, paletteOutline },      // footer line
        { 600, 100, palettePanel },      // activity panel
        { 100, 400, palettePanel },      // knob panel
        { 480, 500, knobPanelLine },     // the line from LIFT down ...
        { 450, 527, knobPanelLine },     // ... and across between CHARACTER and MIX
        { 600, 116, activityLine },      // rule under the activity panel's header
    }, 40);

    EXPECT_GT (pixelsOfColour (image, { 24, 0, 180, 48 }, paletteText), 20) << "TOLVANE";
    EXPECT_GT (pixelsOfColour (image, { 408, 48, 48, 36 }, paletteTextDim), 5) << "SIMPLE";
    EXPECT_GT (pixelsOfColour (image, { 504, 48, 56, 36 }, paletteTextDim), 5) << "ADVANCED";
    EXPECT_GT (pixelsOfColour (image, { 24, 612, 64, 28 }, paletteTextDim), 5) << "HALVORN";
    EXPECT_GT (pixelsOfColour (image, { 88, 612, 92, 28 }, paletteOrange), 5) << "DRAVEL SERIES";
    EXPECT_GT (pixelsOfColour (image, { 180, 612, 526, 28 }, paletteTextDim), 20) << "status line";
    EXPECT_GT (pixelsOfColour (image, { 706, 612, 230, 28 }, paletteOrange), 5) << "mode text";
    EXPECT_GT (pixelsOfColour (image, { 38, 97, 190, 16 }, paletteText), 5) << "HARMONIC ACTIVITY";
    EXPECT_GT (pixelsOfColour (image, { 848, 97, 74, 16 }, paletteTextDim), 3) << "1 BAND";
    EXPECT_GT (pixelsOfColour (image, { 420, 462, 120, 14 }, paletteTextDim), 3) << "LIFT caption";
    EXPECT_GT (pixelsOfColour (image, { 320, 556, 108, 14 }, paletteTextDim), 3) << "CHARACTER caption";

    // No CPU text in the SIMPLE footer's right end ... and the status follows the knobs.
    EXPECT_EQ (pixelsOfColour (image, { 776, 612, 160, 28 }, paletteTextDim), 0);

    processor_settings::setPlain (processor, "lift", 0.9f);
    const auto changed = ControlRendering::render (e);
    EXPECT_GT (ControlRendering::differingPixels (image, changed, { 180, 612, 526, 28 }).count, 0);
    EXPECT_EQ (ControlRendering::differingPixels (image, changed, { 706, 612, 230, 28 }).count, 0);
}

TEST_F (EditorTest, AdvancedViewPaintsItsPanelsStatusAndThePagesCaptions)
{
    setBandCount (processor, 2);
    auto& e = open();
    click (e.viewToggle);
    ASSERT_TRUE (e.advancedView);
    tick();

    const auto page0 = ControlRendering::render (e);

    ControlRendering::expectPixels (page0, {
        { 300, 3, palettePanel },
        { 320, 300, palettePanel },   // macro panel, left of LIFT
        { 100, 500, palettePanel },   // page panel
        { 24, 500, paletteBackground }, // the page panel is the page area shrunk by 2
        { 5, 600, paletteBackground },
    });

    // Status: CPU and latency at the right end, nothing of the SIMPLE footer.
    EXPECT_GT (pixelsOfColour (page0, { 776, 612, 160, 28 }, paletteTextDim), 10) << "CPU and latency";
    EXPECT_EQ (pixelsOfColour (page0, { 180, 612, 596, 28 }, paletteOrange), 0);

    EXPECT_GT (pixelsOfColour (page0, { 262, 515, 140, 14 }, paletteTextDim), 3) << "DRIVE caption";
    EXPECT_GT (pixelsOfColour (page0, { 556, 539, 144, 12 }, paletteTextDim), 3) << "EXCITER ON";

    clickSegment (e.pageTabs, 1);
    const auto page1 = ControlRendering::render (e);
    EXPECT_GT (pixelsOfColour (page1, { 24, 428, 448, 18 }, paletteTextDim), 10) << "PRE-EMPHASIS";
    EXPECT_GT (pixelsOfColour (page1, { 488, 428, 448, 18 }, paletteTextDim), 10) << "POST-EMPHASIS";
    EXPECT_GT (pixelsOfColour (page1, { 76, 509, 80, 14 }, paletteTextDim), 3) << "LS FREQ caption";
    EXPECT_EQ (pixelsOfColour (page1, { 556, 539, 144, 12 }, paletteTextDim), 0) << "no EXCITER ON off page 0";

    // Four bands, then two: the sliders of bands 3 and 4 are hidden where they were, and so are
    // their captions. HIGH's caption is centred at x 828, clear of LO-MID's (centred at 712).
    setBandCount (processor, 4);
    tick();
    clickSegment (e.pageTabs, 2);
    const Box highCaption { 760, 484, 170, 14 };
    EXPECT_GT (pixelsOfColour (ControlRendering::render (e), highCaption, paletteTextDim), 3) << "HIGH with four bands";

    setBandCount (processor, 2);
    tick();
    const auto page2 = ControlRendering::render (e);

    EXPECT_GT (pixelsOfColour (page2, { 24, 484, 448, 14 }, paletteTextDim), 3) << "LOW";
    EXPECT_GT (pixelsOfColour (page2, { 488, 484, 448, 14 }, paletteTextDim), 3) << "LO-MID";
    EXPECT_EQ (pixelsOfColour (page2, highCaption, paletteTextDim), 0) << "no caption of a hidden slider";
    EXPECT_GT (pixelsOfColour (page2, { 24, 542, 782, 14 }, paletteTextDim), 3) << "CEILING";
    EXPECT_GT (pixelsOfColour (page2, { 806, 510, 92, 12 }, paletteTextDim), 3) << "OVERSAMPLE 4X";
    EXPECT_TRUE (pixelIs (page2, 100, 580, palettePanel));
}

TEST_F (EditorTest, CaptionsAndLabelsAreDrawnWholeClearOfTheControls)
{
    setBandCount (processor, 3);
    auto& e = open();
    tick();
    const auto simple = ControlRendering::render (e);

    click (e.viewToggle);
    tick();
    const auto page0 = ControlRendering::render (e);

    // A text is drawn whole when its area in the window holds as many text pixels as the text
    // drawn alone in an area of the same size, at the same fractions of a pixel, on the colour
    // under it: nothing covers or cuts it.
    const auto wholeTextPixels = [] (const char* text, juce::Rectangle<int> area, juce::Justification justification,
                                     juce::Colour background)
    {
        const auto alone = ControlRendering::textAlone (text, EditorFonts::label(), paletteTextDim, area.getWidth(), area.getHeight(),
                                                        justification, background, true);
        return pixelsOfColour (alone, alone.getBounds(), paletteTextDim);
    };

    const struct { const char* text; const juce::Image& image; Box area; juce::Justification justification; juce::Colour under; } cases[] {
        { "ADVANCED", simple, { 504, 48, 72, 36 },    juce::Justification::centredLeft, paletteBackground },
        { "ADVANCED", page0,  { 504, 48, 72, 36 },    juce::Justification::centredLeft, paletteBackground },
        { "LIFT",     simple, { 420, 462, 120, 14 },  juce::Justification::centred,     palettePanel },
        { "LIFT",     page0,  { 332, 324, 80, 14 },   juce::Justification::centred,     palettePanel },   // below the large disc
        { "MODE",     page0,  { 416, 515, 128, 14 },  juce::Justification::centred,     palettePanel },   // below the box
        { "DRIVE",    page0,  { 262, 515, 140, 14 },  juce::Justification::centred,     palettePanel },
        { "TILT",     page0,  { 262, 583, 140, 14 },  juce::Justification::centred,     palettePanel },   // inside the page panel
        { "EXCITER",  page0,  { 410, 583, 140, 14 },  juce::Justification::centred,     palettePanel },
    };

    for (const auto& c : cases)
    {
        const auto whole = wholeTextPixels (c.text, c.area, c.justification, c.under);
        EXPECT_GT (whole, 10) << c.text;
        EXPECT_EQ (pixelsOfColour (c.image, c.area, paletteTextDim), whole) << c.text << " at " << c.area.toString();
    }

    // TILT and EXCITER lie inside the page panel: its outline runs unbroken under them.
    const auto outline = over (palettePanel, paletteOutline.withAlpha ((juce::uint8) 0xcc));

    for (int x = 262; x < 550; ++x)
        ASSERT_TRUE (pixelIs (page0, x, 601, outline, 4)) << "page panel's bottom edge at x " << x;
}

TEST_F (EditorTest, OnAScreenOfTwiceTheDensityTheStaticPartsAreDrawnAtThatDensity)
{
    // The images the window keeps of its static parts are drawn at the screen's scale: at twice
    // the scale the one-pixel header line covers exactly the two rows 96 and 97, with the
    // header band right above it and the window background right below, as drawing directly
    // would give; an image drawn at the normal scale and enlarged would smear it.
    auto& e = open();
    tick();

    const auto twice = ControlRendering::draw (2 * e.getWidth(), 2 * e.getHeight(), [&e] (juce::Graphics& g)
    {
        g.addTransform (juce::AffineTransform::scale (2.0f));
        e.paintEntireComponent (g, false);
    });

    for (const auto x : { 10, 1000, 1900 })
    {
        EXPECT_TRUE (pixelIs (twice, x, 95, palettePanel, 0)) << x;
        EXPECT_TRUE (pixelIs (twice, x, 96, paletteOutline, 0)) << x;
        EXPECT_TRUE (pixelIs (twice, x, 97, paletteOutline, 0)) << x;
        EXPECT_TRUE (pixelIs (twice, x, 98, paletteBackground, 0)) << x;
    }

    // The spectrum's 0 dB line (y 9 in the display at y 116) likewise: two rows of grid under
    // the band overlay, the plain background above the plot, the overlay alone below the line.
    const auto gridRow = 2 * (116 + 9);
    const auto grid = paletteOutline.withAlpha ((juce::uint8) 0x59);
    const auto overlay = paletteFill.withAlpha ((juce::uint8) 0x8c);
    EXPECT_TRUE (pixelIs (twice, 1000, gridRow - 1, paletteBackground, 1));
    EXPECT_TRUE (pixelIs (twice, 1000, gridRow, over (over (paletteBackground, grid), overlay), 1));
    EXPECT_TRUE (pixelIs (twice, 1000, gridRow + 1, over (over (paletteBackground, grid), overlay), 1));
    EXPECT_TRUE (pixelIs (twice, 1000, gridRow + 2, over (paletteBackground, overlay), 1));
}
