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
    skipFrames.clear();
    pathInput.clear();
    lowPathOut.clear();
    edgeFrames.clear();
    ensureCapacity (sliceLength);
    pathFrames.assign ((size_t) sliceLength * laneCount, 0.0f);
    curveSamples.assign ((size_t) sliceLength * 16 * maxChannels, 0.0f);
    curveFadeSamples.assign (curveSamples.size(), 0.0f);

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

    for (auto* filter : { &crossover[0], &crossover[1], &crossover[2], &crossover[3], &outgoingEdge[0], &outgoingEdge[1],
                          &harmonicShelves[0], &harmonicShelves[1], &tiltShelves[0], &tiltShelves[1], &exciterHighPass })
    {
        filter->state1 = {};
        filter->state2 = {};
    }

    dcBlocker.previousInput = {};
    dcBlocker.previousOutput = {};
}

void BandEngine::clearBandLanes (int band) noexcept
{
    const auto lanes = bandLanes (band, maxChannels);

    oversampler4x.resetLanes (lanes);
    oversampler16x.resetLanes (lanes);
    exciterOversampler.resetLanes (lanes);
    skipDelay.resetLanes (lanes);
    pathDelay.resetLanes (lanes);
    cleanDelay.resetLanes (lanes);

    for (int lane = 0; lane < laneCount; ++lane)
    {
        if (! containsLane (lanes, lane))
            continue;

        for (auto* filter : { &crossover[0], &crossover[1], &crossover[2], &crossover[3], &outgoingEdge[0],
                              &outgoingEdge[1], &harmonicShelves[0], &harmonicShelves[1], &tiltShelves[0],
                              &tiltShelves[1], &exciterHighPass })
            resetLane (*filter, lane);

        resetLane (dcBlocker, lane);
    }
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
        for (auto* buffer : { &frames, &cleanFrames, &skipFrames, &pathInput, &lowPathOut, &edgeFrames })
            buffer->resize (needed);
    }
}

