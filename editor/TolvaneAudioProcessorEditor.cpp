#include "TolvaneAudioProcessorEditor.h"

#include "LayerImage.h"
#include "Palette.h"
#include "SharedTypes.h"
#include "TolvaneAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // Nearest integer of a single-precision product, halfway cases to the even neighbour (lrint
    // under the default rounding mode).
    int nearestInt (float value) noexcept
    {
        return (int) std::lrint (value);
    }

    const juce::String emDashSeparator { juce::CharPointer_UTF8 (" \xe2\x80\x94 ") };
    const juce::String middleDotSeparator { juce::CharPointer_UTF8 ("  \xc2\xb7  ") };
    const juce::String fourTimes { juce::CharPointer_UTF8 ("4\xc3\x97") };

    // An attachment of a control to a parameter, or none when the ID names no parameter.
    template <typename Attachment, typename Control>
    std::unique_ptr<Attachment> attach (juce::AudioProcessorValueTreeState& state, const juce::String& id, Control& control)
    {
        if (state.getParameter (id) == nullptr)
            return {};

        return std::make_unique<Attachment> (state, id, control);
    }

    // Set-up rows of the seven knobs of one equaliser.
    struct EqKnobRow
    {
        const char* title;
        double minimum, maximum, interval, defaultValue;
        const char* suffix;
    };

    constexpr EqKnobRow eqKnobRows[] {
        { "Low Shelf Freq",     20.0,   500.0,  1.0,   100.0, "Hz" },
        { "Low Shelf Gain",    -12.0,    12.0,  0.1,     0.0, "dB" },
        { "Bell Freq",         200.0,  8000.0,  1.0,  1000.0, "Hz" },
        { "Bell Gain",         -12.0,    12.0,  0.1,     0.0, "dB" },
        { "Bell Q",              0.1,    10.0,  0.1,   0.707, "Q"  },
        { "High Shelf Freq",  2000.0, 20000.0,  1.0,  8000.0, "Hz" },
        { "High Shelf Gain",   -12.0,    12.0,  0.1,     0.0, "dB" },
    };

    constexpr const char* bandGainTitles[] { "Low Band Gain", "Lo-Mid Band Gain", "Hi-Mid Band Gain", "High Band Gain" };

    constexpr const char* eqCaptions[] { "LS FREQ", "LS GAIN", "BELL FREQ", "BELL GAIN", "Q", "HS FREQ", "HS GAIN" };
}

//==================================================================================================
TolvaneAudioProcessorEditor::TolvaneAudioProcessorEditor (TolvaneAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processorRef (owner)
{
    setLookAndFeel (&lookAndFeel);
    setResizable (false, false);
    setSize (editorWidth, editorHeight);

    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 400);

    createAttachments();

    setupKnob (liftKnob,      "lift",          "Lift",      0.0, 1.0, 0.001, 0.5, "%");
    setupKnob (characterKnob, "character",     "Character", -1.0, 1.0, 0.001, 0.0, "ch");
    setupKnob (mixKnob,       "mix",           "Mix",       0.0, 1.0, 0.001, 1.0, "%");
    setupKnob (driveKnob,     "satDriveLow",   "Drive",     0.0, 1.0, 0.001, 0.5, "%");
    setupKnob (harmRedKnob,   "satHarmRedLow", "Harm Red",  0.0, 1.0, 0.001, 0.7, "%");
    setupKnob (tiltKnob,      "tiltAmount",    "Tilt",      0.0, 1.0, 0.001, 0.5, "%");
    setupKnob (exciterKnob,   "exciterAmount", "Exciter",   0.0, 1.0, 0.001, 0.0, "%");

    juce::StringArray modeNames;

    for (auto* name : saturationModeNames)
        modeNames.add (name);

    modeBox.addItemList (modeNames, 1);
    modeBox.setColour (juce::ComboBox::outlineColourId, paletteOutline);
    addAndMakeVisible (modeBox);

    addAndMakeVisible (exciterToggle);
    setTitleAndTooltip (exciterToggle, "Exciter", "Enables the exciter stage");

    const auto setupEqKnobs = [this] (std::array<HalvornKnob, 7>& knobs, const juce::String& prefix)
    {
        for (size_t e = 0; e < knobs.size(); ++e)
        {
            const auto& row = eqKnobRows[e];
            setupKnob (knobs[e], prefix + eqSuffixes[e], row.title, row.minimum, row.maximum, row.interval, row.defaultValue, row.suffix);
        }
    };

    setupEqKnobs (preEqKnobs, "preEq");
    setupEqKnobs (postEqKnobs, "postEq");

    setupLinearSlider (ceilingSlider, "outputCeiling", "Output Ceiling", -12.0, -0.1, 0.1, -0.3, "dB");

    for (size_t b = 0; b < bandGainSliders.size(); ++b)
        setupLinearSlider (bandGainSliders[b], juce::String ("bandGain") + bandSuffixes[b], bandGainTitles[b],
                           -6.0, 6.0, 0.1, 0.0, "dB");

    addAndMakeVisible (oversampleToggle);
    setTitleAndTooltip (oversampleToggle, "Oversample 4x", "Runs the saturator at 4x sample rate");

    addAndMakeVisible (viewToggle);
    setTitleAndTooltip (viewToggle, "View", "Switch between Simple and Advanced");
    viewToggle.onClick = [this] { onViewClicked(); };

    setupBandCountSelector();

    pageTabs.addSegment ("Saturator", 0);
    pageTabs.addSegment ("EQ", 1);
    pageTabs.addSegment ("Output", 2);
    pageTabs.onChange = [this] (int page) { onPageSelected (page); };
    pageTabs.setSelectedIndex (0);
    addAndMakeVisible (pageTabs);

    bandSelector.onChange = [this] (int band) { onBandSelected (band); };
    addAndMakeVisible (bandSelector);

    // A preset without a name gets no entry; the IDs of the others stay index + 1.
    for (int i = 0; i < processorRef.factoryPresets.size(); ++i)
        if (const auto& name = processorRef.factoryPresets.getReference (i).name; name.isNotEmpty())
            presetBox.addItem (name, i + 1);

    presetBox.setSelectedId (processorRef.getCurrentProgram() + 1, juce::dontSendNotification);
    presetBox.setColour (juce::ComboBox::backgroundColourId, paletteFill);
    presetBox.setColour (juce::ComboBox::textColourId, paletteText);
    presetBox.setColour (juce::ComboBox::outlineColourId, paletteOutline);
    presetBox.onChange = [this] { onPresetChanged(); };
    addAndMakeVisible (presetBox);

    undoButton.setButtonText ("UNDO");
    undoButton.onClick = [this] { onUndoClicked(); };
    addAndMakeVisible (undoButton);

    redoButton.setButtonText ("REDO");
    redoButton.onClick = [this] { onRedoClicked(); };
    addAndMakeVisible (redoButton);

    bypassButton.setButtonText ("BYPASS");
    bypassButton.setClickingTogglesState (true);
    bypassButton.onClick = [this] { onBypassClicked(); };
    addAndMakeVisible (bypassButton);

    compareButton.setButtonText ("A");
    compareButton.onClick = [this] { onCompareClicked(); };
    addAndMakeVisible (compareButton);

    inputMeter.vertical = true;
    outputMeter.vertical = true;

    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);
    addAndMakeVisible (activityMeter);
    addAndMakeVisible (spectrum);

    selectBand (0);

    shownBandCountIndex = bandCountIndexOfParameter();
    const auto bands = shownBandCountIndex + 1;

    for (int i = 0; i < bands; ++i)
        bandSelector.addSegment (bandNames[(size_t) i], i);

    lastBandCount = bands;
    advancedView = false;
    currentPage = 0;
    selectedBand = 0;

    spectrum.setBandOverlay (bands, true);

    // The size was set before the controls existed, and each control was made visible as it was
    // added. Laying out again now that they all exist hides those the SIMPLE view does not show,
    // so no control without a place on screen can take the keyboard focus or be listed to a
    // screen reader.
    resized();

    startTimer (timerIntervalMs);
}

