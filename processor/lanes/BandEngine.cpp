#include "BandEngine.h"

#include "LaneBiquadCoefficients.h"
#include "LaneDcBlockerCoefficients.h"
#include "LaneSaturationCurves.h"
#include "RangeLimit.h"
#include "SharedTypes.h"

#include <algorithm>
#include <cmath>

namespace
{
    LaneMask bandLanes (int band, int numChannels) noexcept
    {
        LaneMask mask = 0;

        for (int channel = 0; channel < numChannels; ++channel)
            mask |= 1u << (2 * band + channel);

        return mask;
    }

    void restoreOtherLanes (LaneDcBlocker& blocker, const LaneDcBlocker& held, LaneMask running) noexcept
    {
        for (int lane = 0; lane < laneCount; ++lane)
            if (! containsLane (running, lane))
            {
                blocker.previousInput.lane[lane] = held.previousInput.lane[lane];
                blocker.previousOutput.lane[lane] = held.previousOutput.lane[lane];
            }
    }

    struct LaneFlags
    {
        explicit LaneFlags (LaneMask mask) noexcept
        {
            for (int lane = 0; lane < laneCount; ++lane)
                on[lane] = containsLane (mask, lane);
        }

        bool on[laneCount];
    };

    // The mask's lanes of numFrames frames from source, the other lanes zero.
    void copyLanes (const float* source, float* destination, int numFrames, LaneMask lanes) noexcept
    {
        const LaneFlags flags (lanes);

        for (int i = 0; i < numFrames; ++i)
            for (int lane = 0; lane < laneCount; ++lane)
                destination[i * laneCount + lane] = flags.on[lane] ? source[i * laneCount + lane] : 0.0f;
    }

    // The mask's lanes of numFrames frames from source into destination; the other lanes stay.
    void mergeLanes (const float* source, float* destination, int numFrames, LaneMask lanes) noexcept
    {
        const LaneFlags flags (lanes);

        for (int i = 0; i < numFrames; ++i)
            for (int lane = 0; lane < laneCount; ++lane)
                destination[i * laneCount + lane] = flags.on[lane] ? source[i * laneCount + lane]
                                                                   : destination[i * laneCount + lane];
    }
}

void BandEngine::prepare (const std::array<BandProcessor, maxBands>& bands, int maxBlockSize, int numChannels)
{
    kernels = &activeLaneKernels();
    preparedChannels = numChannels;
    sliceLength = oversamplingCapacity (maxBlockSize);

    oversampler4x.prepare (2, sliceLength);
    oversampler16x.prepare (4, sliceLength);
    exciterOversampler.prepare (2, sliceLength);

    const auto& saturation = bands[0].saturation;
    const auto latency = saturation.getLatencyInSamples();
    skipDelay.prepare (latency);
    pathDelay.prepare (latency);
    pathDelayMoves = saturation.pathTopUp (false) != 0 || saturation.pathTopUp (true) != 0;

    const auto exciterLatency = bands[0].exciter.getLatencyInSamples();
    cleanDelay.prepare (exciterLatency);

    for (int lane = 0; lane < laneCount; ++lane)
    {
        const auto& band = bands[(size_t) (lane / maxChannels)];
        skipDelay.setDelay (lane, latency);
        cleanDelay.setDelay (lane, exciterLatency);
        setLaneCoefficients (dcBlocker, lane, band.saturation.dcBlocker);
        setLaneCoefficients (exciterHighPass, lane, *band.exciter.highPass.state);
    }

    frames.clear();
    cleanFrames.clear();
    ensureCapacity (sliceLength);
    pathFrames.assign ((size_t) sliceLength * laneCount, 0.0f);
    curveSamples.assign ((size_t) sliceLength * 16 * maxChannels, 0.0f);

    reset();
}

