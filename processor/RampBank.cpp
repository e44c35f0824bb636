/*
 * Holds one band's control ramps. reset() gives the ramped slots their per-sample rate and the
 * direct slots none. setTargets() turns the analysis and the parameters into each slot's target
 * and the curve index. advance() moves every ramp on once the band's block has run.
 */
#include "RampBank.h"

#include "RangeLimit.h"

#include <algorithm>

namespace
{
    bool isRamped (std::size_t slot) noexcept
    {
        const auto s = (RampSlot) slot;
        return s == RampSlot::Drive || s == RampSlot::Tilt || s == RampSlot::ExciterAmount;
    }
}

float RampBank::rateFor (double sampleRate) noexcept
{
    // At 48 kHz this is 2400 samples per unit, so the rate is 1/2400 per sample; a product that is
    // not above 0, NaN included, gives 1.
    const auto samplesPerUnit = sampleRate * 0.05;
    return samplesPerUnit > 0.0 ? (float) (1.0 / samplesPerUnit) : 1.0f;
}

void RampBank::reset (double sampleRate) noexcept
{
    const auto rate = rateFor (sampleRate);

    // The direct slots have no rate: they always jump.
    for (std::size_t slot = 0; slot < ramps.size(); ++slot)
        ramps[slot].setRate (isRamped (slot) ? rate : 0.0f);

    rest();
}

void RampBank::rest() noexcept
{
    for (auto& ramp : ramps)
        ramp.jumpTo (0.0f);

    modeIndex = 0;
    fromParameters = false;
}

int RampBank::modeIndexFor (float mode) noexcept
{
    if (mode < 0.0f)
        return 0;

    const auto m = std::min (mode, 1.0f);

    // A mode of 0.4 passes the first two thresholds and gives 2; a mode above 1 is taken as 1 and
    // gives 5.
    if (m < 0.166f) return 0;
    if (m < 0.333f) return 1;
    if (m < 0.5f)   return 2;
    if (m < 0.666f) return 3;
    if (m < 0.833f) return 4;
    return 5;
}

void RampBank::setTargets (const AnalysisSnapshot& snapshot, float lift, float character, float drive, float mode,
                           float harmonicReduction, float tilt, float exciterAmount, float exciterSwitch) noexcept
{
    const auto g = limitTo (lift, 0.0f, 1.0f);
    const auto h = limitTo (character, -1.0f, 1.0f);

    modeIndex = modeIndexFor (mode);

    // Mid-band energy and spectral flatness pull the drive down, to no less than 30 %.
    const auto o = (1.0f - snapshot.midRatio * 0.5f) - snapshot.flatness * 0.3f;
    // For example, midRatio 0.4 and flatness 0.5 give 1 - 0.2 - 0.15 = 0.65; a result under 0.3 is
    // raised to 0.3.
    const auto analysisFactor = limitTo (o, 0.3f, 1.0f);

    (*this)[RampSlot::Drive].moveTo ((g * drive) * analysisFactor);
    (*this)[RampSlot::HarmonicReduction].jumpTo (harmonicReduction);
    (*this)[RampSlot::Tilt].moveTo (((snapshot.crest * 0.5f + 1.0f) * (h * 6.0f)) * (g * tilt));
    (*this)[RampSlot::ExciterAmount].moveTo (((1.0f - snapshot.highRatio * 0.5f) * std::max (h, 0.0f)) * (g * exciterAmount));
    (*this)[RampSlot::ExciterOn].jumpTo (exciterSwitch);
    fromParameters = true;
}

void RampBank::advance (int numSamples) noexcept
{
    for (auto& ramp : ramps)
        ramp.advance (numSamples);
}
