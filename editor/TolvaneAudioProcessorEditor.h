#pragma once

#include "ActivityMeter.h"
#include "HalvornButton.h"
#include "HalvornKnob.h"
#include "HalvornSegmented.h"
#include "HalvornSlider.h"
#include "HalvornToggle.h"
#include "TolvaneLookAndFeel.h"
#include "TolvaneSpectrum.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TolvaneAudioProcessor;

// Names of the six saturation curves, indexed by SaturationMode; the mode box lists them.
inline constexpr std::array<const char*, 6> saturationModeNames { "Tube", "Tape", "Transistor", "Germanium", "Diode", "Wavefold" };

// Suffixes of the seven parameters of one equaliser, in the order of its knobs.
inline constexpr std::array<const char*, 7> eqSuffixes { "LowShelfFreq", "LowShelfGain", "BellFreq", "BellGain",
                                                         "BellQ", "HighShelfFreq", "HighShelfGain" };

// Tolvane's window: a fixed 960 x 640 editor with a SIMPLE view (spectrum with band activity,
// activity meter, the three macro knobs) and an ADVANCED view (spectrum between the level meters,
// the macro knobs, the band count and three pages of detail controls). Every control is bound to
// its parameter through the processor's value-tree state; a 33 ms timer carries the processor's
// published display values into the spectrum and the meters and keeps the selectors in step.
// The band count it shows is the one the parameter holds, read at each refresh, so the window
// follows a change at once whether audio runs or not.
//
// Threads: everything runs on the message thread. The timer and paint read the processor's
// published values (relaxed atomics) without a lock and never make the audio thread wait; the
// BYPASS button writes the processor's atomic bypass flag.
//
// Painting: the static parts of the window (background, bands, panels, lines and every text but
// the status) are drawn into an image when the layout, the band count, the size or the look
// changes, and copied from there; the status texts are drawn over them. Each tick repaints only
// what changed: the spectrum and the meters repaint themselves, the tick repaints a status text
// that changed, and a layout change repaints the whole window.
//
// The members are public so that tests can observe the layout and the bindings; only the editor
// itself changes them.
class TolvaneAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Timer
{
public:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    explicit TolvaneAudioProcessorEditor (TolvaneAudioProcessor& owner);
    ~TolvaneAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void lookAndFeelChanged() override;

    //==============================================================================================
    // Control set-up.
    void setupKnob (HalvornKnob& knob, const juce::String& parameterId, const juce::String& title,
                    double minimum, double maximum, double interval, double defaultValue, const juce::String& suffix);
    void setupLinearSlider (HalvornSlider& slider, const juce::String& parameterId, const juce::String& title,
                            double minimum, double maximum, double interval, double defaultValue, const juce::String& suffix);

    // Title and description for accessibility; the tooltip is "title — description" (or the title
    // alone when the description is empty).
    static void setTitleAndTooltip (juce::Component& component, const juce::String& title, const juce::String& description);

    // Value texts of the knobs: "Hz" whole hertz, "dB" one decimal, "Q" two decimals without unit,
    // anything else a whole percentage of value x 100. Halfway values round to even.
    static std::function<juce::String (double)> knobValueToText (const juce::String& suffix);

    // Value texts of the linear sliders: one decimal, with " dB" for the suffix "dB".
    static std::function<juce::String (double)> sliderValueToText (const juce::String& suffix);

    //==============================================================================================
    // Layout.
    void layoutEqGrid (juce::Rectangle<int> area, std::array<HalvornKnob, 7>& knobs);

    // Shows the controls of ADVANCED page 0, 1 or 2 and hides those of the others; any other
    // value hides every page control.
    void showPage (int page);

    //==============================================================================================
    // Painting.

    // A text the editor paints itself: the title, the view labels, the footer's texts, the panel
    // headings and the captions of the controls. It is drawn in its area with the ellipsis on,
    // and lies on one panel, or band of the window, that it stays inside; a caption names its
    // control. Live texts follow values that change while the window is open.
    struct PaintedText
    {
        juce::String text;
        juce::Rectangle<int> area;
        juce::Font font;
        juce::Justification justification;
        juce::Colour colour;
        juce::Rectangle<int> panel;
        float panelCorner = 0.0f;
        const juce::Component* control = nullptr;
        bool live = false;
    };