void BandEngine::reset() noexcept
{
    oversampler4x.reset();
    oversampler16x.reset();
    exciterOversampler.reset();
    skipDelay.reset();
    pathDelay.reset();
    cleanDelay.reset();

    for (auto* filter : { &crossover[0], &crossover[1], &crossover[2], &crossover[3], &harmonicShelf, &tiltShelves[0],
                          &tiltShelves[1], &exciterHighPass })
    {
        filter->state1 = {};
        filter->state2 = {};
    }

    dcBlocker.previousInput = {};
    dcBlocker.previousOutput = {};
}

bool BandEngine::canProcess (int numChannels) const noexcept
{
    return numChannels >= 1 && numChannels <= maxChannels && preparedChannels >= numChannels;
}

void BandEngine::ensureCapacity (int numSamples)
{
    const auto needed = (size_t) numSamples * laneCount;

    if (frames.size() < needed)
    {
        frames.resize (needed);
        cleanFrames.resize (needed);
    }
}

void BandEngine::process (std::array<BandProcessor, maxBands>& bands, juce::AudioBuffer<float>& signal, int numChannels,
                          int numSamples, int numBands, float lift, float exciterEnabled,
                          const std::array<float, maxBands>& gainsDb)
{
    jassert (canProcess (numChannels) && numBands >= 1 && numBands <= maxBands);

    ensureCapacity (numSamples);
    activeLanes = 0;
    absentLanes = 0;

    for (int b = 0; b < numBands; ++b)
    {
        activeLanes |= bandLanes (b, numChannels);
        absentLanes |= bandLanes (b, maxChannels) & ~bandLanes (b, numChannels);
    }

    // The block into every active band's lanes, through the band's crossover edges.
    auto* f = frames.data();

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = signal.getReadPointer (channel);

        for (int i = 0; i < numSamples; ++i)
            for (int b = 0; b < numBands; ++b)
                f[i * laneCount + 2 * b + channel] = samples[i];
    }

    copyLanes (f, f, numSamples, activeLanes);

    for (int b = 0; b < numBands; ++b)
    {
        const auto& band = bands[(size_t) b];
        const CrossoverFilter::Section* sections[] { &band.highPass.stage1, &band.highPass.stage2,
                                                     &band.lowPass.stage1, &band.lowPass.stage2 };

        for (int lane = 2 * b; lane < 2 * b + numChannels; ++lane)
            for (int n = 0; n < 4; ++n)
                setLaneCoefficients (crossover[n], lane, *sections[n]->state);
    }

    {
        const LaneBiquad held[4] { crossover[0], crossover[1], crossover[2], crossover[3] };
        kernels->processBiquadCascade (crossover, 4, f, numSamples);

        for (int n = 0; n < 4; ++n)
            restoreOtherLanes (crossover[n], held[n], activeLanes);
    }

    // A stage that does not run still delays the band as it would have.
    restLanes = 0;

    if (lift > 0.001f)
    {
        saturate (bands, numSamples);
        tilt (bands, numSamples);
    }
    else
    {
        skipDelay.process (f, numSamples, activeLanes);
        skipDelay.skipAhead (numSamples, absentLanes);
    }

    excite (bands, numSamples, exciterEnabled > 0.5f && lift > 0.001f);

    for (int b = 0; b < numBands; ++b)
    {
        const auto gainDb = gainsDb[(size_t) b];

        if (std::abs (gainDb) > 0.01f)
        {
            const auto factor = juce::Decibels::decibelsToGain (gainDb);

            for (int channel = 0; channel < numChannels; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    f[i * laneCount + 2 * b + channel] *= factor;
        }
    }

    // The sum as the block driver forms it on a cleared buffer: the first band's first channel
    // is copied in, everything else is added to what is there (so a -0 becomes +0 as it would).
    signal.clear();

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* out = signal.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto* frame = f + i * laneCount;
            auto sum = channel == 0 ? frame[channel] : 0.0f + frame[channel];

            for (int b = 1; b < numBands; ++b)
                sum = sum + frame[2 * b + channel];

            out[i] = sum;
        }
    }
}

