#pragma once

#include "AnalysisSnapshot.h"
#include "LinearRamp.h"

#include <array>
#include <cstddef>

// The slots of a band's ramp bank, in the order advance() walks them.
enum class RampSlot : int
{
    Drive,             // drive amount 0..1, ramped; read by the saturation stage
    HarmonicReduction, // the band's harmonic reduction 0..1, set directly; read by the saturation stage
    Tilt,              // tilt in dB, -9..+9, ramped; read by the tilt stage
    ExciterAmount,     // exciter amount 0..1, ramped; read by the exciter stage
    ExciterOn          // the exciter switch, 0 or 1, set directly; read by the exciter stage
};

// The control state of one band: targets computed from the macro controls, the band's parameters
// and the latest analysis, approached at one unit (one dB for the tilt) per 50 ms of audio. The
// ramped slots move sample by sample (LinearRamp): a new target starts a move from the value the
// slot has at the start of the block, and the stages take each sample's value as it moves through
// the block; advance() moves them on once the band's block is done. The direct slots jump.
//
// Real-time rules: plain values only; no operation allocates, locks or waits.
class RampBank
{
public:
    std::array<LinearRamp, 5> ramps;
    int modeIndex = 0; // the band's saturation curve, 0..5

    // True once setTargets has given the bank values from the parameters; false at rest, when the
    // direct slots and the curve hold their placeholder values (0, Tube).
    bool fromParameters = false;

    LinearRamp& operator[] (RampSlot slot) noexcept             { return ramps[(std::size_t) slot]; }
    const LinearRamp& operator[] (RampSlot slot) const noexcept { return ramps[(std::size_t) slot]; }

    // Sets every slot's rate for the sample rate (one unit per 50 ms; 1 per sample for a rate of 0
    // or below) and brings the bank to rest at 0 with the Tube curve.
    void reset (double sampleRate) noexcept;

    // Brings the bank to rest at 0 with the Tube curve, keeping the rates.
    void rest() noexcept;

    // New targets from the analysis and the plain parameter values: lift, character, the band's
    // drive, mode and harmonic reduction, then tilt amount, exciter amount and the exciter switch.
    void setTargets (const AnalysisSnapshot& snapshot, float lift, float character, float drive, float mode,
                     float harmonicReduction, float tilt, float exciterAmount, float exciterSwitch) noexcept;

    // Moves every ramp on by a block of numSamples, once the band has run it: a ramp lands exactly
    // on its target in the sample that would pass it.
    void advance (int numSamples) noexcept;

    // The rate of the ramped slots for a sample rate: one unit per 50 ms; 1 per sample for a rate
    // of 0 or below.
    static float rateFor (double sampleRate) noexcept;

    // The curve index a satMode value selects: thresholds 0.166, 0.333, 0.5, 0.666 and 0.833.
    static int modeIndexFor (float mode) noexcept;
};
