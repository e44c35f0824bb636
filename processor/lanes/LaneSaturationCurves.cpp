#include "LaneSaturationCurves.h"

#include "SaturationCurves.h"
#include "SharedTypes.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr std::size_t chunkSize = 256;

    // Each curve in three steps over a chunk: the tanh arguments from the pre-gained samples,
    // the lane tanh, and the combination, all written as the scalar curve computes them.
    void saturateChunk (const LaneKernels& kernels, float* s, std::size_t n, float preGain, SaturationMode mode) noexcept
    {
        float x[chunkSize], a[chunkSize], b[chunkSize];

        for (std::size_t i = 0; i < n; ++i)
            x[i] = preGain * s[i];

        switch (mode)
        {
            case SaturationMode::Tube:
                for (std::size_t i = 0; i < n; ++i)
                    a[i] = x[i] > 0.0f ? 1.5f * x[i] : 0.9f * x[i];

                kernels.tanh (a, s, n);
                return;

            case SaturationMode::Tape:
                for (std::size_t i = 0; i < n; ++i)
                {
                    a[i] = 1.2f * x[i];
                    b[i] = 0.05f * std::sin (0.03f * x[i]);
                }

                kernels.tanh (a, a, n);

                for (std::size_t i = 0; i < n; ++i)
                    s[i] = b[i] + a[i];

                return;

            case SaturationMode::Transistor:
                for (std::size_t i = 0; i < n; ++i)
                    a[i] = x[i] > 0.0f ? 2.0f * x[i] : 1.8f * x[i];

                kernels.tanh (a, a, n);

                for (std::size_t i = 0; i < n; ++i)
                    s[i] = std::abs (x[i]) < 0.03f ? 0.0f : a[i];

                return;

            case SaturationMode::Germanium:
                for (std::size_t i = 0; i < n; ++i)
                {
                    a[i] = 2.5f * x[i];
                    b[i] = 3.0f * x[i];
                }

                kernels.tanh (a, a, n);
                kernels.tanh (b, b, n);

                for (std::size_t i = 0; i < n; ++i)
                    s[i] = a[i] - 0.15f * b[i];

                return;

            case SaturationMode::Diode:
                for (std::size_t i = 0; i < n; ++i)
                    a[i] = 3.0f * x[i];

                kernels.tanh (a, s, n);
                return;

            case SaturationMode::Wavefold:
            default:
                for (std::size_t i = 0; i < n; ++i)
                    s[i] = wavefoldCurve (x[i]);

                return;
        }
    }
}

void applySaturationCurveLanes (const LaneKernels& kernels, float* samples, std::size_t count,
                                float preGain, int modeIndex) noexcept
{
    const auto mode = static_cast<SaturationMode> (juce::jlimit (0, numSaturationModes - 1, modeIndex));

    for (std::size_t start = 0; start < count; start += chunkSize)
        saturateChunk (kernels, samples + start, std::min (chunkSize, count - start), preGain, mode);
}