TolvaneAudioProcessorEditor::~TolvaneAudioProcessorEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

//==================================================================================================
void TolvaneAudioProcessorEditor::setupKnob (HalvornKnob& knob, const juce::String& parameterId, const juce::String& title,
                                             double minimum, double maximum, double interval, double defaultValue,
                                             const juce::String& suffix)
{
    knob.setRange (minimum, maximum, interval);
    knob.defaultValue = defaultValue;
    knob.setDoubleClickReturnValue (true, defaultValue);
    knob.setTextValueSuffix (suffix);
    knob.valueToText = knobValueToText (suffix);
    addAndMakeVisible (knob);
    setTitleAndTooltip (knob, title, "Automates " + parameterId);
}

void TolvaneAudioProcessorEditor::setupLinearSlider (HalvornSlider& slider, const juce::String& parameterId, const juce::String& title,
                                                     double minimum, double maximum, double interval, double defaultValue,
                                                     const juce::String& suffix)
{
    slider.setRange (minimum, maximum, interval);
    slider.defaultValue = defaultValue;
    slider.setDoubleClickReturnValue (true, defaultValue);

    // The unit goes only into the text function, so the value text carries it once.
    slider.textFromValueFunction = sliderValueToText (suffix);
    addAndMakeVisible (slider);
    setTitleAndTooltip (slider, title, "Automates " + parameterId);
}

void TolvaneAudioProcessorEditor::setTitleAndTooltip (juce::Component& component, const juce::String& title,
                                                      const juce::String& description)
{
    component.setTitle (title);
    component.setDescription (description);

    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&component))
        client->setTooltip (description.isEmpty() ? title : title + emDashSeparator + description);
}

std::function<juce::String (double)> TolvaneAudioProcessorEditor::knobValueToText (const juce::String& suffix)
{
    return [suffix] (double value) -> juce::String
    {
        if (suffix == "Hz")
            return juce::String (juce::roundToInt (value)) + " Hz";

        if (suffix == "dB")
            return juce::String (value, 1) + " dB";

        if (suffix == "Q")
            return juce::String (value, 2);

        return juce::String (juce::roundToInt (value * 100.0)) + "%";
    };
}

std::function<juce::String (double)> TolvaneAudioProcessorEditor::sliderValueToText (const juce::String& suffix)
{
    return [suffix] (double value) -> juce::String
    {
        if (suffix == "dB")
            return juce::String (value, 1) + " dB";

        return juce::String (value, 1);
    };
}

