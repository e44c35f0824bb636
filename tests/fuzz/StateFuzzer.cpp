// libFuzzer target for the processor's saved-state reader. Every input is handed to
// setStateInformation as a state block from a host would be; after each one the processor must
// hold legal parameter values and must either have taken a whole new state or be unchanged, and
// a state it took must survive a round trip through getStateInformation into a second processor.

#include "ParameterState.h"
#include "TolvaneAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C"
{
    const char* __asan_default_options();
    const char* __ubsan_default_options();
    int LLVMFuzzerInitialize (int* argc, char*** argv);
    int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);
}

// Sanitizer defaults, so that the target stops at the first report even when run by hand; the
// environment's ASAN_OPTIONS and UBSAN_OPTIONS still take precedence.
extern "C" const char* __asan_default_options() { return "detect_leaks=1:halt_on_error=1"; }
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

namespace
{
    // JUCE comes up once for the whole run, as in a host, and is shut down at exit after the
    // processors are gone, so that its singletons (timer thread, message manager, string pool
    // users) are released before LeakSanitizer looks.
    struct FuzzHost
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        TolvaneAudioProcessor processor;
        TolvaneAudioProcessor reader;
        int runCount = 0;
    };

    FuzzHost* fuzzHost = nullptr;

    void shutDownFuzzHost()
    {
        delete fuzzHost;
        fuzzHost = nullptr;
    }

    [[noreturn]] void fail (const char* what)
    {
        std::fprintf (stderr, "StateFuzzer: %s\n", what);
        std::abort();
    }

    using parameter_state::snapshotOf;

    void checkParametersLegal (TolvaneAudioProcessor& processor)
    {
        const auto illegal = parameter_state::illegalParameters (processor);

        if (! illegal.empty())
            fail (("a parameter holds an illegal value: " + illegal).c_str());
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzHost = new FuzzHost();
    std::atexit (shutDownFuzzHost);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& processor = fuzzHost->processor;

    // An undoable edit first: taking a new state clears the undo history, so afterwards the
    // history tells whether the state was taken or left alone.
    processor.undoManager->beginNewTransaction();
    processor.valueTreeState.state.setProperty ("fuzzRun", ++fuzzHost->runCount, processor.undoManager.get());

    const auto before = snapshotOf (processor);
    processor.setStateInformation (data, static_cast<int> (size));

    checkParametersLegal (processor);

    if (processor.undoManager->canUndo())
    {
        if (! (snapshotOf (processor) == before))
            fail ("a rejected state changed the processor");

        // Keeps the history from growing over the run, so that memory held between inputs
        // stays flat and libFuzzer keeps its per-input leak checks.
        processor.undoManager->clearUndoHistory();
        return 0;
    }

    // The state was taken: what the processor writes now must restore the same values.
    juce::MemoryBlock written;
    processor.getStateInformation (written);

    auto& reader = fuzzHost->reader;
    reader.setStateInformation (written.getData(), static_cast<int> (written.getSize()));

    if (! (snapshotOf (reader) == snapshotOf (processor)))
        fail ("a taken state does not survive a round trip");

    return 0;
}