void BandEngine::saturate (std::array<BandProcessor, maxBands>& bands, int numSamples)
{
    LaneMask lowPathLanes = 0, highPathLanes = 0;
    std::fill (std::begin (preGains), std::end (preGains), 0.0f);
    std::fill (std::begin (modes), std::end (modes), 0);

    for (int b = 0; b < maxBands; ++b)
    {
        const auto lanes = activeLanes & bandLanes (b, maxChannels);

        if (lanes == 0)
            continue;

        auto& band = bands[(size_t) b];
        auto& stage = band.saturation;
        const auto mode = band.ramps.modeIndex;
        const auto highPath = stage.usesHighPath (mode);
        const auto d = limitTo (band.ramps[RampSlot::Drive].current, 0.0f, 2.0f);
        const auto h = limitTo (band.ramps[RampSlot::HarmonicReduction].current, 0.0f, 1.0f);
        const auto preGain = d * 2.0f + 1.0f;

        stage.updateHarmonicShelf (h, highPath ? 4 : 2);

        if (isAtRest (lanes, highPath ? oversampler16x : oversampler4x, numSamples))
            restLanes |= lanes;
        else
            (highPath ? highPathLanes : lowPathLanes) |= lanes;

        for (int lane = 0; lane < laneCount; ++lane)
            if (containsLane (lanes, lane))
            {
                setLaneCoefficients (harmonicShelf, lane, *stage.harmonicShelf.state);
                preGains[lane] = preGain;
                modes[lane] = mode;
                pathDelay.setDelay (lane, stage.pathTopUp (highPath));
            }
    }

    auto* f = frames.data();
    skipDelay.push (f, numSamples, activeLanes);
    skipDelay.skipAhead (numSamples, absentLanes);

    runSaturationPath (oversampler4x, lowPathLanes, numSamples);
    runSaturationPath (oversampler16x, highPathLanes, numSamples);

    const auto working = activeLanes & ~restLanes;

    if (pathDelayMoves)
    {
        pathDelay.process (f, numSamples, working);
        pathDelay.skipAhead (numSamples, absentLanes);
    }

    if (working != 0)
    {
        const auto held = dcBlocker;
        kernels->processDcBlocker (dcBlocker, f, numSamples);
        restoreOtherLanes (dcBlocker, held, working);
    }

    // What the stage gives in the lanes at rest.
    if (restLanes != 0)
        copyLanes (f, f, numSamples, allLanes & ~restLanes);
}

bool BandEngine::isAtRest (LaneMask lanes, const LaneOversampler& path, int numSamples) const noexcept
{
    // Silence of either sign in...
    const auto* f = frames.data();

    const LaneFlags flags (lanes);

    for (int i = 0; i < numSamples * laneCount; ++i)
        if (flags.on[i % laneCount] && f[i] != 0.0f)
            return false;

    // ...and every state the band's stages would run at exactly +0 (the biquads' designs, shelves
    // and a high-pass, have a b0 above zero, so they give +0 for silence).
    for (int lane = 0; lane < laneCount; ++lane)
    {
        if (! containsLane (lanes, lane))
            continue;

        if (! (path.laneIsAtRest (lane) && laneIsAtRest (harmonicShelf, lane)
               && isPositiveZero (dcBlocker.previousInput.lane[lane]) && isPositiveZero (dcBlocker.previousOutput.lane[lane])
               && pathDelay.laneIsAtRest (lane) && laneIsAtRest (tiltShelves[0], lane) && laneIsAtRest (tiltShelves[1], lane)
               && laneIsAtRest (exciterHighPass, lane) && exciterOversampler.laneIsAtRest (lane)
               && cleanDelay.laneIsAtRest (lane)))
            return false;
    }

    return true;
}