//==================================================================================================
void TolvaneAudioProcessorEditor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    const auto headerHeight = juce::jmin (h, 48);
    const auto y0 = (headerHeight - 26) / 2;
    const auto viewStrip = juce::jmin (36, h - headerHeight);
    const auto contentTop = headerHeight + viewStrip + 8;
    const auto cw = juce::jmax (0, w - 48);
    const auto footerHeight = juce::jmin (28, h - headerHeight - viewStrip);
    const auto contentHeight = h - headerHeight - viewStrip - footerHeight - 16;

    // Header row, both views. The buttons and boxes are wide enough for their longest text at
    // the stock widgets' fonts: "BYPASS", the longest preset name and "Germanium".
    compareButton.setBounds (w - 148, y0, 40, 26);
    bypassButton.setBounds (w - 228, y0, 72, 26);
    redoButton.setBounds (w - 296, y0, 60, 26);
    undoButton.setBounds (w - 364, y0, 60, 26);

    if (advancedView)
    {
        modeBox.setVisible (false);
        presetBox.setBounds (w - 614, y0, 212, 26);
    }
    else
    {
        modeBox.setVisible (true);
        modeBox.setBounds (w - 506, y0, 128, 26);
        presetBox.setBounds (w - 726, y0, 212, 26);
    }

    const juce::Rectangle<int> viewToggleBounds (w / 2 - 16, headerHeight + viewStrip / 2 - 8, 32, 16);

    if (! advancedView)
    {
        spectrum.setVisible (true);
        spectrum.showBandActivity = true;
        bandCountSelector.setVisible (false);
        pageTabs.setVisible (false);
        inputMeter.setVisible (false);
        outputMeter.setVisible (false);
        activityMeter.setVisible (true);

        showPage (-1);
        modeBox.setVisible (true);

        viewToggle.setBounds (viewToggleBounds);

        activityPanel = { 24, contentTop, cw, 250 };
        spectrum.setBounds (28, activityPanel.getY() + 24, cw - 8, activityPanel.getHeight() - 52);
        activityMeter.setBounds (activityPanel.getX() + 12, activityPanel.getBottom() - 22, activityPanel.getWidth() - 24, 16);

        knobPanel = { 24, activityPanel.getBottom() + 16, cw, 226 };
        liftKnob.setBounds (cw / 2 - 36, knobPanel.getY() + 14, 120, 104);
        characterKnob.setBounds (knobPanel.getX() + knobPanel.getWidth() / 2 - 160, liftKnob.getBottom() + 8, 108, 86);
        mixKnob.setBounds (knobPanel.getX() + knobPanel.getWidth() / 2 + 52, liftKnob.getBottom() + 8, 108, 86);
        return;
    }

    spectrum.setVisible (true);
    spectrum.showBandActivity = false;
    bandCountSelector.setVisible (true);
    pageTabs.setVisible (true);
    inputMeter.setVisible (true);
    outputMeter.setVisible (true);
    activityMeter.setVisible (true);

    viewToggle.setBounds (viewToggleBounds);
    spectrum.setBounds (76, contentTop, cw - 104, 120);
    inputMeter.setBounds (24, contentTop, 44, 120);
    outputMeter.setBounds (cw - 20, contentTop, 44, 120);
    activityMeter.setBounds (24, contentTop + 124, cw, 28);
    // The large LIFT disc sits 4 pixels higher than the other two, so that the three captions
    // share one strip below it.
    liftKnob.setBounds (cw / 2 - 124, contentTop + 162, 80, 76);
    characterKnob.setBounds (cw / 2 - 16, contentTop + 166, 80, 76);
    mixKnob.setBounds (cw / 2 + 92, contentTop + 166, 80, 76);
    macroPanel = { liftKnob.getX() - 16, contentTop + 160, mixKnob.getRight() + 32 - liftKnob.getX(), 88 };
    bandCountSelector.setBounds (24, macroPanel.getBottom() + 8, cw, 32);
    pageTabs.setBounds (24, bandCountSelector.getY() + 40, cw, 32);

    const auto pageTop = pageTabs.getY() + 40;
    pageArea = { 24, pageTop, cw, contentTop + juce::jmax (0, contentHeight) - pageTop };

    if (pageArea.getHeight() > 0)
    {
        // Page 0: band selector, then two rows of saturation controls, each row with its
        // captions under the discs, inside the page panel. The mode box and the exciter switch
        // are centred on the discs of their rows.
        const auto k = cw / 2 - 194;
        const auto r = pageArea.getY() + 35;

        bandSelector.setBounds (24, pageArea.getY(), cw, 32);
        driveKnob.setBounds (k, r, 140, 56);
        modeBox.setBounds (k + 154, r + 14, 128, 28);
        harmRedKnob.setBounds (k + 296, r, 140, 56);
        tiltKnob.setBounds (k, r + 68, 140, 56);
        exciterKnob.setBounds (k + 148, r + 68, 140, 56);
        exciterToggle.setBounds (k + 350, r + 88, 32, 16);

        // Page 1: the two equalisers side by side.
        const auto hw = (juce::jmax (0, pageArea.getWidth()) - 16) / 2;
        const auto gh = juce::jmax (0, pageArea.getHeight() - 8);
        layoutEqGrid ({ pageArea.getX(), pageArea.getY() + 4, hw, gh }, preEqKnobs);
        layoutEqGrid ({ pageArea.getX() + 16 + hw, pageArea.getY() + 4, hw, gh }, postEqKnobs);

        // Page 2: one band-gain slider per active band, the ceiling and the oversampling switch.
        if (currentPage != 2)
        {
            for (auto& slider : bandGainSliders)
                slider.setVisible (false);

            ceilingSlider.setVisible (false);
            oversampleToggle.setVisible (false);
        }
        else
        {
            const auto n = shownBandCountIndex + 1;
            const auto sw = (juce::jmax (0, pageArea.getWidth()) - 16 * n + 16) / n;

            for (int i = 0; i < (int) bandGainSliders.size(); ++i)
            {
                auto& slider = bandGainSliders[(size_t) i];

                if (i < n)
                {
                    slider.setBounds (pageArea.getX() + i * (sw + 16), pageArea.getY() + 8, sw, 62);
                    slider.setVisible (true);
                }
                else
                {
                    slider.setVisible (false);
                }
            }

            ceilingSlider.setBounds (pageArea.getX(), pageArea.getY() + 80, cw - 130, 48);
            oversampleToggle.setBounds (pageArea.getX() + cw - 100, pageArea.getY() + 94, 32, 16);
        }
    }

    showPage (currentPage);
}

