// The lane kernels against the scalar JUCE code they repeat, on the work of one 512-sample block
// of the band chain's eight streams (4 bands x 2 channels) at 48 kHz:
//   biquad      4 stereo filters (8 JUCE IIR filters) vs one LaneBiquad
//   biquad_pair two of them in series (the tilt's shelves) vs a two-section lane cascade
//   oversample  4 stereo JUCE oversamplers, up and down, vs one LaneOversampler (4x and 16x)
//   tanh        8 x 512 x 4 oversampled samples through tanhf vs the lane tanh
//   saturation  the same samples through applySaturationCurve vs applySaturationCurveLanes, per curve
//   saturation_mixed  four bands on four curves: per channel vs applySaturationCurveFrames
//   band_stages the per-band stages of a block: saturation (with its shelf), tilt and exciter of
//               real stage objects vs the same work composed from the kernels, for the worst case
//               (4 bands on the 16x path, exciter on) and for one band on the 4x path without the
//               exciter (the lanes then still compute all eight lanes)
// Each kernel runs with the SSE2 and, where the CPU has it, the AVX2 kernel set. The speed-up of a
// kernel is the scalar time divided by the lane time of the same work.

#include "LaneBiquadCoefficients.h"
#include "LaneOversampler.h"
#include "LaneSaturationCurves.h"
#include "SaturationCurves.h"
#include "SaturationStage.h"
#include "TiltStage.h"
#include "ExciterStage.h"
#include "StageBlocks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numStereo = laneCount / 2;

    // Fills numFrames x laneCount floats with uniform noise in [-1, 1), one value per lane per
    // frame; for example, 512 frames give 512 * laneCount values. A given seed always gives the
    // same noise, so each run of a case sees the same input.
    std::vector<float> noiseFrames (int numFrames, juce::int64 seed)
    {
        juce::Random random (seed);
        std::vector<float> frames ((size_t) (numFrames * laneCount));

        for (auto& x : frames)
            x = 2.0f * random.nextFloat() - 1.0f;

        return frames;
    }

    // Stereo noise in [-1, 1) for the scalar side, one 512-sample block, drawn channel by channel
    // from its own seed.
    juce::AudioBuffer<float> noiseBuffer (juce::int64 seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, 2.0f * random.nextFloat() - 1.0f);

        return buffer;
    }

    // The AVX2 or the SSE2 set; nullptr, with the benchmark marked skipped, when the CPU lacks AVX2.
    const LaneKernels* kernelsOrSkip (benchmark::State& state, bool avx2)
    {
        const auto* kernels = avx2 ? avx2LaneKernels() : &sse2LaneKernels();

        // SkipWithError only marks the case as skipped and does not leave the caller, so every
        // caller checks for nullptr and returns before touching the kernels; the timed loop then
        // does not run.
        if (kernels == nullptr)
            state.SkipWithError ("this CPU has no AVX2");

        return kernels;
    }

    // A high shelf at 4 x 48 kHz with its corner at 8 kHz. JUCE's makeHighShelf takes a linear
    // gain factor, so indices 0 to 3 give gains of 0.2, 0.3, 0.4 and 0.5. Each scalar filter, and
    // each lane pair, therefore gets its own coefficients.
    auto shelfDesign (int index)
    {
        return juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (4.0 * sampleRate, 8000.0, 0.707f,
                                                                       0.2f + 0.1f * (float) index);
    }

    //==============================================================================================
    void biquadScalar (benchmark::State& state)
    {
        std::array<StageFilter, numStereo> filters;
        std::array<juce::AudioBuffer<float>, numStereo> buffers;

        for (int f = 0; f < numStereo; ++f)
        {
            *filters[(size_t) f].state = shelfDesign (f);
            filters[(size_t) f].prepare (stageSpec (sampleRate, blockSize, 2));
            buffers[(size_t) f] = noiseBuffer (f + 1);
        }

        // The buffers are filtered in place and never refilled, so each iteration filters the
        // previous iteration's output. ClobberMemory after each filter keeps the compiler from
        // dropping or merging the stores.
        for (auto _ : state)
            for (int f = 0; f < numStereo; ++f)
            {
                juce::dsp::AudioBlock<float> block (buffers[(size_t) f]);
                filters[(size_t) f].process (juce::dsp::ProcessContextReplacing<float> (block));
                benchmark::ClobberMemory();
            }
    }

    void biquadLanes (benchmark::State& state, bool avx2)
    {
        const auto* kernels = kernelsOrSkip (state, avx2);

        if (kernels == nullptr)
            return;

        LaneBiquad filter;

        // Lane pairs share a design, as the two channels of one scalar filter do. For example,
        // lanes 4 and 5 both get shelfDesign (2).
        for (int lane = 0; lane < laneCount; ++lane)
            setLaneCoefficients (filter, lane, juce::dsp::IIR::Coefficients<float> (shelfDesign (lane / 2)));

        auto frames = noiseFrames (blockSize, 1);

        for (auto _ : state)
        {
            // One call filters every lane of the 512 frames in place. This is the work the scalar
            // loop spreads over four stereo filters.
            kernels->processBiquad (filter, frames.data(), blockSize);
            benchmark::ClobberMemory();
        }
    }

    // The tilt's two shelves in series: one pass over the frames against two.
    void biquadPairScalar (benchmark::State& state)
    {
        // Filters 2b and 2b + 1 form the series pair for buffer b, so there are twice as many
        // filters as buffers.
        std::array<StageFilter, 2 * numStereo> filters;
        std::array<juce::AudioBuffer<float>, numStereo> buffers;

        for (int f = 0; f < 2 * numStereo; ++f)
        {
            *filters[(size_t) f].state = shelfDesign (f);
            filters[(size_t) f].prepare (stageSpec (sampleRate, blockSize, 2));
        }

        for (int b = 0; b < numStereo; ++b)
            buffers[(size_t) b] = noiseBuffer (b + 1);

        for (auto _ : state)
            for (int b = 0; b < numStereo; ++b)
            {
                juce::dsp::AudioBlock<float> block (buffers[(size_t) b]);
                filters[(size_t) (2 * b)].process (juce::dsp::ProcessContextReplacing<float> (block));
                filters[(size_t) (2 * b + 1)].process (juce::dsp::ProcessContextReplacing<float> (block));
                benchmark::ClobberMemory();
            }
    }

    void biquadPairLanes (benchmark::State& state, bool avx2)
    {
        const auto* kernels = kernelsOrSkip (state, avx2);

        if (kernels == nullptr)
            return;

        LaneBiquad sections[2];

        for (int n = 0; n < 2; ++n)
            for (int lane = 0; lane < laneCount; ++lane)
                setLaneCoefficients (sections[n], lane, juce::dsp::IIR::Coefficients<float> (shelfDesign (n + lane)));

        auto frames = noiseFrames (blockSize, 1);

        for (auto _ : state)
        {
            // Both sections run in a single pass over the frames, where the scalar side makes two
            // passes per buffer.
            kernels->processBiquadCascade (sections, 2, frames.data(), blockSize);
            benchmark::ClobberMemory();
        }
    }

    //==============================================================================================
    void oversampleScalar (benchmark::State& state)
    {
        // The argument is the oversampling exponent registered below: 2 gives the 4x path and 4
        // gives the 16x path.
        const auto exponent = (size_t) state.range (0);
        std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, numStereo> oversamplers;
        std::array<juce::AudioBuffer<float>, numStereo> buffers;

        for (int s = 0; s < numStereo; ++s)
        {
            oversamplers[(size_t) s] = makeStageOversampler (2, exponent, blockSize);
            buffers[(size_t) s] = noiseBuffer (s + 1);
        }

        for (auto _ : state)
            for (int s = 0; s < numStereo; ++s)
            {
                juce::dsp::AudioBlock<float> block (buffers[(size_t) s]);
                // Only the rate conversion is timed: the signal goes up and straight back down,
                // with no processing at the high rate. DoNotOptimize keeps the up-sampled block
                // from being discarded.
                auto oversampled = oversamplers[(size_t) s]->processSamplesUp (block);
                benchmark::DoNotOptimize (oversampled.getChannelPointer (0));
                oversamplers[(size_t) s]->processSamplesDown (block);
                benchmark::ClobberMemory();
            }
    }

    void oversampleLanes (benchmark::State& state, bool avx2)
    {
        const auto* kernels = kernelsOrSkip (state, avx2);

        if (kernels == nullptr)
            return;

        LaneOversampler oversampler;
        // Same exponent as the scalar side, so both sides convert the same rates.
        oversampler.prepare ((int) state.range (0), blockSize);
        oversampler.setKernels (*kernels);
        auto frames = noiseFrames (blockSize, 1);

        for (auto _ : state)
        {
            // processSamplesUp returns the oversampled frames. Passing that pointer to
            // DoNotOptimize keeps the up pass from being optimised away, since nothing else reads
            // it.
            benchmark::DoNotOptimize (oversampler.processSamplesUp (frames.data(), blockSize));
            oversampler.processSamplesDown (frames.data(), blockSize);
            benchmark::ClobberMemory();
        }
    }

    //==============================================================================================
    constexpr int tanhCount = laneCount * blockSize * 4;

    void tanhScalar (benchmark::State& state)
    {
        // blockSize * 4 frames hold laneCount * blockSize * 4 values, exactly tanhCount. The
        // per-item rate reported below therefore counts every value.
        auto values = noiseFrames (blockSize * 4, 7);
        std::vector<float> out (values.size());

        for (auto _ : state)
        {
            // The float overload of std::tanh is the tanhf named in the case.
            for (size_t i = 0; i < values.size(); ++i)
                out[i] = std::tanh (3.0f * values[i]);

            benchmark::ClobberMemory();
        }

        // SetItemsProcessed makes Google Benchmark report values per second, so that figure
        // compares directly with the lane version.
        state.SetItemsProcessed (state.iterations() * tanhCount);
    }

    void tanhLanes (benchmark::State& state, bool avx2)
    {
        const auto* kernels = kernelsOrSkip (state, avx2);

        if (kernels == nullptr)
            return;

        auto values = noiseFrames (blockSize * 4, 7);
        std::vector<float> out (values.size());

        // The pre-gain of 3 is applied once here, outside the timed loop. tanhScalar instead
        // multiplies inside its loop.
        for (auto& x : values)
            x *= 3.0f;

        for (auto _ : state)
        {
            // The input is never overwritten, so every iteration computes the same tanh values.
            kernels->tanh (values.data(), out.data(), values.size());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * tanhCount);
    }

    //==============================================================================================
    void saturationScalar (benchmark::State& state)
    {
        // The curve works in place, so values is restored from source in each iteration. Without
        // the restore, each pass would saturate the previous pass's output, and the cost of curves
        // whose speed depends on their input would drift.
        const auto source = noiseFrames (blockSize * 4, 7);
        auto values = source;
        float* channels[] { values.data() };
        // The whole noise vector is treated as one channel of laneCount * 2048 samples, so the
        // scalar curve sees the same count as the lane kernel.
        const juce::dsp::AudioBlock<float> block (channels, 1, values.size());

        for (auto _ : state)
        {
            std::copy (source.begin(), source.end(), values.begin());
            // Pre-gain 3 and the curve index from DenseRange (0 to 5) match saturationLanes.
            applySaturationCurve (block, 3.0f, (int) state.range (0));
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * tanhCount);
    }

    void saturationLanes (benchmark::State& state, bool avx2)
    {
        const auto* kernels = kernelsOrSkip (state, avx2);

        if (kernels == nullptr)
            return;

        const auto source = noiseFrames (blockSize * 4, 7);
        auto values = source;

        for (auto _ : state)
        {
            std::copy (source.begin(), source.end(), values.begin());
            applySaturationCurveLanes (*kernels, values.data(), values.size(), 3.0f, (int) state.range (0));
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * tanhCount);
    }

    // Four bands on four different curves (Tube, Tape, Germanium, Diode), two channels each: per
    // channel through applySaturationCurve against all eight lanes of the frames at once.
    constexpr int mixedModes[laneCount] { 0, 0, 1, 1, 3, 3, 4, 4 };

    void mixedCurvesScalar (benchmark::State& state)
    {
        const auto source = noiseFrames (blockSize * 4, 7);
        // One channel per lane, each 2048 samples long: one block at 4x.
        juce::AudioBuffer<float> channels (laneCount, blockSize * 4);

        for (auto _ : state)
        {
            for (int lane = 0; lane < laneCount; ++lane)
            {
                // Lane l copies its own contiguous slice of source. For example, lane 2 takes
                // elements 4096 to 6143.
                std::copy (source.begin() + lane * blockSize * 4, source.begin() + (lane + 1) * blockSize * 4,
                           channels.getWritePointer (lane));
                auto* samples = channels.getWritePointer (lane);
                // Each single-channel block gets its lane's curve from mixedModes. Lanes 0 and 1
                // use curve 0, and lanes 6 and 7 use curve 4.
                applySaturationCurve (juce::dsp::AudioBlock<float> (&samples, 1, (size_t) blockSize * 4), 3.0f, mixedModes[lane]);
            }

            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * tanhCount);
    }

    void mixedCurvesLanes (benchmark::State& state, bool avx2)
    {
        const auto* kernels = kernelsOrSkip (state, avx2);

        if (kernels == nullptr)
            return;

        const auto source = noiseFrames (blockSize * 4, 7);
        auto frames = source;
        // The same pre-gain of 3 on every lane as the scalar side's 3.0f. Only the curves differ
        // between lanes.
        const float preGains[laneCount] { 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f };

        for (auto _ : state)
        {
            std::copy (source.begin(), source.end(), frames.begin());
            // Treats the vector as 2048 frames of laneCount values, with each lane using its own
            // pre-gain and curve from the two arrays.
            applySaturationCurveFrames (*kernels, frames.data(), blockSize * 4, preGains, mixedModes);
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * tanhCount);
    }

    //==============================================================================================
    struct StageSettings
    {
        // How many of the four stereo stage sets the scalar side runs. The lane side does not read
        // it and always computes every lane.
        int numBands;
        // True selects the 16x oversampling path for saturation; false selects the 4x path.
        bool highPath;
        bool exciter;
    };

    // Every stage on, at its largest size.
    constexpr StageSettings worstCase { 4, true, true };
    // Only the first band's stages run on the scalar side, so its work drops to a quarter while
    // the lane side's stays fixed.
    constexpr StageSettings oneBand { 1, false, false };

    // Both sides take fresh noise every block (the copy is in both timings) and run with denormals
    // flushed, as processBlock does.
    void bandStagesScalar (benchmark::State& state, StageSettings settings)
    {
        // One stage object of each kind per stereo band, so the bands keep separate filter and
        // oversampler states.
        std::array<SaturationStage, numStereo> saturation;
        std::array<TiltStage, numStereo> tilt;
        std::array<ExciterStage, numStereo> exciter;
        std::array<juce::AudioBuffer<float>, numStereo> buffers, sources;
        const juce::ScopedNoDenormals noDenormals; // as processBlock runs

        for (int b = 0; b < numStereo; ++b)
        {
            sources[(size_t) b] = noiseBuffer (b + 1);
            saturation[(size_t) b].prepare (sampleRate, blockSize, 2);
            saturation[(size_t) b].useHighOversampling = settings.highPath;
            tilt[(size_t) b].prepare (sampleRate, blockSize, 2);
            exciter[(size_t) b].prepare (sampleRate, blockSize, 2);
            // This initial fill is replaced on every iteration by the copy from sources.
            buffers[(size_t) b] = noiseBuffer (b + 1);
        }

        for (auto _ : state)
        {
            for (int b = 0; b < settings.numBands; ++b)
            {
                auto& buffer = buffers[(size_t) b];
                // avoidReallocating = true makes the copy reuse the buffer's existing storage, so
                // no allocation falls inside the timed loop.
                buffer.makeCopyOf (sources[(size_t) b], true);
                // These are the same arguments the design stages in bandStagesLanes are given, so
                // both sides run the same settings.
                saturation[(size_t) b].process (buffer, 1.0f, 0.5f, 0);
                tilt[(size_t) b].process (buffer, 3.0f);

                if (settings.exciter)
                    exciter[(size_t) b].process (buffer, 1.0f, 1.0f);
            }

            benchmark::ClobberMemory();
        }
    }

    void bandStagesLanes (benchmark::State& state, StageSettings settings, bool avx2)
    {
        const auto* kernels = kernelsOrSkip (state, avx2);

        if (kernels == nullptr)
            return;

        // The coefficients come from real stages, designed as they design them.
        SaturationStage saturationDesign;
        saturationDesign.prepare (sampleRate, blockSize, 2);
        saturationDesign.useHighOversampling = settings.highPath;
        TiltStage tiltDesign;
        tiltDesign.prepare (sampleRate, blockSize, 2);
        ExciterStage exciterDesign;
        exciterDesign.prepare (sampleRate, blockSize, 2);
        auto scratch = noiseBuffer (9);
        // The design stages process one block with the scalar side's arguments before their filter
        // states are read below.
        saturationDesign.process (scratch, 1.0f, 0.5f, 0);
        tiltDesign.process (scratch, 3.0f);

        // shelf runs at the oversampled rate inside the saturation step. tiltShelves is the
        // two-section cascade. highPass feeds the exciter.
        LaneBiquad shelf, tiltShelves[2], highPass;

        for (int lane = 0; lane < laneCount; ++lane)
        {
            // Every lane gets the same coefficients, since all bands share one setting in these
            // cases.
            setLaneCoefficients (shelf, lane, *saturationDesign.harmonicShelf().state);
            setLaneCoefficients (tiltShelves[0], lane, *tiltDesign.lowShelf.state);
            setLaneCoefficients (tiltShelves[1], lane, *tiltDesign.highShelf.state);
            setLaneCoefficients (highPass, lane, *exciterDesign.highPass.state);
        }

        LaneOversampler saturationOversampler, exciterOversampler;
        // The exponent must agree with factor below: 4 gives 2^4 = 16 and 2 gives 2^2 = 4.
        saturationOversampler.prepare (settings.highPath ? 4 : 2, blockSize);
        saturationOversampler.setKernels (*kernels);
        // The exciter always runs at 4x (exponent 2). The shaping loop below assumes this when it
        // covers blockSize * 4 frames.
        exciterOversampler.prepare (2, blockSize);
        exciterOversampler.setKernels (*kernels);
        const auto factor = settings.highPath ? 16 : 4;

        const float preGains[laneCount] { 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f };
        // Every lane uses curve 0.
        const int modes[laneCount] {};
        const auto source = noiseFrames (blockSize, 1);
        auto frames = source;
        // Holds the exciter's input, which is added back after the shaped part comes down.
        std::vector<float> dry (frames.size());
        const juce::ScopedNoDenormals noDenormals;

        for (auto _ : state)
        {
            std::copy (source.begin(), source.end(), frames.begin());
            // The up-sampled block holds blockSize * factor frames, for example 8192 at 16x. The
            // curve and the shelf below work on all of them.
            auto* oversampled = saturationOversampler.processSamplesUp (frames.data(), blockSize);
            applySaturationCurveFrames (*kernels, oversampled, blockSize * factor, preGains, modes);
            kernels->processBiquad (shelf, oversampled, blockSize * factor);
            // The saturated, shelved signal returns to 512 frames in frames, where the tilt reads
            // it.
            saturationOversampler.processSamplesDown (frames.data(), blockSize);

            kernels->processBiquadCascade (tiltShelves, 2, frames.data(), blockSize);

            if (settings.exciter)
            {
                // The dry copy is taken before the high-pass, so the sum below adds the unfiltered
                // signal.
                std::copy (frames.begin(), frames.end(), dry.begin());
                kernels->processBiquad (highPass, frames.data(), blockSize);
                auto* shaped = exciterOversampler.processSamplesUp (frames.data(), blockSize);

                for (int i = 0; i < blockSize * 4 * laneCount; ++i)
                {
                    const auto x = shaped[i];
                    // x + 1.2 x^3. For example, 0.5 becomes 0.5 + 1.2 * 0.125 = 0.65.
                    shaped[i] = ((x * 1.2f) * x) * x + x;
                }

                exciterOversampler.processSamplesDown (frames.data(), blockSize);

                // The exciter's output at a gain of 1 plus the dry signal.
                for (size_t i = 0; i < frames.size(); ++i)
                    frames[i] = 1.0f * frames[i] + dry[i];
            }

            benchmark::ClobberMemory();
        }
    }
}

