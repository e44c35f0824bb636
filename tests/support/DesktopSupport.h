#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

// Helpers for programs that put components on a real (or virtual) display outside a JUCE
// application: the tests that need pointer hover or keyboard focus, and the picture renderer.

// JUCE's own message-queue pump (juce_events), as its Linux plug-in message thread uses it.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace DesktopSupport
{
    // Runs every message already waiting in JUCE's queue (posted clicks, async updates).
    inline void dispatchPendingMessages()
    {
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    // Pumps the message queue for a while, for a window system that answers asynchronously.
    inline void pumpMessagesFor (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
    }

    // Puts a top-level component (already sized and placed) in a window of its own and lets the
    // window system settle, so that the pointer can reach it. Activating it also brings it to the
    // front with keyboard focus, which goes to its first child that wants it.
    inline void showOnDesktop (juce::Component& window, bool activate)
    {
        window.addToDesktop (0);
        window.setVisible (true);

        if (activate)
            window.toFront (true);

        pumpMessagesFor (200);
    }

    // Moves the pointer, no button held, to a point in a window on the desktop as the window system
    // reports it, and runs what that sets off. False when the component has no window.
    inline bool movePointerTo (juce::Component& window, juce::Point<float> positionInWindow)
    {
        auto* peer = window.getPeer();

        if (peer == nullptr)
            return false;

        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, positionInWindow, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
        dispatchPendingMessages();
        return true;
    }

    // A bare X server (Xvfb without a window manager) lacks atoms such as WM_STATE that JUCE's
    // window code queries, and Xlib's default error handler would end the process. JUCE installs
    // a tolerant handler itself only for standalone applications, so these programs do the same.
    inline void tolerateXErrors()
    {
        using ErrorHandler = int (*) (void*, void*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
            if (auto setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
                setHandler ([] (void*, void*) { return 0; });
    }

    // True when a display is there to put windows on; then X errors are made harmless.
    inline bool displayAvailable()
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            return false;

        tolerateXErrors();
        return true;
    }
}