void TolvaneAudioProcessorEditor::layoutEqGrid (juce::Rectangle<int> area, std::array<HalvornKnob, 7>& knobs)
{
    constexpr int knobWidth = 80;
    constexpr int knobHeight = 70;
    constexpr int gap = 8;
    constexpr int gridTop = 18;

    const auto cx = area.getX() + area.getWidth() / 2;
    const auto row1 = area.getY() + gridTop;
    const auto row2 = row1 + knobHeight + gap;

    for (int i = 0; i < 4; ++i)
        knobs[(size_t) i].setBounds (cx - (3 * gap + 4 * knobWidth) / 2 + i * (knobWidth + gap), row1, knobWidth, knobHeight);

    for (int j = 0; j < 3; ++j)
        knobs[(size_t) (4 + j)].setBounds (cx - gap - 120 + j * (knobWidth + gap), row2, knobWidth, knobHeight);
}

void TolvaneAudioProcessorEditor::showPage (int page)
{
    // Every layout ends here: whatever moves or shows, the panels and captions follow it.
    layoutChanged();

    const std::initializer_list<juce::Component*> saturatorPage { &bandSelector, &driveKnob, &modeBox, &harmRedKnob,
                                                                  &tiltKnob, &exciterKnob, &exciterToggle };

    for (auto* c : saturatorPage)
        c->setVisible (page == 0);

    for (size_t i = 0; i < preEqKnobs.size(); ++i)
    {
        preEqKnobs[i].setVisible (page == 1);
        postEqKnobs[i].setVisible (page == 1);
    }

    ceilingSlider.setVisible (page == 2);
    oversampleToggle.setVisible (page == 2);

    // On page 2 the layout has already shown the sliders of the active bands.
    if (page != 2)
        for (auto& slider : bandGainSliders)
            slider.setVisible (false);
}

//==================================================================================================
int TolvaneAudioProcessorEditor::paintedBottom (const juce::Component& control)
{
    if (auto* knob = dynamic_cast<const HalvornKnob*> (&control))
        return control.getY() + (int) std::ceil (knob->discBounds().getBottom());

    // The track with its centre tick, the default marker and the thumb.
    if (dynamic_cast<const HalvornSlider*> (&control) != nullptr)
        return control.getY() + control.getHeight() / 2 + 4;

    return control.getBottom();
}

void TolvaneAudioProcessorEditor::addCaptionRow (std::vector<PaintedText>& texts,
                                                 std::initializer_list<std::pair<const juce::Component*, const char*>> row,
                                                 juce::Rectangle<int> panel) const
{
    // One strip for the whole row: the bottom 14 pixels of its controls, or the 14 pixels just
    // below the lowest thing one of them paints when that reaches further down. Each caption
    // spans its control, as far as the panel reaches. A hidden control gets no caption and does
    // not move the strip.
    constexpr int stripHeight = 14;
    auto top = std::numeric_limits<int>::min();

    for (const auto& [control, text] : row)
        if (control->isVisible())
            top = juce::jmax (top, control->getBottom() - juce::jmin (stripHeight, control->getHeight()), paintedBottom (*control));

    for (const auto& [control, text] : row)
        if (control->isVisible())
            texts.push_back ({ text, juce::Rectangle<int> (control->getX(), top, control->getWidth(), stripHeight).getIntersection (panel),
                               EditorFonts::label(),
                               juce::Justification::centred, paletteTextDim, panel, panelCorner, control, false });
}

std::vector<TolvaneAudioProcessorEditor::PaintedText> TolvaneAudioProcessorEditor::paintedTexts() const
{
    auto texts = staticTexts();
    const auto live = liveTexts();
    texts.insert (texts.end(), live.begin(), live.end());
    return texts;
}

std::vector<TolvaneAudioProcessorEditor::PaintedText> TolvaneAudioProcessorEditor::liveTexts() const
{
    // The status at the right of the footer, after the brand and the family.
    const auto [footerBand, footer, brandWidth, seriesWidth] = footerLayout();
    const auto restX = footer.getX() + brandWidth + seriesWidth;
    const auto rest = footer.getWidth() - brandWidth - seriesWidth;
    const auto label = EditorFonts::label();

    std::vector<PaintedText> texts;

    if (advancedView)
    {
        const auto statusWidth = juce::jmin (160, rest);
        texts.push_back ({ advancedStatusText(), { restX + rest - statusWidth, footer.getY(), statusWidth, 28 }, label,
                           juce::Justification::centredRight, paletteTextDim, footerBand, 0.0f, nullptr, true });
    }
    else if (rest > 0)
    {
        const auto modeWidth = juce::jmin (230, rest);
        texts.push_back ({ simpleStatusText (liftKnob.getValue(), characterKnob.getValue(), mixKnob.getValue()),
                           { restX, footer.getY(), juce::jmax (0, rest - 230), 28 }, label, juce::Justification::centredLeft,
                           paletteTextDim, footerBand, 0.0f, nullptr, true });
        texts.push_back ({ simpleModeText(), { restX + rest - modeWidth, footer.getY(), modeWidth, 28 }, label,
                           juce::Justification::centredRight, paletteOrange, footerBand, 0.0f, nullptr, true });
    }

    return texts;
}

