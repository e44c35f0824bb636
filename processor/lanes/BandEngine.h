#pragma once

#include "BandProcessor.h"
#include "LaneDelay.h"
#include "LaneKernels.h"
#include "LaneOversampler.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// The band path of the processor in lanes: the active bands' channels, lane 2 b + c for channel c
// of band b, go together through the saturation stage (both oversampling paths, every curve, the
// harmonic shelf, the compensation delays, the DC blocker), the tilt, the exciter and the band
// gains, and come out summed. Every lane repeats, operation for operation, what the band's
// BandProcessor does for that channel, so the sum is bit-identical to the scalar band path.
//
// The bands' BandProcessor objects stay the owners of everything but the running filter states:
// their crossovers split the bands, their ramps give the values, their stages make (and cache)
// the coefficient designs, and their block decisions (beginBlock) say what runs, what crossfades
// and what starts from rest. The states that the stages would carry live here in lanes instead; a
// lane whose stage does not run in a block keeps its states exactly as they were, as the stage's
// would, a lane whose stage starts from rest has its states cleared as the stage clears its own,
// and lanes of bands above the band count are left alone until their band starts anew.
//
// Real-time rules: prepare() allocates (the lane oversamplers, the frame buffers, the delays);
// process() allocates nothing (the coefficient designs are the stages' own, written into existing
// objects), except that the frame buffers grow for a block longer than any before; reset() clears
// every lane state and keeps the allocations. No lock anywhere.
class BandEngine
{
public:
    static constexpr int maxBands = 4;
    static constexpr int maxChannels = laneCount / maxBands;

    // For the bands as prepared with the same rate, block size and channel count; picks the kernel
    // set activeLaneKernels() returns at this moment.
    void prepare (const std::array<BandProcessor, maxBands>& bands, int maxBlockSize, int numChannels);

    // Clears every lane state, as BandProcessor::reset clears the stages' states.
    void reset() noexcept;

    // True when prepared for a channel count the lanes hold (1 or 2).
    bool canProcess (int numChannels) const noexcept;

    // The band path for one block, as the scalar path runs it, after each running band's
    // beginBlock and decideStages: each band b below numBands takes the first numSamples samples of
    // signal through its crossover edges (the designs of bands[b].highPass and lowPass, and while
    // the split crossfades its outgoing upper edge), then its stages (saturation and tilt as the
    // band's gate decides, crossfaded with the skip path while it moves; the exciter with them
    // where the band decided it acts) and its gain; signal is replaced by the sum of the bands.
    void process (std::array<BandProcessor, maxBands>& bands, juce::AudioBuffer<float>& signal, int numChannels,
                  int numSamples, int numBands);

    const LaneKernels& getKernels() const noexcept { return *kernels; }

    // The lanes the last block found at rest (every state they would run exactly +0, their input
    // silent), whose stages it therefore left out: their output is +0 and their states stay +0,
    // exactly what running them gives.
    LaneMask getLanesAtRest() const noexcept { return restLanes; }

private:
    using Bands = std::array<BandProcessor, maxBands>;

    void clearBandLanes (int band) noexcept;

    // The band's new upper edge starts from rest, the edge it had going on as the outgoing one: in
    // the block its BandProcessor says so (upperEdgeStartsFromRest()), as its own edges do.
    void restartUpperEdge (int band) noexcept;

    // The crossover while the split crossfades: the bands whose upper edge changes (edgeLanes) run
    // both edges and blend them; then the arriving bands fade in at their input, or the leaving
    // ones out at their output.
    void splitWithTwoUpperEdges (Bands& bands, int numSamples, int numBands, LaneMask edgeLanes);
    void fadeSplit (const Bands& bands, int numSamples, int numBands, int numChannels, BandProcessor::SplitRole role) noexcept;
    void runStagesAndSkipPath (Bands& bands, int numSamples, int numBands);
    void saturate (Bands& bands, int numSamples, LaneMask stageLanes, LaneMask pushLanes);
    void runSaturationPath (Bands& bands, bool highPath, LaneMask lanes, int numSamples);
    void tilt (Bands& bands, int numSamples, int numBands, LaneMask stageLanes);
    void excite (Bands& bands, int numSamples, int numBands);
    void applyGains (const Bands& bands, int numSamples, int numBands, int numChannels) noexcept;
    void ensureCapacity (int numSamples);
    bool isAtRest (LaneMask lanes, const LaneOversampler& path, const LaneBiquad& shelf, int numSamples) const noexcept;

    const LaneKernels* kernels = &sse2LaneKernels();
    int preparedChannels = 0;
    int sliceLength = 1;     // the oversamplers' block size: longer blocks go through in slices
    LaneMask activeLanes = 0;
    LaneMask absentLanes = 0; // the lanes of active bands whose channel the block does not carry
    LaneMask restLanes = 0;

    // The crossover edges: the high-pass's two sections, then the low-pass's.
    LaneBiquad crossover[4];
    LaneBiquad outgoingEdge[2]; // a band's outgoing upper edge while the split crossfades

    // Saturation: the two harmonic shelves of each band, as its stage numbers them.
    LaneOversampler oversampler4x, oversampler16x;
    LaneBiquad harmonicShelves[2];
    LaneBiquadWay shelfWay;     // the way the shelves' coefficients move while a harmonic reduction glides
    LaneStepClock shelfClock;
    LaneDelay skipDelay, pathDelay;
    bool pathDelayMoves = true;      // false when both paths' top-ups are 0: the path delay is then
                                     // the identity for as long as this preparation holds
    LaneDcBlocker dcBlocker;
    float preGains[laneCount] {};
    const LinearRamp* driveRamps[maxBands] {}; // the drive of a band whose drive moves in the block
    int modes[laneCount] {};
    std::vector<float> curveSamples; // one band's lanes of an oversampled slice, packed densely
    std::vector<float> curveFadeSamples; // the same through the outgoing curve while a curve crossfades

    // Tilt: the low shelf, then the high shelf, and the way their coefficients move while a tilt moves.
    LaneBiquad tiltShelves[2];
    LaneBiquadWay tiltWays[2];
    LaneStepClock tiltClock;

    // Exciter.
    LaneBiquad exciterHighPass;
    LaneOversampler exciterOversampler;
    LaneDelay cleanDelay;
    float exciterAmounts[laneCount] {};
    const PathCrossfade* exciterFades[laneCount] {}; // the gate fade a lane's shaped part follows, if any
    bool exciterFadesIn[laneCount] {};
    float exciterFactors[laneCount] {};
    const LinearRamp* exciterAmountRamps[laneCount] {}; // a lane's amount while it moves in the block

    std::vector<float> frames;      // the bands, numSamples frames
    std::vector<float> pathFrames;  // one slice on its way through an oversampling path
    std::vector<float> cleanFrames; // the exciter's clean copy
    std::vector<float> skipFrames;  // the skip path's output while a band's gate crossfades
    std::vector<float> pathInput;   // the saturation's input while a band crossfades its paths
    std::vector<float> lowPathOut;  // the 4x path's output of the bands crossfading their paths
    std::vector<float> edgeFrames;  // the bands through their outgoing upper edge
};