void BandEngine::process (Bands& bands, juce::AudioBuffer<float>& signal, int numChannels, int numSamples, int numBands)
{
    jassert (canProcess (numChannels) && numBands >= 1 && numBands <= maxBands);

    ensureCapacity (numSamples);
    activeLanes = 0;
    absentLanes = 0;

    for (int b = 0; b < numBands; ++b)
    {
        activeLanes |= bandLanes (b, numChannels);
        absentLanes |= bandLanes (b, maxChannels) & ~bandLanes (b, numChannels);

        // A band that did not run in the previous block starts with every state at rest.
        if (bands[(size_t) b].restarts())
            clearBandLanes (b);

        if (bands[(size_t) b].upperEdgeStartsFromRest())
            restartUpperEdge (b);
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

    LaneMask edgeLanes = 0;

    for (int b = 0; b < numBands; ++b)
        if (bands[(size_t) b].getSplitRole() == BandProcessor::SplitRole::upperEdgeChanges)
            edgeLanes |= activeLanes & bandLanes (b, maxChannels);

    if (edgeLanes == 0)
    {
        const LaneBiquad held[4] { crossover[0], crossover[1], crossover[2], crossover[3] };
        kernels->processBiquadCascade (crossover, 4, f, numSamples);

        for (int n = 0; n < 4; ++n)
            restoreOtherLanes (crossover[n], held[n], activeLanes);
    }
    else
    {
        splitWithTwoUpperEdges (bands, numSamples, numBands, edgeLanes);
    }

    fadeSplit (bands, numSamples, numBands, numChannels, BandProcessor::SplitRole::arrives);

    restLanes = 0;
    runStagesAndSkipPath (bands, numSamples, numBands);
    excite (bands, numSamples, numBands);
    applyGains (bands, numSamples, numBands, numChannels);
    fadeSplit (bands, numSamples, numBands, numChannels, BandProcessor::SplitRole::leaves);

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

void BandEngine::splitWithTwoUpperEdges (Bands& bands, int numSamples, int numBands, LaneMask edgeLanes)
{
    auto* f = frames.data();

    for (int b = 0; b < numBands; ++b)
    {
        const auto& band = bands[(size_t) b];

        if (band.getSplitRole() != BandProcessor::SplitRole::upperEdgeChanges)
            continue;

        for (int lane = 2 * b; lane < 2 * b + maxChannels; ++lane)
        {
            setLaneCoefficients (outgoingEdge[0], lane, *band.outgoingLowPass.stage1.state);
            setLaneCoefficients (outgoingEdge[1], lane, *band.outgoingLowPass.stage2.state);
        }
    }

    // The lower edges, then both upper edges of the bands that change theirs over a copy of their
    // lanes, and the new edge taking over.
    const LaneBiquad held[6] { crossover[0], crossover[1], crossover[2], crossover[3], outgoingEdge[0], outgoingEdge[1] };
    kernels->processBiquadCascade (crossover, 2, f, numSamples);

    auto* outgoing = edgeFrames.data();
    copyLanes (f, outgoing, numSamples, edgeLanes);

    kernels->processBiquadCascade (crossover + 2, 2, f, numSamples);
    kernels->processBiquadCascade (outgoingEdge, 2, outgoing, numSamples);

    for (int n = 0; n < 4; ++n)
        restoreOtherLanes (crossover[n], held[n], activeLanes);

    for (int n = 0; n < 2; ++n)
        restoreOtherLanes (outgoingEdge[n], held[4 + n], edgeLanes);

    for (int b = 0; b < numBands; ++b)
    {
        const auto lanes = edgeLanes & bandLanes (b, maxChannels);

        for (int lane = 2 * b; lane < 2 * b + maxChannels; ++lane)
            if (containsLane (lanes, lane))
                bands[(size_t) b].getSplitFade()->blendInto (f + lane, outgoing + lane, numSamples, true, laneCount);
    }
}

void BandEngine::restartUpperEdge (int band) noexcept
{
    // The edge in use goes on as the outgoing one; the new one starts from rest.
    for (int lane = 2 * band; lane < 2 * band + maxChannels; ++lane)
    {
        for (int n = 0; n < 2; ++n)
        {
            std::swap (crossover[2 + n].state1.lane[lane], outgoingEdge[n].state1.lane[lane]);
            std::swap (crossover[2 + n].state2.lane[lane], outgoingEdge[n].state2.lane[lane]);
            resetLane (crossover[2 + n], lane);
        }
    }
}

void BandEngine::fadeSplit (const Bands& bands, int numSamples, int numBands, int numChannels,
                            BandProcessor::SplitRole role) noexcept
{
    auto* f = frames.data();

    for (int b = 0; b < numBands; ++b)
    {
        const auto& band = bands[(size_t) b];

        if (band.getSplitRole() != role)
            continue;

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                f[i * laneCount + 2 * b + channel] *= band.splitGainAt (i);
    }
}

void BandEngine::runStagesAndSkipPath (Bands& bands, int numSamples, int numBands)
{
    // Each band's gate: its stages, its skip path (a plain delay), or both while it crossfades.
    LaneMask stageLanes = 0, skipOnlyLanes = 0, fadingLanes = 0;

    for (int b = 0; b < numBands; ++b)
    {
        const auto lanes = activeLanes & bandLanes (b, maxChannels);
        const auto& band = bands[(size_t) b];

        if (band.stagesRun())
        {
            stageLanes |= lanes;

            if (band.skipHeard())
                fadingLanes |= lanes;
        }
        else
        {
            skipOnlyLanes |= lanes;
        }
    }

    auto* f = frames.data();

    // A stage that does not run still delays the band as it would have.
    if (stageLanes == 0)
    {
        skipDelay.process (f, numSamples, skipOnlyLanes);
        skipDelay.skipAhead (numSamples, absentLanes);
        tilt (bands, numSamples, numBands, stageLanes);
        return;
    }

    // The stages' filters run over every lane's frames, so the skip path's output waits aside
    // until they are done.
    const auto skipLanes = skipOnlyLanes | fadingLanes;

    if (skipLanes != 0)
    {
        copyLanes (f, skipFrames.data(), numSamples, skipLanes);
        skipDelay.process (skipFrames.data(), numSamples, skipLanes);
    }

    saturate (bands, numSamples, stageLanes, stageLanes & ~fadingLanes);
    skipDelay.skipAhead (numSamples, absentLanes);
    tilt (bands, numSamples, numBands, stageLanes);

    if (skipOnlyLanes != 0)
        mergeLanes (skipFrames.data(), f, numSamples, skipOnlyLanes);

    if (fadingLanes == 0)
        return;

    for (int b = 0; b < numBands; ++b)
    {
        const auto lanes = fadingLanes & bandLanes (b, maxChannels);

        if (lanes == 0)
            continue;

        const auto& band = bands[(size_t) b];

        for (int lane = 2 * b; lane < 2 * b + maxChannels; ++lane)
            if (containsLane (lanes, lane))
                band.getGateFade().blendInto (f + lane, skipFrames.data() + lane, numSamples, band.stagesAreIncoming(),
                                              laneCount);
    }
}

void BandEngine::saturate (Bands& bands, int numSamples, LaneMask stageLanes, LaneMask pushLanes)
{
    LaneMask lowPathLanes = 0, highPathLanes = 0, fadingLanes = 0, lowPathBands = 0;
    std::fill (std::begin (preGains), std::end (preGains), 0.0f);
    std::fill (std::begin (driveRamps), std::end (driveRamps), nullptr);

    for (int b = 0; b < maxBands; ++b)
    {
        const auto lanes = stageLanes & bandLanes (b, maxChannels);

        if (lanes == 0)
            continue;

        auto& band = bands[(size_t) b];
        auto& stage = band.saturation;

        // What did not run in the previous block starts from rest.
        if (stage.pathStartsFromRest (false))
        {
            oversampler4x.resetLanes (lanes);
            pathDelay.resetLanes (lanes);
        }

        if (stage.pathStartsFromRest (true))
            oversampler16x.resetLanes (lanes);

        for (int lane = 0; lane < laneCount; ++lane)
        {
            if (! containsLane (lanes, lane))
                continue;

            for (int index = 0; index < 2; ++index)
                if (stage.shelfStartsFromRest (index))
                    resetLane (harmonicShelves[index], lane);

            if (stage.dcBlockerStartsFromRest())
                resetLane (dcBlocker, lane);
        }

        const auto highPath = stage.highPathInUse();
        const auto& drive = band.ramps[RampSlot::Drive];
        const auto preGain = SaturationStage::preGainFor (drive.valueAt (numSamples));
        driveRamps[b] = drive.movesWithin (numSamples) ? &drive : nullptr;
        const auto fading = stage.isFadingPaths();

        // The shelf in use designed for the harmonic reduction at rest, as the stage has it when it
        // runs (while the harmonic reduction glides, the paths move it stretch by stretch).
        if (! stage.shelfGlides())
            stage.updateHarmonicShelf (stage.shelfGlide().target(), SaturationStage::rateMultiplierFor (highPath));

        const auto mayRest = ! fading && ! band.skipHeard() && ! stage.shelfGlides() && ! stage.curveFades (highPath);

        if (mayRest && isAtRest (lanes, highPath ? oversampler16x : oversampler4x,
                                 harmonicShelves[stage.shelfIndexFor (highPath)], numSamples))
        {
            restLanes |= lanes;
        }
        else
        {
            if (stage.runsPath (false))
            {
                lowPathLanes |= lanes;
                lowPathBands |= bandLanes (b, maxChannels);
            }

            if (stage.runsPath (true))
                highPathLanes |= lanes;

            if (fading)
                fadingLanes |= lanes;
        }

        for (int lane = 0; lane < laneCount; ++lane)
            if (containsLane (lanes, lane))
            {
                preGains[lane] = preGain;
                pathDelay.setDelay (lane, stage.pathTopUp (false));
            }
    }

    auto* f = frames.data();
    skipDelay.push (f, numSamples, pushLanes);

    if (fadingLanes != 0)
        copyLanes (f, pathInput.data(), numSamples, fadingLanes);

    runSaturationPath (bands, false, lowPathLanes, numSamples);

    // The 4x output of the bands that crossfade waits aside; their input goes back in for the 16x path.
    auto* lowOut = lowPathOut.data();

    if (fadingLanes != 0)
    {
        copyLanes (f, lowOut, numSamples, fadingLanes);
        mergeLanes (pathInput.data(), f, numSamples, fadingLanes);
    }

    if (pathDelayMoves)
    {
        pathDelay.process (f, numSamples, lowPathLanes & ~fadingLanes);
        pathDelay.process (lowOut, numSamples, fadingLanes);
        pathDelay.skipAhead (numSamples, absentLanes & lowPathBands);
    }

    runSaturationPath (bands, true, highPathLanes, numSamples);

    // The crossfading bands: the path in use comes in, the other goes out.
    for (int b = 0; b < maxBands && fadingLanes != 0; ++b)
    {
        const auto lanes = fadingLanes & bandLanes (b, maxChannels);

        if (lanes == 0)
            continue;

        const auto& stage = bands[(size_t) b].saturation;

        // The frames hold the 16x path's output, lowOut the 4x path's.
        for (int lane = 2 * b; lane < 2 * b + maxChannels; ++lane)
            if (containsLane (lanes, lane))
                stage.getPathFade().blendInto (f + lane, lowOut + lane, numSamples, stage.highPathInUse(), laneCount);
    }

    const auto working = stageLanes & ~restLanes;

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

bool BandEngine::isAtRest (LaneMask lanes, const LaneOversampler& path, const LaneBiquad& shelf, int numSamples) const noexcept
{
    const auto checkPathDelay = &path == &oversampler4x; // the top-up delay follows the 4x path only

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

        if (! (path.laneIsAtRest (lane) && laneIsAtRest (shelf, lane)
               && isPositiveZero (dcBlocker.previousInput.lane[lane]) && isPositiveZero (dcBlocker.previousOutput.lane[lane])
               && (! checkPathDelay || pathDelay.laneIsAtRest (lane)) && laneIsAtRest (tiltShelves[0], lane) && laneIsAtRest (tiltShelves[1], lane)
               && laneIsAtRest (exciterHighPass, lane) && exciterOversampler.laneIsAtRest (lane)
               && cleanDelay.laneIsAtRest (lane)))
            return false;
    }

    return true;
}

void BandEngine::runSaturationPath (Bands& bands, bool highPath, LaneMask lanes, int numSamples)
{
    if (lanes == 0)
        return;

    auto& oversampler = highPath ? oversampler16x : oversampler4x;
    const auto factorExponent = oversampler.getFactorExponent();
    const auto rateMultiplier = SaturationStage::rateMultiplierFor (highPath);

    // Each lane's curve and shelf on this path (the outgoing path of a crossfade keeps its own).
    LaneBiquad shelf;
    int shelfOf[laneCount] {};
    bool bandOnPath[maxBands] {};
    bool curveFades = false;
    std::fill (std::begin (modes), std::end (modes), 0);

    for (int lane = 0; lane < laneCount; ++lane)
    {
        if (! containsLane (lanes, lane))
            continue;

        const auto& stage = bands[(size_t) (lane / maxChannels)].saturation;
        bandOnPath[lane / maxChannels] = true;
        modes[lane] = stage.modeFor (highPath);
        curveFades = curveFades || stage.curveFades (highPath);
        shelfOf[lane] = stage.shelfIndexFor (highPath);
        shelf.state1.lane[lane] = harmonicShelves[shelfOf[lane]].state1.lane[lane];
        shelf.state2.lane[lane] = harmonicShelves[shelfOf[lane]].state2.lane[lane];
    }

    // The stage's slices: its oversampler is initialised for sliceLength samples, and both the
    // oversampler and the shelf snap their states at the end of every slice (and of every stretch
    // while a harmonic reduction glides).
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
        const auto numOversampled = length << factorExponent;
        const auto wavefold = static_cast<int> (SaturationMode::Wavefold);
        const auto overFrames = lanes == allLanes && ! curveFades
                                && std::find (std::begin (modes), std::end (modes), wavefold) == std::end (modes);

        // A band whose drive moves takes each host sample's pre-gain for the oversampled samples
        // made from it, until the drive lands; the rest takes the target's (preGains).
        int moving = 0;

        for (int b = 0; b < maxBands; ++b)
            if (bandOnPath[b] && driveRamps[b] != nullptr)
                moving = std::max (moving, std::clamp (driveRamps[b]->samplesMoving (numSamples) - start, 0, length));

        const auto perHostSample = 1 << factorExponent;

        if (overFrames)
            applySaturationCurveFrames (*kernels, oversampled + (size_t) (moving * perHostSample) * laneCount,
                                        (length - moving) * perHostSample, preGains, modes);

        for (int s = 0; overFrames && s < moving; ++s)
        {
            float gains[laneCount];

            for (int lane = 0; lane < laneCount; ++lane)
            {
                const auto* drive = driveRamps[lane / maxChannels];
                gains[lane] = drive != nullptr ? SaturationStage::preGainFor (drive->valueAt (start + s + 1)) : preGains[lane];
            }

            applySaturationCurveFrames (*kernels, oversampled + (size_t) (s * perHostSample) * laneCount, perHostSample,
                                        gains, modes);
        }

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

            const auto& stage = bands[(size_t) b].saturation;
            const auto count = (size_t) (perHostSample * numBandLanes);
            const auto* drive = driveRamps[b];
            const auto bandMoving = drive != nullptr ? std::clamp (drive->samplesMoving (numSamples) - start, 0, length) : 0;

            // The band's lanes through a curve: while the drive moves, each host sample's
            // oversampled samples with its pre-gain, the rest with the target's.
            const auto saturate = [&] (float* samples, int mode)
            {
                for (int s = 0; s < bandMoving; ++s)
                    applySaturationCurveLanes (*kernels, samples + (size_t) s * count, count,
                                               SaturationStage::preGainFor (drive->valueAt (start + s + 1)), mode);

                applySaturationCurveLanes (*kernels, samples + (size_t) bandMoving * count, (size_t) (length - bandMoving) * count,
                                           preGains[bandLaneList[0]], mode);
            };

            if (stage.curveFades (highPath))
            {
                // While a new curve takes over, the samples go through the outgoing curve as well
                // and the two are blended with the fade's gain of the host sample they belong to.
                auto* outgoing = curveFadeSamples.data();
                std::copy (packed, packed + (size_t) (numOversampled * numBandLanes), outgoing);
                saturate (outgoing, stage.outgoingModeFor (highPath));
                saturate (packed, modes[bandLaneList[0]]);

                const auto& fade = stage.getCurveFade (highPath);

                for (int i = 0; i < numOversampled; ++i)
                {
                    const auto g = fade.incomingGain (start + (i >> factorExponent));

                    for (int k = 0; k < numBandLanes; ++k)
                        packed[i * numBandLanes + k] = PathCrossfade::blend (outgoing[i * numBandLanes + k],
                                                                             packed[i * numBandLanes + k], g);
                }
            }
            else
            {
                saturate (packed, modes[bandLaneList[0]]);
            }

            for (int i = 0; i < numOversampled; ++i)
                for (int k = 0; k < numBandLanes; ++k)
                    oversampled[i * laneCount + bandLaneList[k]] = packed[i * numBandLanes + k];
        }

        // The shelves, over the whole slice or, while a harmonic reduction glides anywhere, in
        // stretches cut at every moving glide's design points, the shelf in use following its
        // glide: where its coefficients move, its lanes take each sample's own.
        const auto& stretches = bands[0].saturation.shelfStretches;
        const auto factor = 1 << factorExponent;

        for (int offset = 0; offset < length;)
        {
            const auto stretchLength = stretches.stretchFrom (start + offset, length - offset);
            bool moves[maxBands] {};
            bool anyMoves = false;

            for (int lane = 0; lane < laneCount; ++lane)
                holdLaneStill (&shelfWay, 1, shelfClock, lane);

            for (int b = 0; b < maxBands; ++b)
            {
                if (! bandOnPath[b])
                    continue;

                auto& stage = bands[(size_t) b].saturation;
                const auto index = stage.shelfIndexFor (highPath);
                moves[b] = stage.shelfFollowsGlide (index) && stage.beginShelfStretch (start + offset, rateMultiplier, factor);
                anyMoves = anyMoves || moves[b];

                for (int lane = 2 * b; lane < 2 * b + maxChannels; ++lane)
                {
                    if (! containsLane (lanes, lane))
                        continue;

                    if (moves[b])
                        setLaneStep (&shelf, &shelfWay, shelfClock, lane, stage.getShelfStep(),
                                     stage.shelfSampleAt (start + offset, factor));
                    else
                        setLaneCoefficients (shelf, lane, *stage.harmonicShelves[(size_t) index].state);
                }
            }

            auto* stretchFrames = oversampled + ((size_t) offset << factorExponent) * laneCount;

            if (anyMoves)
                kernels->processBiquadCascadeMoving (&shelf, &shelfWay, 1, shelfClock, stretchFrames,
                                                     stretchLength << factorExponent);
            else
                kernels->processBiquad (shelf, stretchFrames, stretchLength << factorExponent);

            for (int b = 0; b < maxBands; ++b)
                if (moves[b])
                    bands[(size_t) b].saturation.endShelfStretch (start + offset, stretchLength, factor);

            offset += stretchLength;
        }

        oversampler.processSamplesDown (path, length);
        mergeLanes (path, slice, length, lanes);
    }

    for (int lane = 0; lane < laneCount; ++lane)
    {
        if (! containsLane (lanes, lane))
            continue;

        harmonicShelves[shelfOf[lane]].state1.lane[lane] = shelf.state1.lane[lane];
        harmonicShelves[shelfOf[lane]].state2.lane[lane] = shelf.state2.lane[lane];
    }
}

