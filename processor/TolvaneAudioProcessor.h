#pragma once

#include "BandEngine.h"
#include "BandProcessor.h"
#include "DcBlocker.h"
#include "DryPath.h"
#include "EmphasisEqualiser.h"
#include "FactoryPreset.h"
#include "OutputBlend.h"
#include "OutputCeiling.h"
#include "ParameterIds.h"
#include "SharedTypes.h"
#include "SpectrumAnalyser.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

// Tolvane's audio processor: a multiband harmonic saturator.
//
// Threads: the host's message thread constructs and destroys it, creates editors and makes the
// program and state calls; prepareToPlay and releaseResources never overlap processBlock;
// processBlock runs on the audio thread, takes no lock and never waits. The values the editor
// displays are published as relaxed atomics written by the audio thread; `bypassed` is written
// by the editor and read once per block.
//
// Real-time rules: prepareToPlay allocates every buffer, filter, transform and oversampler;
// processBlock allocates nothing (coefficient designs are written into the filters' existing
// coefficient objects), except that the dry and band buffers grow for a block longer than any
// announced, or for the first block after releaseResources, which gives the band buffers up.
class TolvaneAudioProcessor final : public juce::AudioProcessor
{
public:
    TolvaneAudioProcessor();
    ~TolvaneAudioProcessor() override;

    //==============================================================================================
    const juce::String getName() const override;

    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock; // no double-precision processing of its own

    // The host's bypass: the input delayed by the latency, reached by the same crossfade as the
    // processor's own bypass.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================================
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Fills factoryPresets with the seven factory presets (called once, by the constructor).
    void buildFactoryPresets();

    // The preset XML text for a table of parameter values: one line, the 39 parameters in the
    // order of parameterIdsByPosition, each value with six decimals in the classic locale; an ID
    // missing from the table is written with the value 0.
    static juce::String presetToXml (const std::map<juce::String, double>& values);

    //==============================================================================================
    // Members, in declaration order. They are public so that the editor can read the published
    // values and tests can observe the chain; only the processor itself writes the chain state.

    // Live atomic plain values of the 39 parameters, in the positions of ParamPos.
    std::array<std::atomic<float>*, numParameters> parameterValues {};

    std::atomic<float> harmonicActivity { 0.0f }; // published: lift x analysis level
    std::atomic<bool> bypassed { false };         // runtime bypass, written by the editor
    std::atomic<float> inputLevel { 0.0f };       // published: input block level, 0..1
    std::atomic<float> outputLevel { 0.0f };      // published: output block level, 0..1
    std::atomic<float> cpuLoadPercent { 0.0f };   // published: smoothed block processing load

    std::unique_ptr<juce::UndoManager> undoManager;
    juce::AudioProcessorValueTreeState valueTreeState;

    std::atomic<double> sampleRate { 44100.0 };

    SpectrumAnalyser analyser;

    std::atomic<int> bandCountIndex { 0 }; // active bands minus one, 0..3

    // The number of bands minus one that a plain bandCount value selects: the value plus 0.25,
    // truncated towards zero, gives 1 or 2 as such, 3 for 3 or more, 0 otherwise (not a number
    // included).
    static int bandIndexForParameter (float bandCount) noexcept;

    std::array<BandProcessor, 4> bands;

    juce::AudioBuffer<float> dryBuffer;
    std::array<juce::AudioBuffer<float>, 4> bandBuffers;

    // The band path (crossover edges, stages, gains) and the output ceiling in SIMD lanes,
    // bit-identical to the bands' own process() and the scalar ceiling. Which of the two runs is
    // chosen at prepareToPlay from runBandsInLanes (the tests and the benchmark compare the two;
    // each keeps its own filter states, so the choice holds until the next prepareToPlay).
    BandEngine bandEngine;
    bool runBandsInLanes = true;
    bool isRunningBandsInLanes() const noexcept { return bandEngineActive; }

    DryPath dryPath;          // the dry side, delayed and phased like the processed side
    OutputBlend outputBlend;  // mix ramp and bypass crossfade

    std::int64_t analysisHopCounter = 0;

    // The equalisers before the band split and after the band sum.
    EmphasisEqualiser preEmphasis;
    EmphasisEqualiser postEmphasis;

    OutputCeiling outputCeiling;

    juce::Array<FactoryPreset> factoryPresets;

    // The last factory preset applied, -1 for none. It only ever holds -1 or a preset's index:
    // a saved state naming any other number restores as "none", and getCurrentProgram() reads it
    // the same way, so neither the host's program value nor the editor's preset box meets an
    // index outside the list.
    std::atomic<int> currentPresetIndex { -1 };

private:
    // The index itself when it names a factory preset, otherwise -1.
    int presetIndexOrNone (int index) const noexcept;

    static BusesProperties makeBusesProperties();

    // Runs the chain over the channels that were prepared, leaving any others alone.
    void processPreparedChannels (juce::AudioBuffer<float>& buffer, bool hostBypass);

    // processBlock's chain over a buffer whose channels were all prepared.
    void processChain (juce::AudioBuffer<float>& buffer, bool hostBypass);

    // The seven live values of the equaliser whose first value sits at firstPosition.
    EmphasisEqualiser::Values equaliserValues (int firstPosition) const noexcept;

    // After a state is restored: sets every parameter whose normalised value, as the host reads
    // it, differs from the one its value in the restored tree gives, notifying the host. Message
    // thread only; the audio thread sees nothing but the parameters' atomic values change.
    void settleHostValues();

    // The active bands from the equalised block, summed back into it: in lanes by the band engine,
    // or band by band. Each band's block is decided first (BandProcessor::beginBlock), the bands
    // above the band count are told they do not run.
    void processBands (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, int numBands, float lift,
                       float exciterEnabled, const std::array<float, 4>& bandGains);

    // After a completed bypass the chain has not run: its equalisers start from rest and every
    // band starts anew. The dry path ran on through the bypass; the ramps keep their values.
    void restartChainAfterBypass();

    bool bandEngineActive = false; // runBandsInLanes as prepareToPlay found it
    bool chainRanLastBlock = true; // false after a block that only played the bypassed input

    // The band split the bands run: splitBands bands, and while splitFade runs, the split of
    // splitFromBands bands it takes over from. A change of the band count while the bands run
    // crossfades the two splits; another change asked for meanwhile waits for that fade to end.
    // When the bands did not run in the previous block the new split is taken at once.
    PathCrossfade splitFade;
    int splitBands = 1, splitFromBands = 1;
    bool bandsRanLastBlock = false;

    // Moves the split towards wantedBands bands, crossfading when crossfade is true.
    void followBandCount (int wantedBands, bool crossfade);

    // The bands that run in this block: both splits' while they crossfade.
    int runningBands() const noexcept { return splitFade.isFading() ? juce::jmax (splitBands, splitFromBands) : splitBands; }

    // Lays the crossover sections of the bands below splitBands out for splitBands bands. With
    // crossfade, the one band whose upper edge changes keeps its old edge running beside the new.
    void updateCrossover (double rate, bool crossfade = false);

    void updateLevelMeters (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                            int numChannels, int numSamples);
    void measureCpuLoad (std::int64_t startTicks, int numSamples);

    // Channel count the chain was prepared for (0 before the first prepareToPlay).
    int numPreparedChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TolvaneAudioProcessor)
};
