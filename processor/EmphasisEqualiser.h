#pragma once

#include "CoefficientStep.h"
#include "DesignGlide.h"
#include "LaneEqualiser.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <type_traits>

// One emphasis equaliser: a low shelf, a bell and a high shelf in series, each a JUCE filter per
// channel sharing one coefficient object, set by seven values in this order: low-shelf frequency
// and gain, bell frequency, gain and Q, high-shelf frequency and gain (frequencies in Hz, gains in
// dB). The shelves' Q is the float 0.707.
//
// A value that changes does not jump. The design values glide from wherever they are towards the
// new ones over smoothingSeconds, frequencies and Q by equal ratios (a straight line on a
// logarithmic scale), gains in dB in equal steps; a further change on the way starts a new glide
// from the point reached. The glide (DesignGlide) is cut into steps of glideStep samples counted
// from its start (a step may span two blocks); each step designs the point the glide reaches at its
// end, and the coefficients move from those in force at the step's start to that design in equal
// parts, one part per sample (CoefficientStep, as the harmonic shelf and the tilt move too). A
// biquad whose coefficients jump puts a step into its output (its states were made by the old
// design), however small the jump; moved a little every sample, the same change comes out as a
// smooth bend. The last step's design is made from the new values
// themselves, and its last sample lands on it exactly: at rest the coefficients are exactly those
// of the values, and a block at rest runs whole, with no design at all. Preparing, and resting on
// values with hold, design straight at the values.
//
// With the chain in lanes the three sections run in one pass (LaneEqualiser) on the designs held
// in the JUCE filters, bit-identical to running the filters one after the other. While the
// coefficients move, the filters run one sample at a time on each sample's coefficients, and the
// lanes repeat exactly that.
//
// Real-time rules: prepare() allocates (the filters' channels, the lane frame buffer). process()
// and hold() allocate nothing: every design is an array design copied into the filter's existing
// coefficient object, a moving sample's coefficients are written into the same objects from a
// fixed table, and the lane frame buffer grows only for a block longer than any before.
// reset() clears the running states and allocates nothing. No lock anywhere.
class EmphasisEqualiser
{
public:
    using Filter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    static constexpr int numValues = 7;
    using Values = std::array<float, numValues>;

    // Positions of the seven values.
    enum Value { lowShelfFreq, lowShelfGain, bellFreq, bellGain, bellQ, highShelfFreq, highShelfGain };

    static constexpr double smoothingSeconds = DesignGlide::glideSeconds;
    static constexpr int glideStep = DesignGlide::designStep; // samples per design while gliding

    // Prepares the filters for the rate, block size and channels, and designs straight at the
    // values, unless the coefficients already hold them at this sample rate. inLanes picks the
    // lane pass (used for blocks of at most LaneEqualiser::maxChannels channels).
    void prepare (const juce::dsp::ProcessSpec& spec, bool inLanes, const Values& values);

    // Runs the three sections over the block in place, gliding towards the values when they differ
    // from the last ones given.
    void process (const juce::dsp::AudioBlock<float>& block, const Values& values);

    // Rests on the values at once, designing straight at them when they differ from the design in
    // force: for blocks in which the equaliser does not run.
    void hold (const Values& values) noexcept;

    // Clears the running states (scalar and lanes) and ends a glide on the values it was heading
    // for, so the equaliser starts again from rest.
    void reset() noexcept;

    bool isGliding() const noexcept { return glide.isMoving(); }

    // The values of the last design: those the coefficients in force were designed from at rest
    // and at the end of every step of a glide (within a step they move towards this design).
    const Values& getDesignValues() const noexcept { return designValues; }

    // The number of designs made since construction (each designs all three sections).
    std::uint64_t getDesignCount() const noexcept { return designCount; }

    // The samples one glide takes at the prepared sample rate.
    int getGlideLength() const noexcept { return glide.getLength(); }

    // A frequency as it is designed: at low sample rates the high-shelf (below 40 kHz) and bell
    // (below 16 kHz) ranges reach past half the rate, where the biquad designs turn unstable and
    // the filter would silence the output for good. Such frequencies are designed just below half
    // the rate; every other frequency is designed as it stands.
    static float designFrequency (float frequency, double sampleRate) noexcept;

    Filter lowShelf, bell, highShelf;

    // The seven values last given (the ones the equaliser rests on or glides towards), then the
    // sample rate of the design as a float. The -1 entries match no value, so the first prepare
    // always designs.
    std::array<float, 8> cache { -1.0f, 0.0f, -1.0f, 0.0f, -1.0f, -1.0f, 0.0f, 0.0f };

private:
    using Coefficients = LaneEqualiser::Coefficients;
    static_assert (std::is_same_v<Coefficients, CoefficientStep::Coefficients>,
                   "the lanes run a step's per-sample coefficients as CoefficientStep gives them");

    Values givenValues() const noexcept; // the seven values last given, from the cache
    bool matchesCache (const Values& values) const noexcept;
    Values glidePoint (float progress) const noexcept; // the values the glide reaches at a progress 0..1
    void restOn (const Values& values) noexcept;
    void design (const Values& values) noexcept;
    void runSections (const juce::dsp::AudioBlock<float>& block);

    // A step of the glide starts offset samples into the block: its end point is designed, and the
    // coefficients in force become the ones it moves from.
    void beginStep (int offset) noexcept;

    // Runs a stretch within one step, starting offset samples into the block, on coefficients
    // moved on by one part of the step every sample.
    void runGlidingStretch (const juce::dsp::AudioBlock<float>& stretch, int offset);

    static constexpr int numSections = 3;
    CoefficientStep::Sections sections() noexcept { return { &lowShelf, &bell, &highShelf }; }

    LaneEqualiser lanes;
    bool runInLanes = false;
    double sampleRate = 44100.0;

    // The glide's progress from 0 to 1, and each value's start and end on its own scale (the
    // logarithm of a frequency or Q, a gain in dB as it stands).
    DesignGlide glide;
    std::array<double, numValues> glideStart {}, glideEnd {};

    // The step in progress, from the coefficients in force at its start to its end point's design,
    // and the coefficients of each sample of a stretch run in lanes.
    CoefficientStep step;
    std::array<Coefficients, glideStep> stretchCoefficients {};

    Values designValues {};
    std::uint64_t designCount = 0;
};
