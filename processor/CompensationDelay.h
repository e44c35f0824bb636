#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// A delay of a whole number of samples per channel: it lines a path up with the latency the
// processor reports, so every path reaches the output equally late.
//
// Real-time rules: prepare allocates (the sample storage); setDelay, process, push and reset
// allocate nothing. Blocks of any length are handled.
class CompensationDelay
{
public:
    // Room for delays of 0..maxDelay samples in numChannels channels; the delay becomes 0 and
    // the stored samples are cleared.
    void prepare (int numChannels, int maxDelay);

    // Clears the stored samples (the delay stays).
    void reset() noexcept;

    // The delay in samples, held within 0..the prepared maximum.
    void setDelay (int samples) noexcept;
    int getDelay() const noexcept { return delay; }

    // Replaces every sample of the block's first prepared channels by the one `delay` samples
    // earlier in the stream this delay has seen.
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    // Takes the block into the stream as process does but leaves the block unchanged: keeps the
    // delay current while its output is not needed, so it can take over at any block.
    void push (const juce::dsp::AudioBlock<float>& block) noexcept;

private:
    void run (const juce::dsp::AudioBlock<float>& block, bool writeOutput) noexcept;

    std::vector<float> storage; // channels x capacity samples
    int numChannels = 0;
    int capacity = 0;           // a power of two above the largest delay, or 0 before prepare
    int writeIndex = 0;
    int delay = 0;
    int maxDelay = 0;
};