void BandEngine::runSaturationPath (LaneOversampler& oversampler, LaneMask lanes, int numSamples)
{
    if (lanes == 0)
        return;

    // The stage's slices: its oversampler is initialised for sliceLength samples, and both the
    // oversampler and the shelf snap their states at the end of every slice.
    for (int start = 0; start < numSamples; start += sliceLength)
    {
        const auto length = std::min (sliceLength, numSamples - start);
        auto* slice = frames.data() + (size_t) start * laneCount;
        auto* path = pathFrames.data();

        copyLanes (slice, path, length, lanes);
        auto* oversampled = oversampler.processSamplesUp (path, length, lanes);

        // The curves: with every lane on this path, over the frames, a curve per lane (unless a
        // lane folds: the frames take a tanh in every lane, which Wavefold does not need);
        // otherwise band by band over the band's lanes only, packed densely, so empty lanes cost
        // nothing. Each sample goes through the same curve computation wherever it sits.
        const auto numOversampled = length << oversampler.getFactorExponent();
        const auto wavefold = static_cast<int> (SaturationMode::Wavefold);
        const auto overFrames = lanes == allLanes && std::find (std::begin (modes), std::end (modes), wavefold) == std::end (modes);

        if (overFrames)
            applySaturationCurveFrames (*kernels, oversampled, numOversampled, preGains, modes);

        for (int b = 0; b < maxBands && ! overFrames; ++b)
        {
            const auto bandMask = lanes & bandLanes (b, maxChannels);

            if (bandMask == 0)
                continue;

            int bandLaneList[maxChannels], numBandLanes = 0;

            for (int lane = 2 * b; lane < 2 * b + maxChannels; ++lane)
                if (containsLane (bandMask, lane))
                    bandLaneList[numBandLanes++] = lane;

            auto* packed = curveSamples.data();

            for (int i = 0; i < numOversampled; ++i)
                for (int k = 0; k < numBandLanes; ++k)
                    packed[i * numBandLanes + k] = oversampled[i * laneCount + bandLaneList[k]];

            applySaturationCurveLanes (*kernels, packed, (size_t) (numOversampled * numBandLanes),
                                       preGains[bandLaneList[0]], modes[bandLaneList[0]]);

            for (int i = 0; i < numOversampled; ++i)
                for (int k = 0; k < numBandLanes; ++k)
                    oversampled[i * laneCount + bandLaneList[k]] = packed[i * numBandLanes + k];
        }

        const auto held = harmonicShelf;
        kernels->processBiquad (harmonicShelf, oversampled, numOversampled);
        restoreOtherLanes (harmonicShelf, held, lanes);

        oversampler.processSamplesDown (path, length);
        mergeLanes (path, slice, length, lanes);
    }
}

void BandEngine::tilt (std::array<BandProcessor, maxBands>& bands, int numSamples)
{
    for (int b = 0; b < maxBands; ++b)
    {
        const auto lanes = activeLanes & bandLanes (b, maxChannels);

        if (lanes == 0)
            continue;

        auto& stage = bands[(size_t) b].tilt;
        stage.updateShelves (bands[(size_t) b].ramps[RampSlot::Tilt].current);

        for (int lane = 0; lane < laneCount; ++lane)
            if (containsLane (lanes, lane))
            {
                setLaneCoefficients (tiltShelves[0], lane, *stage.lowShelf.state);
                setLaneCoefficients (tiltShelves[1], lane, *stage.highShelf.state);
            }
    }

    // The lanes at rest stay at rest with +0 in and out.
    const auto working = activeLanes & ~restLanes;

    if (working == 0)
        return;

    const LaneBiquad held[2] { tiltShelves[0], tiltShelves[1] };
    kernels->processBiquadCascade (tiltShelves, 2, frames.data(), numSamples);
    restoreOtherLanes (tiltShelves[0], held[0], working);
    restoreOtherLanes (tiltShelves[1], held[1], working);
}