TolvaneAudioProcessorEditor::FooterLayout TolvaneAudioProcessorEditor::footerLayout() const noexcept
{
    const auto w = getWidth();
    const auto h = getHeight();
    const juce::Rectangle<int> inner (24, h - 28, w - 48, 28);
    const auto brandWidth = juce::jmin (64, inner.getWidth());
    return { { 0, h - 28, w, 28 }, inner, brandWidth, juce::jmin (92, inner.getWidth() - brandWidth) };
}

std::vector<TolvaneAudioProcessorEditor::PaintedText> TolvaneAudioProcessorEditor::staticTexts() const
{
    const auto w = getWidth();
    const juce::Rectangle<int> headerBand (0, 0, w, 48), viewStrip (0, 48, w, 36);

    std::vector<PaintedText> texts;
    texts.reserve (48);

    const auto add = [&texts] (const juce::String& text, juce::Rectangle<int> area, const juce::Font& font,
                               juce::Justification justification, juce::Colour colour, juce::Rectangle<int> panel,
                               float corner)
    {
        texts.push_back ({ text, area, font, justification, colour, panel, corner, nullptr, false });
    };

    const auto label = EditorFonts::label();
    const auto centredLeft = juce::Justification::centredLeft;
    const auto centredRight = juce::Justification::centredRight;

    add ("TOLVANE", { 24, 0, 180, 48 }, EditorFonts::title(), centredLeft, paletteText, headerBand, 0.0f);

    // The view labels either side of the switch, both in the same colour in both views.
    add ("SIMPLE", { viewToggle.getX() - 56, 48, 48, 36 }, label, centredRight, paletteTextDim, viewStrip, 0.0f);
    add ("ADVANCED", { viewToggle.getRight() + 8, 48, 72, 36 }, label, centredLeft, paletteTextDim, viewStrip, 0.0f);

    // Footer: brand and family; the status follows in the rest (liveTexts).
    const auto [footerBand, footer, brandWidth, seriesWidth] = footerLayout();

    add ("HALVORN", { footer.getX(), footer.getY(), brandWidth, 28 }, label, centredLeft, paletteTextDim, footerBand, 0.0f);
    add ("DRAVEL SERIES", { footer.getX() + brandWidth, footer.getY(), seriesWidth, 28 }, label, centredLeft, paletteOrange,
         footerBand, 0.0f);

    if (! advancedView)
    {
        if (activityPanel.getWidth() > 0)
        {
            const auto bands = shownBandCountIndex + 1;

            add ("HARMONIC ACTIVITY", { activityPanel.getX() + 14, activityPanel.getY() + 5, 190, 16 }, label, centredLeft,
                 paletteText, activityPanel, panelCorner);
            add (juce::String (bands) + " BAND", { activityPanel.getRight() - 88, activityPanel.getY() + 5, 74, 16 }, label,
                 centredRight, paletteTextDim, activityPanel, panelCorner);
        }

        addCaptionRow (texts, { { &liftKnob, "LIFT" } }, knobPanel);
        addCaptionRow (texts, { { &characterKnob, "CHARACTER" }, { &mixKnob, "MIX" } }, knobPanel);
        return texts;
    }

    addCaptionRow (texts, { { &liftKnob, "LIFT" }, { &characterKnob, "CHARACTER" }, { &mixKnob, "MIX" } }, macroPanel);

    const auto pagePanel = pageArea.reduced (2);

    // A switch's caption sits in a 12-pixel row just above it, centred over it.
    const auto addSwitchCaption = [&] (const juce::Component& toggle, const char* text, int width)
    {
        if (toggle.isVisible())
            texts.push_back ({ text, { toggle.getX() + toggle.getWidth() / 2 - width / 2, toggle.getY() - 12, width, 12 }, label,
                               juce::Justification::centred, paletteTextDim, pagePanel, panelCorner, &toggle, false });
    };

    if (currentPage == 0)
    {
        addCaptionRow (texts, { { &driveKnob, "DRIVE" }, { &modeBox, "MODE" }, { &harmRedKnob, "HARM RED" } }, pagePanel);
        addCaptionRow (texts, { { &tiltKnob, "TILT" }, { &exciterKnob, "EXCITER" } }, pagePanel);
        addSwitchCaption (exciterToggle, "EXCITER ON", 144);
    }
    else if (currentPage == 1)
    {
        for (auto* knobs : { &preEqKnobs, &postEqKnobs })
        {
            const auto& k = *knobs;
            addCaptionRow (texts, { { &k[0], eqCaptions[0] }, { &k[1], eqCaptions[1] }, { &k[2], eqCaptions[2] }, { &k[3], eqCaptions[3] } },
                           pagePanel);
            addCaptionRow (texts, { { &k[4], eqCaptions[4] }, { &k[5], eqCaptions[5] }, { &k[6], eqCaptions[6] } }, pagePanel);
        }

        if (pageArea.getWidth() > 0)
        {
            // Each header lies 14 pixels inside its half of the page panel, in the room the grid
            // leaves for it.
            const auto hw = (pageArea.getWidth() - 16) / 2;
            const auto font = EditorFonts::sectionHeader();
            add ("PRE-EMPHASIS", { pageArea.getX() + 14, pageArea.getY() + 4, hw - 28, 18 }, font, centredLeft, paletteTextDim,
                 pagePanel, panelCorner);
            add ("POST-EMPHASIS", { pageArea.getX() + 16 + hw + 14, pageArea.getY() + 4, hw - 28, 18 }, font, centredLeft,
                 paletteTextDim, pagePanel, panelCorner);
        }
    }
    else if (currentPage == 2)
    {
        addCaptionRow (texts, { { &bandGainSliders[0], bandNames[0] }, { &bandGainSliders[1], bandNames[1] },
                                { &bandGainSliders[2], bandNames[2] }, { &bandGainSliders[3], bandNames[3] } }, pagePanel);
        addCaptionRow (texts, { { &ceilingSlider, "CEILING" } }, pagePanel);

        // As wide as the room between the ceiling slider and the switch's centre allows.
        addSwitchCaption (oversampleToggle, "OVERSAMPLE 4X", 92);
    }

    return texts;
}

