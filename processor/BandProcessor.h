#pragma once

#include "CrossoverFilter.h"
#include "ExciterStage.h"
#include "PathCrossfade.h"
#include "RampBank.h"
#include "SaturationStage.h"
#include "TiltStage.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The processing state of one band: its crossover edges, its stages and its control ramps.
//
// A band plays only what its recent input holds. A band that did not run in the previous block
// (above the band count, or the chain stopped after a completed bypass) starts anew: every filter,
// oversampler and delay from rest, its gate and paths settled at once. Lift's gate between the
// stages and their plain delay (the skip path) crossfades: the stages, started from rest, settle
// unheard and then take over, or hand back to the skip path, which is always kept current. A new
// band gain moves there in a straight line over LinearRamp::controlMoveSeconds, whatever the
// block length; the ramps' values move through the block the same way (RampBank).
//
// A block runs in three steps: beginBlock() decides it (the gate, the paths, what starts from
// rest, the gain ramp); then process() runs it band by band, or the band engine runs the same in
// its lanes from the same decisions; then endBlock() moves the fades and glides on. A band that
// does not run in a block is told so with notRunning().
//
// Real-time rules: prepare allocates (the stages' oversamplers, filter states, the copy buffer);
// beginBlock, process and endBlock allocate nothing (stage redesigns are written into existing
// coefficient objects), except that the copy buffer a crossfade uses grows for a block longer than
// any announced; reset clears filter states, stage caches and ramps and keeps every allocation.
struct BandProcessor
{
    // Prepares the saturation, tilt and exciter stages, resets the ramps for the sample rate,
    // then prepares the crossover sections (which clears their states).
    void prepare (double sampleRate, int maxBlockSize, int numChannels);

    // Resets the stages, brings the ramps to rest and clears the crossover sections' states.
    void reset();

    // Decides the band's block from lift (the stages run above 0.001) and the band gain in
    // decibels, with the ramps as they stand for the block.
    void beginBlock (float lift, float gainDb);

    // Runs the decided block over the band's buffer, which holds a copy of the block: the
    // crossover over all its channels; the saturation and tilt stages while they run, crossfaded
    // with the skip path while the gate moves; the exciter when it is switched on as well; a
    // stage that does not run delays the band as it would have, so the band always leaves delayed
    // by getLatencyInSamples(); then the band gain over the processed channels.
    void process (juce::AudioBuffer<float>& band, int numProcessedChannels, int numSamples, float exciterEnabled);

    void endBlock (int numSamples) noexcept;

    // The band does not run in this block.
    void notRunning() noexcept { ranLastBlock = false; }

    // The band's crossover edges over numSamples samples of every channel of the buffer: the
    // first step of process(), which the band engine takes too.
    void split (juce::AudioBuffer<float>& band, int numSamples);

    // The delay every band leaves with: the saturation stage's plus the exciter's.
    int getLatencyInSamples() const;

    // The same delay as a band prepared at any rate and block size has it (it depends only on
    // the oversamplers' designs); builds a stage pair to find it, so it allocates.
    static int designLatency();

    // The block's decisions, read by process() and the band engine.
    bool restarts() const noexcept   { return startsAnew; }
    bool stagesRun() const noexcept  { return stagesOn || gateFade.isFading(); }
    bool skipHeard() const noexcept  { return ! stagesOn || gateFade.isFading(); }
    bool stagesAreIncoming() const noexcept { return stagesOn; }

    // The exciter may act (its own amount and switch permitting) while it is switched on and the
    // stages run: lift above 0.001, or the gate still crossfading. While the gate crossfades, its
    // shaped part fades with the stages.
    bool exciterMayRun (float exciterEnabled) const noexcept { return exciterEnabled > 0.5f && stagesRun(); }
    const PathCrossfade& getGateFade() const noexcept { return gateFade; }

    // Whether the block applies a gain, whether it moves within the block of numSamples, and the
    // gain factor for sample i of the block.
    bool appliesGain() const noexcept { return gain.isMoving() || gainApplies; }
    bool gainMoves (int numSamples) const noexcept { return gain.movesWithin (numSamples); }
    float gainAt (int sampleInBlock) const noexcept { return gain.valueAt (sampleInBlock + 1); }

    CrossoverFilter lowPass;  // the band's upper edge (low-pass, or unity low shelves)
    CrossoverFilter highPass; // the band's lower edge (high-pass, or unity high shelves)
    SaturationStage saturation;
    TiltStage tilt;
    ExciterStage exciter;
    RampBank ramps;

private:
    // Clears the states of the crossover and of every stage (band by band; the band engine clears
    // its lanes).
    void clearStates();

    void forgetBlocks() noexcept;

    bool ranLastBlock = false;
    bool startsAnew = false;
    bool valuesFromParameters = false; // the ramps held the parameters' values in the previous block

    bool stagesOn = false;  // the gate's position: the stages are (or become) the heard path
    PathCrossfade gateFade; // incoming: the stages when stagesOn, else the skip path

    LinearRamp gain;          // the band gain's factor
    bool gainApplies = false; // the band gain is more than 0.01 dB from unity

    juce::AudioBuffer<float> skipCopy; // the skip path's output while the gate crossfades
};
