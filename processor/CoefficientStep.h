#pragma once

#include "StageBlocks.h"

#include <array>

// One step of a filter's coefficients moving to a new design, the rule the equalisers' glides
// follow too: the sections (JUCE filters sharing one coefficient object each) go from the
// coefficients in force where the step starts to the design of the step's end point in equal
// parts, one part per sample of the rate they run at, and the step's last sample runs on the design
// itself. Samples are counted from the start of the move the step belongs to (DesignPoints), so the
// coefficients of every sample are the same whatever blocks the move is cut into: sample q of the
// step takes the design less its way from the step's start times the share of the step still to
// come after q, 1 - (q + 1 - first) / (end - first). A step normally starts at a design point; one
// joined part way (the filter did not run up to there) starts where it is joined.
//
// A filter never runs on a coefficient that is not finite: a design that is not finite is not
// installed, and neither is one whose way from the coefficients in force is not finite; the step
// then holds the coefficients in force, the last good ones.
//
// Real-time rules: plain values; nothing allocates, locks or waits. Coefficients are written into
// the sections' existing coefficient objects.
class CoefficientStep
{
public:
    static constexpr int maxSections = 3; // the tilt uses two, the harmonic shelf one, an equaliser would use three
    static constexpr int maxCoefficients = 5 * maxSections;

    // b0, b1, b2, a1, a2 of each section in turn, as JUCE's coefficient objects hold them.
    using Coefficients = std::array<float, maxCoefficients>;
    using Sections = std::array<StageFilter*, maxSections>;

    // The coefficients the sections' coefficient objects hold.
    static Coefficients inForce (const Sections& sections, int numSections) noexcept;

    // Writes the coefficients into the sections' coefficient objects.
    static void install (const Sections& sections, int numSections, const Coefficients& coefficients) noexcept;

    static bool allFinite (const Coefficients& coefficients, int numSections) noexcept;

    // After a design was written into the sections, whose coefficients were `from` before it: puts
    // `from` back when the design is not finite, and tells whether the design stayed.
    static bool keepFiniteDesign (const Sections& sections, int numSections, const Coefficients& from) noexcept;

    //==============================================================================================
    // Starts a step over the samples first to end - 1 (counted from the move's start), from the
    // coefficients `from` to the design the sections hold now; the sections are given `from` back,
    // the coefficients in force until the step's samples run. A design that is not finite, or too
    // far from `from` to move between them in finite steps, gives a step that holds `from`.
    void begin (const Sections& sections, int numSections, const Coefficients& from, int first, int end) noexcept;

    // True when the step's coefficients move (the design differs from where the step starts).
    bool moves() const noexcept { return moving; }

    // True when the sample (counted from the move's start) lies in the step.
    bool covers (int sample) const noexcept { return sample >= first && sample < end; }

    // True when the sample is the step's last.
    bool endsWith (int sample) const noexcept { return sample + 1 == end; }

    // The share of the step still to come after the sample: exactly 0 after the step's last one.
    float restAfter (int sample) const noexcept { return 1.0f - (float) (sample + 1 - first) / (float) (end - first); }

    // The coefficients of the sample.
    void coefficientsOf (int sample, Coefficients& coefficients) const noexcept;

    // Runs the sections in series over the block one sample at a time, block sample i being sample
    // firstSample + i of the move, each on its own coefficients, as JUCE filters run one sample at a
    // time (their states snapped after every sample); the sections keep the last one's.
    void runPerSample (const Sections& sections, const juce::dsp::AudioBlock<float>& block, int firstSample) noexcept;

    // Leaves the coefficients of the sample in force in the sections: where a stretch of the step
    // ends, whoever ran it.
    void settleAfter (const Sections& sections, int sample) noexcept;

    // The design, the way from the step's start to it (design minus start), the step's first
    // sample and its length, for a filter that runs the step in lanes.
    const Coefficients& design() const noexcept { return to; }
    const Coefficients& way() const noexcept { return span; }
    int firstSample() const noexcept { return first; }
    int length() const noexcept { return end - first; }
    int numSections() const noexcept { return sectionCount; }

private:
    Coefficients to {}, span {};
    int sectionCount = 0;
    int first = 0, end = 1;
    bool moving = false;
};