void BandEngine::excite (std::array<BandProcessor, maxBands>& bands, int numSamples, bool exciterMayRun)
{
    LaneMask running = 0;
    std::fill (std::begin (exciterAmounts), std::end (exciterAmounts), 0.0f);
    std::fill (std::begin (exciterFactors), std::end (exciterFactors), 0.0f);

    for (int b = 0; b < maxBands; ++b)
    {
        const auto lanes = activeLanes & bandLanes (b, maxChannels);
        const auto& band = bands[(size_t) b];
        const auto amount = band.ramps[RampSlot::ExciterAmount].current;
        const auto on = band.ramps[RampSlot::ExciterOn].current;

        if (lanes == 0 || (lanes & restLanes) != 0 || ! exciterMayRun || band.exciter.oversampler == nullptr || on <= 0.0f || amount <= 0.001f)
            continue;

        const auto amt = limitTo (amount, 0.0f, 1.0f);
        running |= lanes;

        for (int lane = 0; lane < laneCount; ++lane)
            if (containsLane (lanes, lane))
            {
                exciterAmounts[lane] = amt;
                exciterFactors[lane] = amt * 1.2f;
            }
    }

    // Every active band's clean copy goes through the delay: it is the band itself where the
    // exciter is idle, the part the shaped highs are added to where it runs. A lane at rest has
    // +0 in and keeps its delay's +0 samples, so its copy stays as it is.
    auto* f = frames.data();

    if (running == 0)
    {
        cleanDelay.process (f, numSamples, activeLanes & ~restLanes);
        cleanDelay.skipAhead (numSamples, absentLanes);
        return;
    }

    auto* clean = cleanFrames.data();
    std::copy (f, f + numSamples * laneCount, clean);
    cleanDelay.process (clean, numSamples, activeLanes & ~restLanes);
    cleanDelay.skipAhead (numSamples, absentLanes);

    const auto held = exciterHighPass;
    kernels->processBiquad (exciterHighPass, f, numSamples);
    restoreOtherLanes (exciterHighPass, held, running);

    for (int start = 0; start < numSamples; start += sliceLength)
    {
        const auto length = std::min (sliceLength, numSamples - start);
        auto* slice = f + (size_t) start * laneCount;
        auto* path = pathFrames.data();

        copyLanes (slice, path, length, running);
        auto* oversampled = exciterOversampler.processSamplesUp (path, length, running);

        const auto numOversampled = length << exciterOversampler.getFactorExponent();

        for (int i = 0; i < numOversampled; ++i)
            for (int lane = 0; lane < laneCount; ++lane)
            {
                const auto x = oversampled[i * laneCount + lane];
                const auto k = exciterFactors[lane];
                oversampled[i * laneCount + lane] = ((x * k) * x) * x + x;
            }

        exciterOversampler.processSamplesDown (path, length);
        mergeLanes (path, slice, length, running);
    }

    const LaneFlags runs (running), active (activeLanes);

    for (int i = 0; i < numSamples; ++i)
    {
        auto* frame = f + i * laneCount;
        const auto* cleanFrame = clean + i * laneCount;

        for (int lane = 0; lane < laneCount; ++lane)
        {
            const auto blended = exciterAmounts[lane] * frame[lane] + cleanFrame[lane];
            frame[lane] = runs.on[lane] ? blended : (active.on[lane] ? cleanFrame[lane] : frame[lane]);
        }
    }
}

void BandEngine::applyCeiling (float* samples, int numSamples, float ceiling) const noexcept
{
    constexpr int chunk = 256;
    float x[chunk];

    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto n = std::min (chunk, numSamples - start);
        auto* s = samples + start;

        for (int i = 0; i < n; ++i)
            x[i] = s[i] / ceiling;

        kernels->tanh (x, x, (std::size_t) n);

        for (int i = 0; i < n; ++i)
            s[i] = x[i] * ceiling;
    }
}