void BandEngine::tilt (Bands& bands, int numSamples, int numBands, LaneMask stageLanes)
{
    // A tilt that did not run in the previous block starts from rest.
    for (int b = 0; b < numBands; ++b)
    {
        if (! bands[(size_t) b].tiltStartsFromRest())
            continue;

        for (int lane = 0; lane < laneCount; ++lane)
            if (containsLane (bandLanes (b, maxChannels), lane))
            {
                resetLane (tiltShelves[0], lane);
                resetLane (tiltShelves[1], lane);
            }
    }

    // The lanes at rest stay at rest with +0 in and out.
    const auto working = stageLanes & ~restLanes;
    const LaneBiquad held[2] { tiltShelves[0], tiltShelves[1] };

    // The stretches the bands' stages run their shelves in (the whole block while no tilt moves),
    // each band's shelves following its tilt: where their coefficients move, its lanes take each
    // sample's own.
    const auto& stretches = bands[0].tilt.stretches;

    for (int start = 0; start < numSamples;)
    {
        const auto length = stretches.stretchFrom (start, numSamples - start);
        bool moves[maxBands] {};
        bool anyMoves = false;

        for (int lane = 0; lane < laneCount; ++lane)
            holdLaneStill (tiltWays, 2, tiltClock, lane);

        for (int b = 0; b < numBands; ++b)
        {
            if (! bands[(size_t) b].stagesRun())
                continue;

            auto& stage = bands[(size_t) b].tilt;
            const auto& tiltDb = bands[(size_t) b].ramps[RampSlot::Tilt];
            const auto lanes = stageLanes & bandLanes (b, maxChannels);
            moves[b] = stage.beginStretch (tiltDb, start);
            anyMoves = anyMoves || (moves[b] && (lanes & working) != 0);

            for (int lane = 0; lane < laneCount; ++lane)
            {
                if (! containsLane (lanes, lane))
                    continue;

                if (moves[b])
                {
                    setLaneStep (tiltShelves, tiltWays, tiltClock, lane, stage.getStep(), DesignPoints::positionOf (tiltDb, start));
                }
                else
                {
                    setLaneCoefficients (tiltShelves[0], lane, *stage.lowShelf.state);
                    setLaneCoefficients (tiltShelves[1], lane, *stage.highShelf.state);
                }
            }
        }

        auto* stretchFrames = frames.data() + (size_t) start * laneCount;

        if (working != 0)
        {
            if (anyMoves)
                kernels->processBiquadCascadeMoving (tiltShelves, tiltWays, 2, tiltClock, stretchFrames, length);
            else
                kernels->processBiquadCascade (tiltShelves, 2, stretchFrames, length);
        }

        for (int b = 0; b < numBands; ++b)
            if (moves[b])
                bands[(size_t) b].tilt.endStretch (bands[(size_t) b].ramps[RampSlot::Tilt], start, length);

        start += length;
    }

    if (working == 0)
        return;

    restoreOtherLanes (tiltShelves[0], held[0], working);
    restoreOtherLanes (tiltShelves[1], held[1], working);
}

