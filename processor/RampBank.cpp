#include "RampBank.h"

#include "RangeLimit.h"

#include <algorithm>

namespace
{
    void setRamped (Ramp& ramp, float target) noexcept
    {
        ramp.target = target;
        ramp.reached = (ramp.current == target);
    }

    void setDirect (Ramp& ramp, float value) noexcept
    {
        ramp.current = value;
        ramp.target = value;
        ramp.reached = true;
    }
}

void RampBank::reset (double sampleRate) noexcept
{
    const auto samplesPerUnit = sampleRate * 0.05;
    const auto rate = samplesPerUnit > 0.0 ? (float) (1.0 / samplesPerUnit) : 1.0f;

    for (auto& ramp : ramps)
        ramp.ratePerSample = rate;

    rest();
}

void RampBank::rest() noexcept
{
    for (auto& ramp : ramps)
        setDirect (ramp, 0.0f);

    modeIndex = 0;
    fromParameters = false;
}

int RampBank::modeIndexFor (float mode) noexcept
{
    if (mode < 0.0f)
        return 0;

    const auto m = std::min (mode, 1.0f);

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
    const auto analysisFactor = limitTo (o, 0.3f, 1.0f);

    setRamped (ramps[(size_t) RampSlot::Drive], (g * drive) * analysisFactor);
    setDirect (ramps[(size_t) RampSlot::HarmonicReduction], harmonicReduction);
    setRamped (ramps[(size_t) RampSlot::Tilt], ((snapshot.crest * 0.5f + 1.0f) * (h * 6.0f)) * (g * tilt));
    setRamped (ramps[(size_t) RampSlot::ExciterAmount],
               ((1.0f - snapshot.highRatio * 0.5f) * std::max (h, 0.0f)) * (g * exciterAmount));
    setDirect (ramps[(size_t) RampSlot::ExciterOn], exciterSwitch);
    fromParameters = true;
}

void RampBank::advance (int numSamples) noexcept
{
    for (auto& ramp : ramps)
    {
        if (ramp.reached)
            continue;

        const auto step = (float) numSamples * ramp.ratePerSample;

        if (ramp.target > ramp.current)
        {
            ramp.current = ramp.current + step;

            if (ramp.current >= ramp.target)
            {
                ramp.current = ramp.target;
                ramp.reached = true;
            }
        }
        else
        {
            ramp.current = ramp.current - step;

            if (ramp.current <= ramp.target)
            {
                ramp.current = ramp.target;
                ramp.reached = true;
            }
        }
    }
}
