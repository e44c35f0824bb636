#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// A top-level component whose window is not a real one: its peer records every area that the
// components inside ask to have repainted, which a window system would then paint. No display
// is needed. Comparing whole renders before and after a change shows whether the recorded areas
// hold everything that changed, that is, whether a real window would show the new picture.
namespace repaint_recorder
{
    class RecordingPeer : public juce::ComponentPeer
    {
    public:
        RecordingPeer (juce::Component& c, int flags, juce::RectangleList<int>& areasToRecordInto)
            : juce::ComponentPeer (c, flags), areas (areasToRecordInto)
        {
        }

        using juce::ComponentPeer::localToGlobal;
        using juce::ComponentPeer::globalToLocal;

        void repaint (const juce::Rectangle<int>& area) override           { areas.add (area); }
        void performAnyPendingRepaintsNow() override                        {}

        void* getNativeHandle() const override                              { return nullptr; }
        void setVisible (bool) override                                     {}
        void setTitle (const juce::String&) override                        {}
        void setBounds (const juce::Rectangle<int>& b, bool) override       { bounds = b; }
        juce::Rectangle<int> getBounds() const override                     { return bounds; }
        juce::Point<float> localToGlobal (juce::Point<float> p) override    { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override    { return p - bounds.getPosition().toFloat(); }
        void setMinimised (bool) override                                   {}
        bool isMinimised() const override                                   { return false; }
        void setFullScreen (bool) override                                  {}
        bool isFullScreen() const override                                  { return false; }
        void setIcon (const juce::Image&) override                          {}
        bool contains (juce::Point<int> p, bool) const override             { return bounds.withZeroOrigin().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override           { return {}; }
        juce::BorderSize<int> getFrameSize() const override                 { return {}; }
        bool setAlwaysOnTop (bool) override                                 { return false; }
        void toFront (bool) override                                        {}
        void toBehind (juce::ComponentPeer*) override                       {}
        bool isFocused() const override                                     { return false; }
        void grabFocus() override                                           {}
        void setAlpha (float) override                                      {}
        juce::StringArray getAvailableRenderingEngines() override           { return { "Recording" }; }
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

    private:
        juce::RectangleList<int>& areas;
        juce::Rectangle<int> bounds;
    };

    // Holds one component, at its size, in a recorded window.
    class Window : public juce::Component
    {
    public:
        explicit Window (juce::Component& content)
        {
            setSize (content.getWidth(), content.getHeight());
            addAndMakeVisible (content);
            addToDesktop (0);
            setVisible (true);
        }

        ~Window() override
        {
            removeFromDesktop();
            removeAllChildren();
        }

        // The areas asked for since the last call, and a fresh start.
        juce::RectangleList<int> takeRepaintedAreas()
        {
            auto taken = areas;
            areas.clear();
            return taken;
        }

        juce::ComponentPeer* createNewPeer (int styleFlags, void*) override
        {
            return new RecordingPeer (*this, styleFlags, areas);
        }

    private:
        juce::RectangleList<int> areas;
    };

    // The first pixel, in reading order, that differs between two renders outside the areas,
    // if any: a change a window that repaints only those areas would not show.
    inline std::optional<juce::Point<int>> firstChangeOutside (const juce::Image& before, const juce::Image& after,
                                                               const juce::RectangleList<int>& areas)
    {
        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
                if (before.getPixelAt (x, y) != after.getPixelAt (x, y) && ! areas.containsPoint ({ x, y }))
                    return juce::Point<int> { x, y };

        return std::nullopt;
    }
}
