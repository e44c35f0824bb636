#pragma once

#include "CompensationDelay.h"
#include "PathCrossfade.h"
#include "StageBlocks.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The dry side of the output. The cleaned input is delayed by the processor's latency (what
// bypass plays: the input exactly, just as late as the processed signal); that delayed signal
// also goes through one second-order all-pass per active split point of the band split (what the
// mix blends with the processed signal). Two Linkwitz-Riley bands sum to exactly such an
// all-pass, so the dry side then has the processed side's phase and the mix does not comb; the
// dry side's magnitude stays flat. An all-pass section that comes into use after a block without
// it starts from rest, so it never plays what it held when the band count last dropped. While the
// band split crossfades from one band count to another, the dry side crossfades with it, from the
// phase of the old split to that of the new one.
//
// Real-time rules: prepare allocates (delay, sections, both buffers); process allocates nothing
// except that the buffers grow for a block longer than any before; reset clears all state.
class DryPath
{
public:
    void prepare (double sampleRate, int maxBlockSize, int numChannels, int latency);
    void reset();

    // Takes channels 0..numChannels-1, samples 0..numSamples-1 of the cleaned input; numBands
    // is the band split's current band count (1..4): the all-pass runs one section per split.
    void process (const juce::AudioBuffer<float>& input, int numChannels, int numSamples, int numBands) noexcept;

    // The same while the split crossfades (splitFade) from fromBands to numBands bands.
    void process (const juce::AudioBuffer<float>& input, int numChannels, int numSamples, int numBands, int fromBands,
                  const PathCrossfade& splitFade) noexcept;

    // The input delayed by the latency, and the same with the split's phase; valid after process
    // for its channels and samples.
    const juce::AudioBuffer<float>& getDelayed() const noexcept { return delayed; }
    const juce::AudioBuffer<float>& getPhased() const noexcept { return phased; }

    // The all-pass with the poles of a Butterworth low-pass design (b0, b1, b2, a0, a1, a2 with
    // a0 = 1): numerator and denominator mirrored, unity magnitude at every frequency.
    static std::array<float, 6> allPassFor (const std::array<float, 6>& lowPassDesign) noexcept;

    CompensationDelay delay;
    std::array<StageFilter, 3> allPass; // at the split points, in order
    juce::AudioBuffer<float> delayed, phased;
    juce::AudioBuffer<float> fewerSplits; // while the split crossfades: the phase of the fewer bands

private:
    int sectionsInUse = 0; // the all-pass sections the previous block ran
};