    // Every text of the current view and page, where paint draws it: the static ones, drawn
    // once with the background, and the live ones (the footer's status), drawn over it.
    std::vector<PaintedText> paintedTexts() const;
    std::vector<PaintedText> staticTexts() const;
    std::vector<PaintedText> liveTexts() const;

    // The row just below the lowest pixel a control paints: a knob's disc, a linear slider's
    // track with its ticks and thumb, the whole of any other control. Captions go no higher.
    static int paintedBottom (const juce::Component& control);

    // The SIMPLE footer's two texts: the macro values, and the selected band's saturation mode
    // with the band count and the oversampling mark. The ADVANCED footer's text: the CPU load and
    // the latency.
    static juce::String simpleStatusText (double lift, double character, double mix);
    juce::String simpleModeText() const;
    juce::String advancedStatusText() const;

    static constexpr float panelCorner = 10.0f;

    //==============================================================================================
    // Bindings.
    void createAttachments();

    // Binds the drive knob, the mode box and the harmonic-reduction knob to band 0..3 (any other
    // value binds band 0). Writes no parameter.
    void selectBand (int band);

    void setupBandCountSelector();
    void onBandCountSelected (int segmentId);

    // The number of bands minus one that the bandCount parameter holds now (0..3), by the rule
    // the processor applies at its next block.
    int bandCountIndexOfParameter() const noexcept;

    //==============================================================================================
    // Commands.
    void onViewClicked();
    void onPageSelected (int page);
    void onBandSelected (int band);
    void onPresetChanged();
    void onUndoClicked();
    void onRedoClicked();
    void onBypassClicked();
    void onCompareClicked();

    // Copies parameter values not yet in the state tree into it (and so into the undo history).
    void flushPendingParameterValues();

    // Every parameter's current value as a serialised state tree. Values not yet copied into the
    // tree are copied first, so the snapshot holds what the parameters hold at this moment.
    static juce::MemoryBlock snapshotState (juce::AudioProcessorValueTreeState& state);

    // Replaces the parameter state with a snapshot (which clears the undo history). An empty
    // block, or one that holds no state tree of this plug-in, changes nothing.
    static void restoreState (juce::AudioProcessorValueTreeState& state, const juce::MemoryBlock& snapshot);

    //==============================================================================================
    // Members, in declaration order (the attachments after every control, so they are destroyed
    // first; the look-and-feel after the controls, so the destructor detaches it before).
    TolvaneAudioProcessor& processorRef;

    HalvornKnob liftKnob { KnobSize::Large };
    HalvornKnob characterKnob { KnobSize::Medium };
    HalvornKnob mixKnob { KnobSize::Medium };
    HalvornKnob driveKnob { KnobSize::Medium };
    HalvornKnob harmRedKnob { KnobSize::Medium };
    HalvornKnob tiltKnob { KnobSize::Medium };
    HalvornKnob exciterKnob { KnobSize::Medium };

    std::array<HalvornKnob, 7> preEqKnobs { { HalvornKnob (KnobSize::Small), HalvornKnob (KnobSize::Medium),
                                              HalvornKnob (KnobSize::Small), HalvornKnob (KnobSize::Medium),
                                              HalvornKnob (KnobSize::Small), HalvornKnob (KnobSize::Small),
                                              HalvornKnob (KnobSize::Medium) } };
    std::array<HalvornKnob, 7> postEqKnobs { { HalvornKnob (KnobSize::Small), HalvornKnob (KnobSize::Medium),
                                               HalvornKnob (KnobSize::Small), HalvornKnob (KnobSize::Medium),
                                               HalvornKnob (KnobSize::Small), HalvornKnob (KnobSize::Small),
                                               HalvornKnob (KnobSize::Medium) } };

    HalvornSlider ceilingSlider;
    std::array<HalvornSlider, 4> bandGainSliders;

