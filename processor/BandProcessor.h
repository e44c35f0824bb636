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
// When the band count changes while the bands run, the old split and the new one crossfade (the
// processor's split fade): a band that comes into use fades in from silence at its input, a band
// that goes out of use runs on through the fade while its output fades out, and the one band whose
// upper edge changes (from none to a low-pass, or back) runs both edges, the new one from rest, and
// crossfades between them before its stages.
//
// A block runs in three steps: beginBlock() and decideStages() decide it (the gate, the paths,
// the split's crossfade, the gain ramp, what runs and what starts from rest); then process() runs
// it band by band, or the band engine runs the same in its lanes from the same decisions, which
// neither takes again; then endBlock() moves the fades and glides on. A band that does not run in
// a block is told so with notRunning().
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

    // Runs the decided block (beginBlock and decideStages) over the band's buffer, which holds a
    // copy of the block: the crossover over all its channels; the saturation and tilt stages while
    // they run, crossfaded with the skip path while the gate moves; the exciter where it acts; a
    // stage that does not run delays the band as it would have, so the band always leaves delayed
    // by getLatencyInSamples(); then the band gain over the processed channels.
    void process (juce::AudioBuffer<float>& band, int numProcessedChannels, int numSamples);

    void endBlock (int numSamples) noexcept;

    // The band does not run in this block.
    void notRunning() noexcept { ranLastBlock = false; }

    // The band's part in a change of the band count, set before beginBlock() for every block the
    // band runs in: steady, or, while the split crossfades (fade), coming into use, going out of
    // use, or keeping its place with a new upper edge.
    enum class SplitRole { steady, arrives, leaves, upperEdgeChanges };
    void setSplitRole (SplitRole role, const PathCrossfade* fade) noexcept
    {
        splitRole = fade != nullptr ? role : SplitRole::steady;
        splitFade = fade;
    }

    // A new upper edge for a change of the band count: the edge in use carries on, with its design
    // and state, as the outgoing one, and lowPass (which the caller then designs) starts from rest.
    void swapUpperEdge() noexcept;

    SplitRole getSplitRole() const noexcept { return splitRole; }
    const PathCrossfade* getSplitFade() const noexcept { return splitFade; }

    // The new upper edge starts from rest in this block: the one decision that process() and the
    // band engine both act on.
    bool upperEdgeStartsFromRest() const noexcept { return upperEdgeRestarts; }

    // The gain of the band's input (arriving) or output (leaving) for sample i of the block while
    // the split crossfades.
    float splitGainAt (int sampleInBlock) const noexcept
    {
        return splitFade->gainOf (splitRole != SplitRole::leaves, sampleInBlock);
    }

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

    // After beginBlock(), with the exciter switch: decides once, for process() and the band
    // engine alike, whether the tilt runs and the exciter acts in this block and whether each
    // starts from rest (it did not run in the previous block).
    void decideStages (float exciterEnabled, int numSamples) noexcept;
    bool tiltStartsFromRest() const noexcept    { return tiltFromRest; }
    bool exciterActs() const noexcept           { return exciterActing; }
    bool exciterStartsFromRest() const noexcept { return exciterFromRest; }
    const PathCrossfade& getGateFade() const noexcept { return gateFade; }

    // Whether the block applies a gain, whether it moves within the block of numSamples, and the
    // gain factor for sample i of the block.
    bool appliesGain() const noexcept { return gain.isMoving() || gainApplies; }
    bool gainMoves (int numSamples) const noexcept { return gain.movesWithin (numSamples); }
    float gainAt (int sampleInBlock) const noexcept { return gain.valueAt (sampleInBlock + 1); }

    CrossoverFilter lowPass;  // the band's upper edge (low-pass, or unity low shelves)
    CrossoverFilter highPass; // the band's lower edge (high-pass, or unity high shelves)
    CrossoverFilter outgoingLowPass; // the upper edge being left while the split crossfades
    SaturationStage saturation;
    TiltStage tilt;
    ExciterStage exciter;
    RampBank ramps;

private:
    // Clears the states of the crossover and of every stage (band by band; the band engine clears
    // its lanes).
    void clearStates();

    void forgetBlocks() noexcept;

    // Fades the first numChannels channels in (arriving) or out (leaving) with the split fade.
    void applySplitGain (juce::AudioBuffer<float>& band, int numChannels, int numSamples) const noexcept;

    bool ranLastBlock = false;
    bool startsAnew = false;
    bool valuesFromParameters = false; // the ramps held the parameters' values in the previous block

    bool stagesOn = false;  // the gate's position: the stages are (or become) the heard path
    PathCrossfade gateFade; // incoming: the stages when stagesOn, else the skip path

    LinearRamp gain;          // the band gain's factor
    bool gainApplies = false; // the band gain is more than 0.01 dB from unity

    juce::AudioBuffer<float> skipCopy; // the skip path's output while the gate crossfades

    SplitRole splitRole = SplitRole::steady;
    const PathCrossfade* splitFade = nullptr;
    bool tiltFromRest = false, exciterActing = false, exciterFromRest = false;
    bool upperEdgeSwapped = false;  // swapUpperEdge() since the last block
    bool upperEdgeRestarts = false; // this block's decision
    juce::AudioBuffer<float> edgeCopy; // the band through its outgoing upper edge
};