juce::String TolvaneAudioProcessorEditor::advancedStatusText() const
{
    return juce::String (processorRef.cpuLoadPercent.load (std::memory_order_relaxed), 1) + "% CPU  "
         + juce::String (processorRef.getLatencySamples()) + " smp";
}

void TolvaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The static layer (background, bands, panels, lines and every text but the status) is drawn
    // once into an image and copied from there, as far as the region being repainted reaches;
    // the status texts are drawn over it.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const BackgroundKey key { layoutGeneration, shownBandCountIndex, getWidth(), getHeight(), scale };

    if (backgroundCache.isNull() || ! (key == backgroundKey))
    {
        backgroundKey = key;
        backgroundCache = layer_image::make (getWidth(), getHeight(), scale);
        juce::Graphics cacheGraphics (backgroundCache);
        cacheGraphics.addTransform (juce::AffineTransform::scale (scale));
        paintStaticLayer (cacheGraphics);
    }

    layer_image::draw (g, backgroundCache, getWidth(), getHeight(), scale);

    // The status texts all lie in the footer band; a repaint elsewhere need not make them.
    if (g.clipRegionIntersects (footerLayout().band))
        for (const auto& text : liveTexts())
            if (g.clipRegionIntersects (text.area))
                drawPaintedText (g, text);
}

void TolvaneAudioProcessorEditor::drawPaintedText (juce::Graphics& g, const PaintedText& text)
{
    g.setFont (text.font);
    g.setColour (text.colour);
    g.drawText (text.text, text.area.toFloat(), text.justification, true);
}

void TolvaneAudioProcessorEditor::paintStaticLayer (juce::Graphics& g) const
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (paletteBackground);

    g.setColour (palettePanel);
    g.fillRect (0, 0, w, 48);

    if (w > 0)
    {
        g.setColour (paletteOutline);
        g.drawHorizontalLine (48, 0.0f, (float) w);
    }

    g.setColour (paletteOutline);
    g.drawHorizontalLine (h - 28, 0.0f, (float) w);

    // Panels behind the controls of the current view.
    const auto drawPanel = [&g] (juce::Rectangle<int> panel)
    {
        if (panel.getWidth() <= 0)
            return;

        g.setColour (palettePanel);
        g.fillRoundedRectangle (panel.toFloat(), panelCorner);
        g.setColour (paletteOutline.withAlpha ((juce::uint8) 0xcc));
        g.drawRoundedRectangle (panel.toFloat().reduced (0.5f), panelCorner, 1.0f);
    };

    if (advancedView)
    {
        drawPanel (macroPanel);
        drawPanel (pageArea.reduced (2));
    }
    else
    {
        if (activityPanel.getWidth() > 0)
        {
            drawPanel (activityPanel);

            g.setColour (paletteOutline.withAlpha ((juce::uint8) 0x80));
            g.drawHorizontalLine (activityPanel.getY() + 24, (float) (activityPanel.getX() + 12), (float) (activityPanel.getRight() - 12));
        }

        if (knobPanel.getWidth() > 0)
        {
            drawPanel (knobPanel);

            // A line from LIFT down to the CHARACTER - MIX line between those two knobs.
            const auto cx = knobPanel.getX() + knobPanel.getWidth() / 2;
            const auto characterCentre = characterKnob.getBounds().getCentre();

            g.setColour (paletteOutline.withAlpha ((juce::uint8) 0x8c));
            g.drawVerticalLine (cx, (float) (liftKnob.getBottom() + 6), (float) characterCentre.y);
            g.drawHorizontalLine (characterCentre.y, (float) characterCentre.x, (float) mixKnob.getBounds().getCentreX());
        }
    }

    // Every text lies on the plain background or on a panel, clear of the lines above.
    for (const auto& text : staticTexts())
        drawPaintedText (g, text);
}

void TolvaneAudioProcessorEditor::layoutChanged()
{
    ++layoutGeneration;
    repaint();
}

void TolvaneAudioProcessorEditor::lookAndFeelChanged()
{
    layoutChanged();
}

juce::String TolvaneAudioProcessorEditor::simpleStatusText (double lift, double character, double mix)
{
    return juce::String::formatted ("LIFT %d%%    CHARACTER %+d%%    MIX %d%%",
                                    juce::roundToInt (lift * 100.0), juce::roundToInt (character * 100.0), juce::roundToInt (mix * 100.0));
}