    HalvornToggle oversampleToggle;
    HalvornToggle exciterToggle;
    HalvornToggle viewToggle;

    juce::ComboBox presetBox { juce::String() };
    juce::ComboBox modeBox { juce::String() };

    HalvornButton undoButton;
    HalvornButton redoButton;
    HalvornButton bypassButton;
    HalvornButton compareButton;

    HalvornSegmented bandCountSelector;
    HalvornSegmented bandSelector;
    HalvornSegmented pageTabs;

    TolvaneSpectrum spectrum;
    ActivityMeter inputMeter { "IN" };
    ActivityMeter outputMeter { "OUT" };
    ActivityMeter activityMeter { "ACTIVITY" };

    std::unique_ptr<SliderAttachment> liftAttachment;
    std::unique_ptr<SliderAttachment> characterAttachment;
    std::unique_ptr<SliderAttachment> mixAttachment;
    std::unique_ptr<SliderAttachment> driveAttachment;
    std::unique_ptr<ComboBoxAttachment> modeAttachment;
    std::unique_ptr<SliderAttachment> harmRedAttachment;
    std::unique_ptr<SliderAttachment> tiltAttachment;
    std::unique_ptr<SliderAttachment> exciterAttachment;
    std::unique_ptr<ButtonAttachment> exciterOnAttachment;
    std::array<std::unique_ptr<SliderAttachment>, 4> bandGainAttachments;
    std::array<std::unique_ptr<SliderAttachment>, 7> preEqAttachments;
    std::array<std::unique_ptr<SliderAttachment>, 7> postEqAttachments;
    std::unique_ptr<SliderAttachment> ceilingAttachment;
    std::unique_ptr<ButtonAttachment> oversampleAttachment;

    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    TolvaneLookAndFeel lookAndFeel;

    juce::MemoryBlock snapshotA;
    juce::MemoryBlock snapshotB;

    bool advancedView = false;
    bool compareSlotIsA = true;
    int currentPage = 0;
    int selectedBand = 0;
    int lastBandCount = 1;

    // The band count the window shows (bands minus one): the parameter's, as the constructor or
    // the last refresh found it. The layout, the static layer and the status texts all use it.
    int shownBandCountIndex = 0;

    juce::Rectangle<int> pageArea;
    juce::Rectangle<int> activityPanel;
    juce::Rectangle<int> knobPanel;
    juce::Rectangle<int> macroPanel;

    static constexpr int editorWidth = 960;
    static constexpr int editorHeight = 640;
    static constexpr int timerIntervalMs = 33;

private:
    // The footer: its band across the window, the part inside the margins, and the widths of the
    // brand and the family names at its left; the status texts take the rest.
    struct FooterLayout
    {
        juce::Rectangle<int> band, inner;
        int brandWidth = 0, seriesWidth = 0;
    };

    FooterLayout footerLayout() const noexcept;

    // Draws the background with its panels, lines and static texts.
    void paintStaticLayer (juce::Graphics& g) const;
    static void drawPaintedText (juce::Graphics& g, const PaintedText& text);

    // The layout or the look changed: the static layer is drawn afresh and the window repainted.
    void layoutChanged();

    // What the static layer was drawn for; any difference draws it again.
    struct BackgroundKey
    {
        int layout = -1, bandCountIndex = -1, width = 0, height = 0;
        float scale = 0.0f;

        bool operator== (const BackgroundKey& other) const noexcept
        {
            return layout == other.layout && bandCountIndex == other.bandCountIndex && width == other.width
                && height == other.height && scale == other.scale;
        }
    };

    juce::Image backgroundCache;
    BackgroundKey backgroundKey;
    int layoutGeneration = 0;

    // The status texts as the last refresh found them.
    std::vector<PaintedText> lastLiveTexts;

    // Captions of a row of controls, in one strip under them.
    void addCaptionRow (std::vector<PaintedText>& texts,
                        std::initializer_list<std::pair<const juce::Component*, const char*>> row,
                        juce::Rectangle<int> panel) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TolvaneAudioProcessorEditor)
};
