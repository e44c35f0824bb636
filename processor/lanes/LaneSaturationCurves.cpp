/*
 * Applies the saturation curves with their tanh computed by the lane kernels, in two shapes:
 * applySaturationCurveLanes runs one curve over a plain run of samples, and
 * applySaturationCurveFrames runs each lane's own curve over interleaved frames. Both work chunk
 * by chunk through 256-float stack buffers. Each chunk first forms the pre-gained input and each
 * curve's tanh argument, then calls kernels.tanh on whole arrays, then combines the results per
 * sample.
 */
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
        // n never exceeds chunkSize because the caller passes min (chunkSize, count - start); x
        // keeps the pre-gained input so the combinations can still read it after s or a have been
        // overwritten.
        float x[chunkSize], a[chunkSize], b[chunkSize];

        for (std::size_t i = 0; i < n; ++i)
            x[i] = preGain * s[i];

        switch (mode)
        {
            case SaturationMode::Tube:
                for (std::size_t i = 0; i < n; ++i)
                    a[i] = x[i] > 0.0f ? 1.5f * x[i] : 0.9f * x[i];

                // Tube and Diode are the tanh alone, so the tanh writes straight into the samples.
                kernels.tanh (a, s, n);
                return;

            case SaturationMode::Tape:
                for (std::size_t i = 0; i < n; ++i)
                {
                    a[i] = 1.2f * x[i];
                    // The sine term is taken before the tanh overwrites a in place, and the sum
                    // below is written b + a.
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
                // Germanium needs two tanh arrays, tanh (2.5x) and tanh (3x), combined as a - 0.15
                // b.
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
                // Wavefold has no tanh and is computed per sample by wavefoldCurve.
                for (std::size_t i = 0; i < n; ++i)
                    s[i] = wavefoldCurve (x[i]);

                return;
        }
    }
}

void applySaturationCurveLanes (const LaneKernels& kernels, float* samples, std::size_t count,
                                float preGain, int modeIndex) noexcept
{
    // Out-of-range indices are clamped, not rejected: -1 becomes 0, and 9 becomes
    // numSaturationModes - 1.
    const auto mode = static_cast<SaturationMode> (juce::jlimit (0, numSaturationModes - 1, modeIndex));

    // For example, count 600 gives chunks of 256, 256 and 88 samples; count 0 runs no chunk.
    for (std::size_t start = 0; start < count; start += chunkSize)
        saturateChunk (kernels, samples + start, std::min (chunkSize, count - start), preGain, mode);
}

namespace
{
    // The factor of the first tanh argument of each curve, for x above 0 and otherwise (Wavefold
    // has no tanh); only Germanium takes a second tanh, of 3x.
    struct TanhFactors
    {
        float positive, otherwise;
    };

    // Indexed by the clamped mode index, so the order must follow SaturationMode's; the values
    // repeat the factors used in saturateChunk.
    constexpr TanhFactors tanhFactors[] { { 1.5f, 0.9f }, { 1.2f, 1.2f }, { 2.0f, 1.8f },
                                          { 2.5f, 2.5f }, { 3.0f, 3.0f }, { 0.0f, 0.0f } };

    // A chunk of frames fills the same 256-float buffers: with eight lanes, 32 frames per chunk.
    constexpr int framesPerChunk = (int) chunkSize / laneCount;
}