BENCHMARK (biquadScalar)->Name ("biquad/scalar_juce")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (biquadLanes, sse2, false)->Name ("biquad/lanes_sse2")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (biquadLanes, avx2, true)->Name ("biquad/lanes_avx2")->Unit (benchmark::kMicrosecond);

BENCHMARK (biquadPairScalar)->Name ("biquad_pair/scalar_juce")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (biquadPairLanes, sse2, false)->Name ("biquad_pair/lanes_sse2")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (biquadPairLanes, avx2, true)->Name ("biquad_pair/lanes_avx2")->Unit (benchmark::kMicrosecond);

// Arguments 2 and 4 are the oversampling exponents, which give the 4x and 16x cases.
BENCHMARK (oversampleScalar)->Name ("oversample/scalar_juce")->Arg (2)->Arg (4)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (oversampleLanes, sse2, false)->Name ("oversample/lanes_sse2")->Arg (2)->Arg (4)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (oversampleLanes, avx2, true)->Name ("oversample/lanes_avx2")->Arg (2)->Arg (4)->Unit (benchmark::kMicrosecond);

BENCHMARK (tanhScalar)->Name ("tanh/scalar_tanhf")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (tanhLanes, sse2, false)->Name ("tanh/lanes_sse2")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (tanhLanes, avx2, true)->Name ("tanh/lanes_avx2")->Unit (benchmark::kMicrosecond);