juce::String TolvaneAudioProcessorEditor::simpleModeText() const
{
    const auto band = juce::jlimit (0, 3, selectedBand);
    auto& state = processorRef.valueTreeState;

    juce::String name (saturationModeNames[0]);

    if (auto* mode = state.getParameter (juce::String ("satMode") + bandSuffixes[(size_t) band]))
        name = saturationModeNames[(size_t) juce::jlimit (0, 5, nearestInt (mode->getValue() * 5.0f))];

    auto text = name.toUpperCase() + middleDotSeparator
              + juce::String (shownBandCountIndex + 1) + " BAND";

    if (auto* oversample = state.getParameter ("oversample4x"))
        if (oversample->getValue() >= 0.5f)
            text += middleDotSeparator + fourTimes;

    return text;
}

int TolvaneAudioProcessorEditor::bandCountIndexOfParameter() const noexcept
{
    // By the processor's own rule; without the parameter, the count the audio thread last
    // published.
    auto* value = processorRef.valueTreeState.getRawParameterValue ("bandCount");

    if (value == nullptr)
        return juce::jlimit (0, 3, processorRef.bandCountIndex.load (std::memory_order_relaxed));

    return TolvaneAudioProcessor::bandIndexForParameter (value->load (std::memory_order_relaxed));
}

//==================================================================================================
void TolvaneAudioProcessorEditor::createAttachments()
{
    auto& state = processorRef.valueTreeState;

    liftAttachment = attach<SliderAttachment> (state, "lift", liftKnob);
    characterAttachment = attach<SliderAttachment> (state, "character", characterKnob);
    mixAttachment = attach<SliderAttachment> (state, "mix", mixKnob);
    tiltAttachment = attach<SliderAttachment> (state, "tiltAmount", tiltKnob);
    exciterAttachment = attach<SliderAttachment> (state, "exciterAmount", exciterKnob);
    exciterOnAttachment = attach<ButtonAttachment> (state, "exciterEnabled", exciterToggle);

    for (size_t b = 0; b < bandGainSliders.size(); ++b)
        bandGainAttachments[b] = attach<SliderAttachment> (state, juce::String ("bandGain") + bandSuffixes[b], bandGainSliders[b]);

    for (size_t e = 0; e < eqSuffixes.size(); ++e)
    {
        preEqAttachments[e] = attach<SliderAttachment> (state, juce::String ("preEq") + eqSuffixes[e], preEqKnobs[e]);
        postEqAttachments[e] = attach<SliderAttachment> (state, juce::String ("postEq") + eqSuffixes[e], postEqKnobs[e]);
    }

    ceilingAttachment = attach<SliderAttachment> (state, "outputCeiling", ceilingSlider);
    oversampleAttachment = attach<ButtonAttachment> (state, "oversample4x", oversampleToggle);
}

void TolvaneAudioProcessorEditor::selectBand (int band)
{
    const juce::String suffix (bandSuffixes[(size_t) (band >= 0 && band < 4 ? band : 0)]);
    auto& state = processorRef.valueTreeState;

    driveAttachment.reset();
    modeAttachment.reset();
    harmRedAttachment.reset();

    driveAttachment = attach<SliderAttachment> (state, "satDrive" + suffix, driveKnob);
    modeAttachment = attach<ComboBoxAttachment> (state, "satMode" + suffix, modeBox);
    harmRedAttachment = attach<SliderAttachment> (state, "satHarmRed" + suffix, harmRedKnob);
}

void TolvaneAudioProcessorEditor::setupBandCountSelector()
{
    for (int count = 1; count <= 4; ++count)
        bandCountSelector.addSegment (juce::String (count), count);

    bandCountSelector.onChange = [this] (int segmentId) { onBandCountSelected (segmentId); };
    addAndMakeVisible (bandCountSelector);
}

void TolvaneAudioProcessorEditor::onBandCountSelected (int segmentId)
{
    auto* parameter = processorRef.valueTreeState.getParameter ("bandCount");

    if (parameter == nullptr)
        return;

    // No gesture around the write: one click is one complete change.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) (segmentId - 1)));
}

//==================================================================================================
void TolvaneAudioProcessorEditor::onViewClicked()
{
    advancedView = viewToggle.getToggleState();
    resized();
}

void TolvaneAudioProcessorEditor::onPageSelected (int page)
{
    currentPage = page;
    resized();
}

void TolvaneAudioProcessorEditor::onBandSelected (int band)
{
    selectedBand = band;
    selectBand (band);
}

void TolvaneAudioProcessorEditor::onPresetChanged()
{
    const auto index = presetBox.getSelectedId() - 1;

    if (index >= 0 && index < processorRef.factoryPresets.size())
        processorRef.setCurrentProgram (index);
}

void TolvaneAudioProcessorEditor::onUndoClicked()
{
    if (auto* undoManager = processorRef.undoManager.get())
    {
        flushPendingParameterValues();
        undoManager->undo();
    }
}

void TolvaneAudioProcessorEditor::onRedoClicked()
{
    if (auto* undoManager = processorRef.undoManager.get())
    {
        flushPendingParameterValues();
        undoManager->redo();
    }
}

void TolvaneAudioProcessorEditor::flushPendingParameterValues()
{
    // The value-tree state records parameter changes in the undo history only when it copies
    // them into its tree, which its own timer does up to half a second later; copyState does it
    // now, so an edit made just before UNDO or REDO is part of the history they act on.
    juce::ignoreUnused (processorRef.valueTreeState.copyState());
}