void applySaturationCurveFrames (const LaneKernels& kernels, float* frames, int numFrames,
                                 const float (&preGains)[laneCount], const int (&modeIndices)[laneCount]) noexcept
{
    SaturationMode modes[laneCount];
    float positive[laneCount], otherwise[laneCount];
    int germaniumLanes[laneCount];
    int numGermaniumLanes = 0;

    // Each lane's factors are resolved once per call, so the per-frame loop picks its factors
    // without branching on the mode.
    for (int lane = 0; lane < laneCount; ++lane)
    {
        const auto index = juce::jlimit (0, numSaturationModes - 1, modeIndices[lane]);
        modes[lane] = static_cast<SaturationMode> (index);
        positive[lane] = tanhFactors[index].positive;
        otherwise[lane] = tanhFactors[index].otherwise;

        // germaniumLanes lists the Germanium lanes in ascending order: Germanium on lanes 2 and 5
        // gives {2, 5} and numGermaniumLanes 2.
        if (modes[lane] == SaturationMode::Germanium)
            germaniumLanes[numGermaniumLanes++] = lane;
    }

    float x[chunkSize], a[chunkSize], b[chunkSize];

    for (int start = 0; start < numFrames; start += framesPerChunk)
    {
        // The last chunk may be short: numFrames 70 gives chunks of 32, 32 and 6 frames.
        const auto chunkFrames = std::min (framesPerChunk, numFrames - start);
        const auto n = (std::size_t) (chunkFrames * laneCount);
        auto* s = frames + (std::size_t) start * laneCount;

        for (int f = 0; f < chunkFrames; ++f)
        {
            // One frame: eight lanes, a loop the compiler turns into whole-register operations.
            const auto first = (std::size_t) (f * laneCount);

            for (int lane = 0; lane < laneCount; ++lane)
            {
                const auto i = first + (std::size_t) lane;
                x[i] = preGains[lane] * s[i];
                // Zero, negative zero and not-a-number take the otherwise factor, since x > 0 is
                // false for them.
                a[i] = x[i] > 0.0f ? positive[lane] * x[i] : otherwise[lane] * x[i];
            }
        }

        // The first tanh goes straight into the frames: that is the whole result for Tube and
        // Diode, and the lanes of the other curves are finished below.
        kernels.tanh (a, s, n);

        // Germanium's second tanh, of 3x, for the Germanium lanes only, packed densely.
        std::size_t numSecond = 0;

        // b is packed frame by frame: with Germanium lanes {2, 5}, frame 3 of lane 5 lands at b[3
        // * 2 + 1] = b[7]. With no Germanium lane, numSecond stays 0.
        for (int f = 0; f < chunkFrames; ++f)
            for (int g = 0; g < numGermaniumLanes; ++g)
                b[numSecond++] = 3.0f * x[f * laneCount + germaniumLanes[g]];

        kernels.tanh (b, b, numSecond);

        for (int lane = 0; lane < laneCount; ++lane)
        {
            const auto at = [lane] (int f) { return (std::size_t) (f * laneCount + lane); };

            // s already holds each lane's first tanh; only the curves that need more than that are
            // finished here.
            switch (modes[lane])
            {
                case SaturationMode::Tube:
                case SaturationMode::Diode:
                    break;

                case SaturationMode::Tape:
                    for (int f = 0; f < chunkFrames; ++f)
                        s[at (f)] = 0.05f * std::sin (0.03f * x[at (f)]) + s[at (f)];
                    break;

                case SaturationMode::Transistor:
                    for (int f = 0; f < chunkFrames; ++f)
                        s[at (f)] = std::abs (x[at (f)]) < 0.03f ? 0.0f : s[at (f)];
                    break;

                case SaturationMode::Germanium:
                {
                    int g = 0;

                    // This lane is Germanium, so it is in germaniumLanes and the search ends; g is
                    // its position in each packed frame of b.
                    while (germaniumLanes[g] != lane)
                        ++g;

                    for (int f = 0; f < chunkFrames; ++f)
                        s[at (f)] = s[at (f)] - 0.15f * b[(std::size_t) (f * numGermaniumLanes + g)];
                    break;
                }

                case SaturationMode::Wavefold:
                default:
                    // Wavefold's factors are 0, so the tanh written above for these lanes is
                    // overwritten here.
                    for (int f = 0; f < chunkFrames; ++f)
                        s[at (f)] = wavefoldCurve (x[at (f)]);
                    break;
            }
        }
    }
}
