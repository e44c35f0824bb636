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