void TolvaneAudioProcessorEditor::onBypassClicked()
{
    processorRef.bypassed.store (bypassButton.getToggleState(), std::memory_order_seq_cst);
}

void TolvaneAudioProcessorEditor::onCompareClicked()
{
    auto& state = processorRef.valueTreeState;

    if (compareSlotIsA)
    {
        snapshotA = snapshotState (state);

        // The very first press: slot B starts as a copy of A and nothing changes.
        if (snapshotB.isEmpty())
            snapshotB = snapshotA;
        else
            restoreState (state, snapshotB);

        compareSlotIsA = false;
        compareButton.setButtonText ("B");
    }
    else
    {
        snapshotB = snapshotState (state);
        restoreState (state, snapshotA);

        compareSlotIsA = true;
        compareButton.setButtonText ("A");
    }
}

juce::MemoryBlock TolvaneAudioProcessorEditor::snapshotState (juce::AudioProcessorValueTreeState& state)
{
    // copyState pushes the values that the state's own timer has not yet copied into the tree
    // (a knob moved or automated just before the press). It takes the state's lock, which the
    // audio thread never takes.
    const auto tree = state.copyState();

    juce::MemoryOutputStream out (256);
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

void TolvaneAudioProcessorEditor::restoreState (juce::AudioProcessorValueTreeState& state, const juce::MemoryBlock& snapshot)
{
    if (snapshot.isEmpty())
        return;

    juce::MemoryInputStream in (snapshot, false);
    const auto tree = juce::ValueTree::readFromStream (in);

    // Only a state tree of this plug-in replaces the parameters.
    if (tree.isValid() && tree.hasType (state.state.getType()))
        state.replaceState (tree);
}

//==================================================================================================
void TolvaneAudioProcessorEditor::timerCallback()
{
    auto& source = processorRef;
    auto& state = source.valueTreeState;

    // The spectrum takes the latest published frame, and repaints itself when the frame changes
    // what it shows; there is none before the first prepareToPlay.
    std::array<float, spectrumBinCount> magnitudes;
    const auto count = source.analyser.copySpectrum (magnitudes.data(), spectrumBinCount);

    if (count > 0)
        spectrum.pushFrame (magnitudes.data(), count, (float) source.sampleRate.load (std::memory_order_relaxed));

    // The window shows the band count the parameter holds, so that a click on the band-count
    // selector or a preset shows at once, also while no audio runs; the spectrum's band overlay
    // follows it.
    const auto bandCountIndex = bandCountIndexOfParameter();
    shownBandCountIndex = bandCountIndex;
    spectrum.setBandOverlay (bandCountIndex + 1, true);

    // The meters aim at the published levels and move one ballistic step towards them; each
    // repaints itself when the number of lit segments changes.
    inputMeter.setTarget (source.inputLevel.load (std::memory_order_relaxed));
    outputMeter.setTarget (source.outputLevel.load (std::memory_order_relaxed));
    activityMeter.setTarget (source.harmonicActivity.load (std::memory_order_relaxed));

    inputMeter.advanceLevel();
    outputMeter.advanceLevel();
    activityMeter.advanceLevel();

    // The band-count selector lights the segment of the parameter's value, silently.
    if (auto* bandCount = state.getParameter ("bandCount"))
        bandCountSelector.setSelectedIndex (nearestInt (bandCount->getValue() * 3.0f));

    // The preset box shows the processor's current preset without running its handler, so a
    // recall made by the host is not made a second time.
    const auto presetIndex = source.getCurrentProgram();

    if (presetBox.getSelectedId() - 1 != presetIndex)
        presetBox.setSelectedId (presetIndex + 1, juce::dontSendNotification);

    // A new band count rebuilds the band selector, keeps the selected band within it, binds the
    // saturation controls to that band and lays the pages out again.
    const auto bands = bandCountIndex + 1;

    if (bands != lastBandCount)
    {
        lastBandCount = bands;
        selectedBand = juce::jmin (selectedBand, bandCountIndex);

        bandSelector.clearSegments();

        for (int i = 0; i < bands; ++i)
            bandSelector.addSegment (bandNames[(size_t) i], i);

        bandSelector.setSelectedIndex (selectedBand);
        selectBand (selectedBand);

        bandSelector.resized();
        resized();
    }

    // The mode box shows the selected band's saturation mode, silently.
    if (auto* mode = state.getParameter (juce::String ("satMode") + bandSuffixes[(size_t) juce::jlimit (0, 3, selectedBand)]))
    {
        const auto m = nearestInt (mode->getValue() * 5.0f);

        if (modeBox.getSelectedId() - 1 != m)
            modeBox.setSelectedId (m + 1, juce::dontSendNotification);
    }

    // BYPASS mirrors the processor's flag, which may have been changed elsewhere.
    bypassButton.setToggleState (source.bypassed.load(), juce::dontSendNotification);

    // The status texts are painted afresh where they changed. Every other control repaints
    // itself when what it shows changes, and a change of the layout repaints the whole window.
    auto live = liveTexts();
    const auto sameText = [] (const PaintedText& a, const PaintedText& b)
    {
        return a.text == b.text && a.area == b.area && a.colour == b.colour;
    };

    if (! std::equal (live.begin(), live.end(), lastLiveTexts.begin(), lastLiveTexts.end(), sameText))
    {
        for (const auto& text : lastLiveTexts)
            repaint (text.area);

        for (const auto& text : live)
            repaint (text.area);

        lastLiveTexts = std::move (live);
    }
}
