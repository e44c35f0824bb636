#pragma once

#include "LaneKernels.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// An emphasis equaliser's three sections (low shelf, bell, high shelf), each a JUCE filter per
// channel sharing one coefficient object, run in lanes: channel c in lane c, the three sections in
// one pass over the block, bit-identical to running the JUCE filters one after the other. The
// designs stay in the JUCE filters' coefficient objects (written there by EmphasisEqualiser); the
// running states live here.
//
// Real-time rules: prepare() allocates (the frame buffer); process() allocates nothing, except that
// the frame buffer grows for a block longer than any before; reset() clears the states.
class LaneEqualiser
{
public:
    using Section = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    static constexpr int maxChannels = laneCount;

    // The three sections' normalised coefficients, as their JUCE coefficient objects hold them:
    // b0, b1, b2, a1, a2 of the low shelf, then of the bell, then of the high shelf.
    using Coefficients = std::array<float, 15>;

    // Picks the kernel set activeLaneKernels() returns at this moment.
    void prepare (int maxBlockSize);
    void reset() noexcept;

    // The three sections in order over the block's channels (at most maxChannels) in place.
    void process (const Section& lowShelf, const Section& bell, const Section& highShelf,
                  const juce::dsp::AudioBlock<float>& block);

    // The three sections over the block's channels (at most maxChannels) in place, sample i on the
    // coefficients coefficients[i]: bit-identical to giving the JUCE filters those coefficients and
    // running each on that one sample.
    void processMoving (const Coefficients* coefficients, const juce::dsp::AudioBlock<float>& block) noexcept;

private:
    const LaneKernels* kernels = &sse2LaneKernels();
    LaneBiquad sections[3];
    std::vector<float> frames;
};