void BandEngine::excite (Bands& bands, int numSamples, int numBands)
{
    LaneMask running = 0;
    std::fill (std::begin (exciterAmounts), std::end (exciterAmounts), 0.0f);
    std::fill (std::begin (exciterFactors), std::end (exciterFactors), 0.0f);
    std::fill (std::begin (exciterFades), std::end (exciterFades), nullptr);
    std::fill (std::begin (exciterAmountRamps), std::end (exciterAmountRamps), nullptr);
    bool anyFade = false;
    int amountMovesUntil = 0; // the samples in which some lane's amount still moves

    for (int b = 0; b < numBands; ++b)
    {
        const auto lanes = activeLanes & bandLanes (b, maxChannels);
        auto& band = bands[(size_t) b];
        const auto& amount = band.ramps[RampSlot::ExciterAmount];
        const auto acting = band.exciterActs();

        // An exciter that did not act in the previous block starts from rest.
        if (band.exciterStartsFromRest())
        {
            for (int lane = 0; lane < laneCount; ++lane)
                if (containsLane (bandLanes (b, maxChannels), lane))
                    resetLane (exciterHighPass, lane);

            exciterOversampler.resetLanes (bandLanes (b, maxChannels));
        }

        // A band at rest gives +0 whether or not its exciter acts (its states are all +0).
        if (lanes == 0 || (lanes & restLanes) != 0 || ! acting)
            continue;

        const auto amt = limitTo (amount.valueAt (numSamples), 0.0f, 1.0f);
        const auto moves = amount.movesWithin (numSamples);

        if (moves)
            amountMovesUntil = std::max (amountMovesUntil, amount.samplesMoving (numSamples));
        running |= lanes;

        const auto& gateFade = band.getGateFade();
        const auto fades = gateFade.isFading();
        anyFade = anyFade || fades;

        for (int lane = 0; lane < laneCount; ++lane)
            if (containsLane (lanes, lane))
            {
                exciterAmounts[lane] = amt;
                exciterFactors[lane] = amt * 1.2f;
                exciterFades[lane] = fades ? &gateFade : nullptr;
                exciterFadesIn[lane] = band.stagesAreIncoming();
                exciterAmountRamps[lane] = moves ? &amount : nullptr;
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

        // While an amount moves, the oversampled samples made from host sample s take the factor
        // of s's amount in its lanes; once every amount has landed, the lanes' steady factors.
        const auto moving = std::clamp (amountMovesUntil - start, 0, length);

        for (int i = moving << ExciterStage::factorExponent; i < numOversampled; ++i)
            for (int lane = 0; lane < laneCount; ++lane)
            {
                const auto x = oversampled[i * laneCount + lane];
                const auto k = exciterFactors[lane];
                oversampled[i * laneCount + lane] = ((x * k) * x) * x + x;
            }

        for (int s = 0; s < moving; ++s)
        {
            float factors[laneCount];

            for (int lane = 0; lane < laneCount; ++lane)
                factors[lane] = exciterAmountRamps[lane] != nullptr
                                    ? ExciterStage::amountAt (*exciterAmountRamps[lane], start + s) * 1.2f
                                    : exciterFactors[lane];

            for (int i = s << ExciterStage::factorExponent; i < (s + 1) << ExciterStage::factorExponent; ++i)
                for (int lane = 0; lane < laneCount; ++lane)
                {
                    const auto x = oversampled[i * laneCount + lane];
                    oversampled[i * laneCount + lane] = ((x * factors[lane]) * x) * x + x;
                }
        }

        exciterOversampler.processSamplesDown (path, length);
        mergeLanes (path, slice, length, running);
    }

    const LaneFlags runs (running), active (activeLanes);

    if (! anyFade && amountMovesUntil == 0)
    {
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

        return;
    }

    // While a band's gate crossfades, its shaped part comes in or goes out with the stages; while
    // its amount moves, each sample takes its own.
    for (int i = 0; i < numSamples; ++i)
    {
        auto* frame = f + i * laneCount;
        const auto* cleanFrame = clean + i * laneCount;

        for (int lane = 0; lane < laneCount; ++lane)
        {
            const auto a = exciterAmountRamps[lane] != nullptr && i < amountMovesUntil
                               ? ExciterStage::amountAt (*exciterAmountRamps[lane], i)
                               : exciterAmounts[lane];
            const auto amount = exciterFades[lane] == nullptr ? a : a * exciterFades[lane]->gainOf (exciterFadesIn[lane], i);
            const auto blended = amount * frame[lane] + cleanFrame[lane];
            frame[lane] = runs.on[lane] ? blended : (active.on[lane] ? cleanFrame[lane] : frame[lane]);
        }
    }
}

void BandEngine::applyGains (const Bands& bands, int numSamples, int numBands, int numChannels) noexcept
{
    auto* f = frames.data();

    for (int b = 0; b < numBands; ++b)
    {
        const auto& band = bands[(size_t) b];

        if (! band.appliesGain())
            continue;

        if (! band.gainMoves (numSamples))
        {
            const auto factor = band.gainAt (numSamples - 1);

            for (int channel = 0; channel < numChannels; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    f[i * laneCount + 2 * b + channel] *= factor;

            continue;
        }

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                f[i * laneCount + 2 * b + channel] *= band.gainAt (i);
    }
}
