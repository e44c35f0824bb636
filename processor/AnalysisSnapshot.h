#pragma once

// The figures of one spectral analysis, each 0 to 1. The analyser computes them; the control
// ramps read the first four.
struct AnalysisSnapshot
{
    float midRatio  = 0.0f; // energy share of analysis bands 2 to 5 of 8
    float flatness  = 0.0f; // spectral flatness of the 8 band energies
    float crest     = 0.0f; // scaled crest factor of the current block
    float highRatio = 0.0f; // energy share of bands 6 and 7
    float level     = 0.0f; // 3 x RMS of the current block
};