// Curves 0 to 5: Tube, Tape, Transistor, Germanium, Diode, Wavefold, at the pre-gain of drive 1,
// on the same noise every iteration (the copy is part of both timings).
BENCHMARK (saturationScalar)->Name ("saturation/scalar_curves")->DenseRange (0, 5)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (saturationLanes, sse2, false)->Name ("saturation/lanes_sse2")->DenseRange (0, 5)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (saturationLanes, avx2, true)->Name ("saturation/lanes_avx2")->DenseRange (0, 5)->Unit (benchmark::kMicrosecond);

BENCHMARK (mixedCurvesScalar)->Name ("saturation_mixed/scalar_curves")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (mixedCurvesLanes, sse2, false)->Name ("saturation_mixed/frames_sse2")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (mixedCurvesLanes, avx2, true)->Name ("saturation_mixed/frames_avx2")->Unit (benchmark::kMicrosecond);

// Each setting runs on the scalar stages and on both kernel sets. The AVX2 lane cases are skipped
// on CPUs without AVX2.
BENCHMARK_CAPTURE (bandStagesScalar, worst, worstCase)->Name ("band_stages/worst_case/scalar_stages")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (bandStagesLanes, worst_sse2, worstCase, false)->Name ("band_stages/worst_case/lanes_sse2")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (bandStagesLanes, worst_avx2, worstCase, true)->Name ("band_stages/worst_case/lanes_avx2")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (bandStagesScalar, one, oneBand)->Name ("band_stages/one_band/scalar_stages")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (bandStagesLanes, one_sse2, oneBand, false)->Name ("band_stages/one_band/lanes_sse2")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (bandStagesLanes, one_avx2, oneBand, true)->Name ("band_stages/one_band/lanes_avx2")->Unit (benchmark::kMicrosecond);

// Google Benchmark's own main parses the arguments and runs every case registered above.
BENCHMARK_MAIN();
