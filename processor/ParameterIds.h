#pragma once

#include <array>

// The 39 parameter identifiers in the processor's fixed position order: the per-band
// saturation parameters are grouped by kind (four drives, four modes, four reductions). The
// block driver reads parameter values by these positions, and the preset XML lists the
// parameters in this order. The host order is the parameter layout's, which groups them by band.
inline constexpr int numParameters = 39;

inline constexpr std::array<const char*, numParameters> parameterIdsByPosition {
    "lift", "character", "mix",
    "satDriveLow", "satDriveLoMid", "satDriveHiMid", "satDriveHigh",
    "satModeLow", "satModeLoMid", "satModeHiMid", "satModeHigh",
    "satHarmRedLow", "satHarmRedLoMid", "satHarmRedHiMid", "satHarmRedHigh",
    "tiltAmount", "exciterAmount", "exciterEnabled", "bandCount",
    "bandGainLow", "bandGainLoMid", "bandGainHiMid", "bandGainHigh",
    "preEqLowShelfFreq", "preEqLowShelfGain", "preEqBellFreq", "preEqBellGain", "preEqBellQ",
    "preEqHighShelfFreq", "preEqHighShelfGain",
    "postEqLowShelfFreq", "postEqLowShelfGain", "postEqBellFreq", "postEqBellGain", "postEqBellQ",
    "postEqHighShelfFreq", "postEqHighShelfGain",
    "outputCeiling", "oversample4x"
};

// Positions in parameterValues.
namespace ParamPos
{
    inline constexpr int lift = 0;
    inline constexpr int character = 1;
    inline constexpr int mix = 2;
    inline constexpr int satDrive = 3;   // + band 0..3
    inline constexpr int satMode = 7;    // + band 0..3
    inline constexpr int satHarmRed = 11; // + band 0..3
    inline constexpr int tiltAmount = 15;
    inline constexpr int exciterAmount = 16;
    inline constexpr int exciterEnabled = 17;
    inline constexpr int bandCount = 18;
    inline constexpr int bandGain = 19;  // + band 0..3
    inline constexpr int preEq = 23;     // + equaliser value 0..6
    inline constexpr int postEq = 30;    // + equaliser value 0..6
    inline constexpr int outputCeiling = 37;
    inline constexpr int oversample4x = 38;

    // Offsets of the seven values of one equaliser, from preEq or postEq.
    inline constexpr int lowShelfFreq = 0;
    inline constexpr int lowShelfGain = 1;
    inline constexpr int bellFreq = 2;
    inline constexpr int bellGain = 3;
    inline constexpr int bellQ = 4;
    inline constexpr int highShelfFreq = 5;
    inline constexpr int highShelfGain = 6;
}
