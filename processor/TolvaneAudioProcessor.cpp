#include "TolvaneAudioProcessor.h"

#include "ClassicNumberFormat.h"
#include "FactoryPresetTable.h"
#include "FiniteParameterBool.h"
#include "FiniteParameterFloat.h"
#include "NumberTextScreen.h"
#include "RangeLimit.h"
#include "StageBlocks.h"
#include "StateBlock.h"
#include "TolvaneAudioProcessorEditor.h"

#include <cmath>
#include <limits>

namespace
{
    // Every parameter ignores a value that is not a number (FiniteParameterFloat and
    // FiniteParameterBool).
    std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const juce::String& identifier,
                                                                   const juce::String& displayName,
                                                                   juce::NormalisableRange<float> range,
                                                                   float defaultValue)
    {
        return std::make_unique<FiniteParameterFloat> (juce::ParameterID { identifier, 0 },
                                                       displayName,
                                                       range.start,
                                                       range.end,
                                                       range.interval,
                                                       defaultValue);
    }

    std::unique_ptr<juce::AudioParameterBool> makeBoolParameter (const juce::String& identifier,
                                                                 const juce::String& displayName,
                                                                 bool defaultValue)
    {
        return std::make_unique<FiniteParameterBool> (juce::ParameterID { identifier, 0 }, displayName, defaultValue);
    }

    // A parameter value from a saved state that reads safely as a number other than NaN.
    bool isUsableStateValue (const juce::var& value)
    {
        if (value.isString() && ! NumberTextScreen::isSafeToReadAsNumber (value.toString()))
            return false;

        return ! std::isnan (static_cast<float> (value));
    }

    juce::NormalisableRange<float> linearRange (float start, float end, float step)
    {
        return { start, end, step };
    }
}

//==================================================================================================
juce::AudioProcessor::BusesProperties TolvaneAudioProcessor::makeBusesProperties()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

TolvaneAudioProcessor::TolvaneAudioProcessor()
    : juce::AudioProcessor (makeBusesProperties()),
      undoManager (std::make_unique<juce::UndoManager>()),
      valueTreeState (*this, undoManager.get(), juce::Identifier ("TolvaneState"), createParameterLayout())
{
    for (size_t position = 0; position < parameterValues.size(); ++position)
        parameterValues[position] = valueTreeState.getRawParameterValue (parameterIdsByPosition[position]);

    buildFactoryPresets();

    // The latency is the same at every rate and block size, so it is known from the start: a
    // host that asks before the first prepareToPlay (JUCE's VST3 hosting does, before it
    // activates the component) gets the delay it will get.
    setLatencySamples (BandProcessor::designLatency());
}

TolvaneAudioProcessor::~TolvaneAudioProcessor() = default;

//==================================================================================================
juce::AudioProcessorValueTreeState::ParameterLayout TolvaneAudioProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    parameters.push_back (makeFloatParameter ("lift", "Lift", linearRange (0.0f, 1.0f, 0.001f), 0.5f));
    parameters.push_back (makeFloatParameter ("character", "Character", linearRange (-1.0f, 1.0f, 0.001f), 0.0f));
    parameters.push_back (makeFloatParameter ("mix", "Mix", linearRange (0.0f, 1.0f, 0.001f), 1.0f));

    auto addBandParameters = [&parameters] (const juce::String& suffix)
    {
        parameters.push_back (makeFloatParameter ("satDrive" + suffix, "Sat Drive " + suffix,
                                                  linearRange (0.0f, 1.0f, 0.001f), 0.5f));
        parameters.push_back (makeFloatParameter ("satMode" + suffix, "Sat Mode " + suffix,
                                                  linearRange (0.0f, 1.0f, 0.001f), 0.0f));
        parameters.push_back (makeFloatParameter ("satHarmRed" + suffix, "Sat Harm Reduction " + suffix,
                                                  linearRange (0.0f, 1.0f, 0.001f), 0.7f));
    };

    for (const auto* suffix : bandSuffixes)
        addBandParameters (juce::String (suffix));

    parameters.push_back (makeFloatParameter ("tiltAmount", "Tilt Amount", linearRange (0.0f, 1.0f, 0.001f), 0.5f));
    parameters.push_back (makeFloatParameter ("exciterAmount", "Exciter Amount", linearRange (0.0f, 1.0f, 0.001f), 0.0f));
    parameters.push_back (makeBoolParameter ("exciterEnabled", "Exciter Enabled", false));
    parameters.push_back (makeFloatParameter ("bandCount", "Bands", linearRange (0.0f, 3.0f, 1.0f), 0.0f));

    parameters.push_back (makeFloatParameter ("bandGainLow", "Band Gain Low", linearRange (-6.0f, 6.0f, 0.1f), 0.0f));
    parameters.push_back (makeFloatParameter ("bandGainLoMid", "Band Gain Lo-Mid", linearRange (-6.0f, 6.0f, 0.1f), 0.0f));
    parameters.push_back (makeFloatParameter ("bandGainHiMid", "Band Gain Hi-Mid", linearRange (-6.0f, 6.0f, 0.1f), 0.0f));
    parameters.push_back (makeFloatParameter ("bandGainHigh", "Band Gain High", linearRange (-6.0f, 6.0f, 0.1f), 0.0f));

    // The seven values of one emphasis equaliser, for the identifier prefix "preEq" or "postEq"
    // and the display-name prefix "PreEQ" or "PostEQ".
    auto addEqualiserParameters = [&parameters] (const juce::String& id, const juce::String& name)
    {
        parameters.push_back (makeFloatParameter (id + "LowShelfFreq", name + " Low Shelf Freq", linearRange (20.0f, 500.0f, 1.0f), 100.0f));
        parameters.push_back (makeFloatParameter (id + "LowShelfGain", name + " Low Shelf Gain", linearRange (-12.0f, 12.0f, 0.1f), 0.0f));
        parameters.push_back (makeFloatParameter (id + "BellFreq", name + " Bell Freq", linearRange (200.0f, 8000.0f, 1.0f), 1000.0f));
        parameters.push_back (makeFloatParameter (id + "BellGain", name + " Bell Gain", linearRange (-12.0f, 12.0f, 0.1f), 0.0f));
        parameters.push_back (makeFloatParameter (id + "BellQ", name + " Bell Q", linearRange (0.1f, 10.0f, 0.1f), 0.707f));
        parameters.push_back (makeFloatParameter (id + "HighShelfFreq", name + " High Shelf Freq", linearRange (2000.0f, 20000.0f, 1.0f), 8000.0f));
        parameters.push_back (makeFloatParameter (id + "HighShelfGain", name + " High Shelf Gain", linearRange (-12.0f, 12.0f, 0.1f), 0.0f));
    };

    addEqualiserParameters ("preEq", "PreEQ");
    addEqualiserParameters ("postEq", "PostEQ");

    parameters.push_back (makeFloatParameter ("outputCeiling", "Output Ceiling", linearRange (-12.0f, -0.1f, 0.1f), -0.3f));
    parameters.push_back (makeFloatParameter ("oversample4x", "Oversample 4x", linearRange (0.0f, 1.0f, 1.0f), 0.0f));

    return { std::make_move_iterator (parameters.begin()), std::make_move_iterator (parameters.end()) };
}

//==================================================================================================
const juce::String TolvaneAudioProcessor::getName() const { return "Tolvane"; }

double TolvaneAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool TolvaneAudioProcessor::acceptsMidi() const { return false; }
bool TolvaneAudioProcessor::producesMidi() const { return false; }

bool TolvaneAudioProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* TolvaneAudioProcessor::createEditor()
{
    return new TolvaneAudioProcessorEditor (*this);
}

bool TolvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.getMainInputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

int TolvaneAudioProcessor::bandIndexForParameter (float bandCount) noexcept
{
    const auto e = bandCount + 0.25f;

    if (! (e >= 1.0f)) // below 1, negative or not a number
        return 0;

    return e >= 3.0f ? 3 : (int) e;
}

//==================================================================================================
namespace
{
    using ArrayDesigns = juce::dsp::IIR::ArrayCoefficients<float>;

    // Q of every shelf and crossover section: the float 0.707, not 1/sqrt (2).
    constexpr float shelfQ = 0.707f;

    // Replaces every sample of channels 0..numChannels-1 whose magnitude is not at most
    // largestMagnitude (NaN included) by 0.
    void sanitise (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float largestMagnitude) noexcept
    {
        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);

            for (int s = 0; s < numSamples; ++s)
                if (! (std::abs (samples[s]) <= largestMagnitude))
                    samples[s] = 0.0f;
        }
    }

    // Input samples louder than this (200 dB above full scale) are treated as invalid, like NaN
    // and infinity: with the equalisers' and the band split's gains on top, a sample near the
    // float limit would overflow the filter states into NaN and silence the chain for good.
    constexpr float largestInputMagnitude = 1.0e10f;
    constexpr float largestOutputMagnitude = std::numeric_limits<float>::max();

    // 3 x the RMS of channels 0..k-1, limited to 0..1.
    float meterLevel (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
    {
        float sumOfSquares = 0.0f;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel);

            for (int s = 0; s < numSamples; ++s)
                sumOfSquares += samples[s] * samples[s];
        }

        return limitTo (3.0f * std::sqrt (sumOfSquares / (float) (numChannels * numSamples)), 0.0f, 1.0f);
    }
}

void TolvaneAudioProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    // No host should announce a rate that is not a positive number, but every design below
    // divides by it: such a rate is taken as the constructor's 44100 Hz.
    const auto rate = std::isfinite (newSampleRate) && newSampleRate > 0.0 ? newSampleRate : 44100.0;
    sampleRate.store (rate, std::memory_order_relaxed);

    const int channels = juce::jmin (getTotalNumInputChannels(), getTotalNumOutputChannels());

    dryBuffer.setSize (channels, samplesPerBlock);
    dryBuffer.clear();

    analyser.prepare (rate, channels);

    for (size_t b = 0; b < bands.size(); ++b)
    {
        bands[b].prepare (rate, samplesPerBlock, channels);
        bandBuffers[b].setSize (channels, samplesPerBlock);
        bandBuffers[b].clear();
    }

    splitFade.prepare (rate);
    splitBands = splitFromBands = bandCountIndex.load (std::memory_order_relaxed) + 1;
    bandsRanLastBlock = false;
    updateCrossover (rate);

    bandEngine.prepare (bands, samplesPerBlock, channels);
    bandEngineActive = runBandsInLanes;

    const auto spec = stageSpec (rate, samplesPerBlock, channels);
    preEmphasis.prepare (spec, bandEngineActive, equaliserValues (ParamPos::preEq));
    postEmphasis.prepare (spec, bandEngineActive, equaliserValues (ParamPos::postEq));
    outputCeiling.prepare (rate, parameterValues[ParamPos::outputCeiling]->load (std::memory_order_relaxed), bandEngineActive);

    const auto highOversampling = parameterValues[ParamPos::oversample4x]->load (std::memory_order_relaxed) > 0.5f;

    for (auto& band : bands)
        band.saturation.useHighOversampling = highOversampling;

    // The 16x path's latency plus the exciter's, whichever path is in use: every band leaves
    // with this delay whichever stages run, and the dry side is delayed to match. The framework
    // tells the host only when it differs from the latency it already holds.
    const auto latency = bands[0].getLatencyInSamples();
    setLatencySamples (latency);
    dryPath.prepare (rate, samplesPerBlock, channels, latency);
    outputBlend.prepare (rate, parameterValues[ParamPos::mix]->load (std::memory_order_relaxed), bypassed.load());

    numPreparedChannels = channels;
    analysisHopCounter = 0;
    chainRanLastBlock = true;
}

void TolvaneAudioProcessor::releaseResources()
{
    analyser.reset();

    for (auto& band : bands)
        band.reset();

    // The bands start anew on the split of the moment.
    splitFade.settle();
    splitFromBands = splitBands;
    bandsRanLastBlock = false;

    bandEngine.reset();

    for (auto& bandBuffer : bandBuffers)
        if (bandBuffer.getNumChannels() != 0 || bandBuffer.getNumSamples() != 0)
            bandBuffer.setSize (0, 0);

    dryBuffer.clear();
    dryPath.reset();

    preEmphasis.reset();
    postEmphasis.reset();
}

void TolvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processPreparedChannels (buffer, false);
}

void TolvaneAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processPreparedChannels (buffer, true);
}

void TolvaneAudioProcessor::processPreparedChannels (juce::AudioBuffer<float>& buffer, bool hostBypass)
{
    if (buffer.getNumChannels() <= numPreparedChannels)
    {
        processChain (buffer, hostBypass);
        return;
    }

    // Outside the host contract (no prepareToPlay yet, or a buffer wider than the buses): the
    // chain runs over the channels it was prepared for and leaves the others as they are.
    juce::AudioBuffer<float> preparedChannels (buffer.getArrayOfWritePointers(), numPreparedChannels, buffer.getNumSamples());
    processChain (preparedChannels, hostBypass);
}

void TolvaneAudioProcessor::processChain (juce::AudioBuffer<float>& buffer, bool hostBypass)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto startTicks = juce::Time::getHighResolutionTicks();

    const int n = buffer.getNumSamples();

    if (n <= 0)
        return;

    const int numChannels = juce::jmin (buffer.getNumChannels(), getTotalNumOutputChannels());

    if (numChannels <= 0)
        return;

    // Block-start parameter values. The equalisers read their own when they are brought up to date.
    const auto value = [this] (int position) { return parameterValues[(size_t) position]->load (std::memory_order_relaxed); };

    const auto lift = value (ParamPos::lift);
    const auto character = value (ParamPos::character);
    const auto mix = value (ParamPos::mix);
    const auto tiltAmount = value (ParamPos::tiltAmount);
    const auto exciterAmount = value (ParamPos::exciterAmount);
    const auto exciterEnabled = value (ParamPos::exciterEnabled);
    const auto bandCount = value (ParamPos::bandCount);
    const auto ceilingDb = value (ParamPos::outputCeiling);
    const auto oversample4x = value (ParamPos::oversample4x);

    std::array<float, 4> drives {}, modes {}, harmonicReductions {}, bandGains {};

    for (size_t b = 0; b < bands.size(); ++b)
    {
        drives[b] = value (ParamPos::satDrive + (int) b);
        modes[b] = value (ParamPos::satMode + (int) b);
        harmonicReductions[b] = value (ParamPos::satHarmRed + (int) b);
        bandGains[b] = value (ParamPos::bandGain + (int) b);
    }

    const auto bandIndex = bandIndexForParameter (bandCount);
    bandCountIndex.store (bandIndex, std::memory_order_relaxed);

    // Bypass (the editor's or the host's) fades to the input delayed by the latency; once the
    // fade is over, nothing else runs, and the mix, the ceiling and the equalisers take their
    // values without a ramp, so the chain comes back on the settings of that moment.
    const bool bypass = hostBypass || bypassed.load();
    const bool chainRuns = ! outputBlend.bypassComplete (bypass);

    // The split crossfades to a new band count only when the bands ran in the previous block
    // and run in this one; otherwise they start anew on the new split.
    followBandCount (bandIndex + 1, chainRuns && bandsRanLastBlock);
    const int numBands = runningBands();

    for (auto& band : bands)
        band.saturation.useHighOversampling = oversample4x > 0.5f;

    sanitise (buffer, numChannels, n, largestInputMagnitude);
    dryBuffer.makeCopyOf (buffer, true);
    dryPath.process (dryBuffer, numChannels, n, splitBands, splitFromBands, splitFade);

    if (! chainRuns)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.copyFrom (channel, 0, dryPath.getDelayed(), channel, 0, n);

        outputBlend.holdMix (mix);
        outputCeiling.hold (ceilingDb);
        preEmphasis.hold (equaliserValues (ParamPos::preEq));
        postEmphasis.hold (equaliserValues (ParamPos::postEq));
        chainRanLastBlock = false;
        bandsRanLastBlock = false;
        updateLevelMeters (dryBuffer, buffer, numChannels, n);
        measureCpuLoad (startTicks, n);
        return;
    }

    if (! chainRanLastBlock)
        restartChainAfterBypass();

    chainRanLastBlock = true;

    juce::dsp::AudioBlock<float> block (buffer);

    preEmphasis.process (block, equaliserValues (ParamPos::preEq));

    // Every processed sample is analysed; the ramp targets follow at each hop of 256 samples.
    analyser.gather (buffer, numChannels, n);
    analysisHopCounter += n;

    if (analysisHopCounter >= SpectrumAnalyser::analysisHop)
    {
        analysisHopCounter -= SpectrumAnalyser::analysisHop;

        for (size_t b = 0; b < (size_t) numBands; ++b)
            bands[b].ramps.setTargets (analyser.snapshot, lift, character, drives[b], modes[b],
                                       harmonicReductions[b], tiltAmount, exciterAmount, exciterEnabled);

        harmonicActivity.store (lift * analyser.snapshot.level, std::memory_order_relaxed);
    }

    // The ramps move through the block as the bands run it, and on once each band is done.
    processBands (buffer, numChannels, n, numBands, lift, exciterEnabled, bandGains);

    postEmphasis.process (block, equaliserValues (ParamPos::postEq));
    outputCeiling.process (buffer, n, ceilingDb);

    splitFade.advance (n);
    bandsRanLastBlock = true;

    outputBlend.applyMix (buffer, dryPath.getPhased(), numChannels, n, mix);
    outputBlend.applyBypass (buffer, dryPath.getDelayed(), numChannels, n, bypass);

    sanitise (buffer, numChannels, n, largestOutputMagnitude);

    updateLevelMeters (dryBuffer, buffer, numChannels, n);
    measureCpuLoad (startTicks, n);
}

void TolvaneAudioProcessor::processBands (juce::AudioBuffer<float>& buffer, int numChannels, int n, int numBands,
                                          float lift, float exciterEnabled, const std::array<float, 4>& bandGains)
{
    DesignGlideSet shelfGlides, tiltGlides;

    for (size_t b = 0; b < bands.size(); ++b)
    {
        if (b < (size_t) numBands)
        {
            // While the split crossfades, the bands above the fewer bands' count come in or go
            // out, and the top band of the fewer keeps its place with a new upper edge.
            const auto fewer = juce::jmin (splitBands, splitFromBands);
            const auto role = (int) b < fewer - 1 ? BandProcessor::SplitRole::steady
                            : (int) b == fewer - 1 ? BandProcessor::SplitRole::upperEdgeChanges
                            : splitBands > splitFromBands ? BandProcessor::SplitRole::arrives
                                                          : BandProcessor::SplitRole::leaves;
            bands[b].setSplitRole (role, splitFade.isFading() ? &splitFade : nullptr);
            bands[b].beginBlock (lift, bandGains[b]);
            bands[b].decideStages (exciterEnabled, n);

            if (bands[b].saturation.shelfGlides())
                shelfGlides.addIfMoving (bands[b].saturation.shelfGlide());

            if (bands[b].stagesRun())
                tiltGlides.addIfMoving (bands[b].ramps[RampSlot::Tilt]);
        }
        else
        {
            bands[b].notRunning();
        }
    }

    // While any band's harmonic reduction glides, every band runs its shelves in the same
    // stretches, cut at every moving glide's design points, so the band engine can run all its
    // lanes in them.
    for (auto& band : bands)
        band.saturation.shelfStretches = shelfGlides;

    // Likewise while any band's tilt moves: every band's tilt shelves run in the same stretches,
    // cut at every moving tilt's design points.
    for (auto& band : bands)
        band.tilt.stretches = tiltGlides;

    if (bandEngineActive && bandEngine.canProcess (numChannels))
    {
        bandEngine.process (bands, buffer, numChannels, n, numBands);
    }
    else
    {
        for (size_t b = 0; b < (size_t) numBands; ++b)
        {
            bandBuffers[b].makeCopyOf (buffer, true);
            bands[b].process (bandBuffers[b], numChannels, n);
        }

        buffer.clear();

        for (int b = 0; b < numBands; ++b)
            for (int channel = 0; channel < numChannels; ++channel)
                buffer.addFrom (channel, 0, bandBuffers[(size_t) b], channel, 0, n);
    }

    for (size_t b = 0; b < (size_t) numBands; ++b)
        bands[b].endBlock (n);
}

void TolvaneAudioProcessor::restartChainAfterBypass()
{
    preEmphasis.reset();
    postEmphasis.reset();

    for (auto& band : bands)
        band.notRunning();
}

//==================================================================================================
EmphasisEqualiser::Values TolvaneAudioProcessor::equaliserValues (int firstPosition) const noexcept
{
    EmphasisEqualiser::Values values {};

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = parameterValues[(size_t) firstPosition + i]->load (std::memory_order_relaxed);

    return values;
}

void TolvaneAudioProcessor::followBandCount (int wantedBands, bool crossfade)
{
    if (splitFade.isFading())
    {
        if (crossfade)
            return;

        splitFade.settle();
    }

    splitFromBands = splitBands;

    if (wantedBands == splitBands)
        return;

    splitBands = wantedBands;

    if (crossfade)
        splitFade.start (false);

    updateCrossover (sampleRate.load (std::memory_order_relaxed), crossfade);
}

void TolvaneAudioProcessor::updateCrossover (double rate, bool crossfade)
{
    const int numBands = splitBands;

    if (crossfade)
        bands[(size_t) juce::jmin (splitBands, splitFromBands) - 1].swapUpperEdge();

    const auto unityLow = ArrayDesigns::makeLowShelf (rate, 1000.0f, shelfQ, 1.0f);
    const auto unityHigh = ArrayDesigns::makeHighShelf (rate, 1000.0f, shelfQ, 1.0f);

    for (int b = 0; b < numBands; ++b)
    {
        bands[(size_t) b].lowPass.setDesign (unityLow);
        bands[(size_t) b].highPass.setDesign (unityHigh);
    }

    if (numBands == 1)
        return;

    // Band b > 0 starts at split point b - 1; band b < numBands - 1 ends at split point b.
    for (int b = 0; b < numBands; ++b)
    {
        if (b > 0)
            bands[(size_t) b].highPass.setDesign (ArrayDesigns::makeHighPass (rate, splitDesignFrequency ((size_t) b - 1, rate), shelfQ));

        if (b < numBands - 1)
            bands[(size_t) b].lowPass.setDesign (ArrayDesigns::makeLowPass (rate, splitDesignFrequency ((size_t) b, rate), shelfQ));
    }
}

//==================================================================================================
void TolvaneAudioProcessor::updateLevelMeters (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                                               int numChannels, int numSamples)
{
    inputLevel.store (meterLevel (input, numChannels, numSamples), std::memory_order_relaxed);
    outputLevel.store (meterLevel (output, numChannels, numSamples), std::memory_order_relaxed);
}

void TolvaneAudioProcessor::measureCpuLoad (std::int64_t startTicks, int numSamples)
{
    const auto now = juce::Time::getHighResolutionTicks();
    const auto budget = (double) juce::Time::getHighResolutionTicksPerSecond() * numSamples
                        / juce::jmax (1.0, sampleRate.load (std::memory_order_relaxed));

    if (budget > 0.0)
    {
        const auto load = (float) ((double) (now - startTicks) * 100.0 / budget);
        const auto previous = cpuLoadPercent.load (std::memory_order_relaxed);
        cpuLoadPercent.store (previous + (load - previous) * 0.08f, std::memory_order_relaxed);
    }
}

//==================================================================================================
void TolvaneAudioProcessor::buildFactoryPresets()
{
    factoryPresets.clear();

    for (int index = 0; index < FactoryPresetTable::numPresets; ++index)
        factoryPresets.add ({ FactoryPresetTable::name (index), presetToXml (FactoryPresetTable::values (index)) });
}

juce::String TolvaneAudioProcessor::presetToXml (const std::map<juce::String, double>& values)
{
    juce::String text ("<TolvaneState>");

    for (const auto* id : parameterIdsByPosition)
    {
        const auto found = values.find (id);
        const auto value = found != values.end() ? found->second : 0.0;

        text << "<PARAM id=\"" << id << "\" value=\"" << ClassicNumberFormat::fixed (value, 6) << "\"/>";
    }

    return text + "</TolvaneState>";
}

int TolvaneAudioProcessor::getNumPrograms() { return factoryPresets.size(); }

int TolvaneAudioProcessor::getCurrentProgram()
{
    return presetIndexOrNone (currentPresetIndex.load (std::memory_order_relaxed));
}

int TolvaneAudioProcessor::presetIndexOrNone (int index) const noexcept
{
    return index >= 0 && index < factoryPresets.size() ? index : -1;
}

void TolvaneAudioProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= factoryPresets.size())
        return;

    const auto document = juce::parseXML (factoryPresets.getReference (index).xmlText);

    if (document == nullptr)
        return;

    for (const auto* child : document->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("PARAM"))
            continue;

        auto* parameter = valueTreeState.getParameter (child->getStringAttribute ("id"));

        if (parameter == nullptr)
            continue;

        // A value outside the parameter's range takes the nearer end of it.
        const auto& range = parameter->getNormalisableRange();
        const auto value = juce::jlimit (range.start, range.end, static_cast<float> (child->getDoubleAttribute ("value")));
        parameter->setValueNotifyingHost (range.convertTo0to1 (value));
    }

    currentPresetIndex.store (index);
}

const juce::String TolvaneAudioProcessor::getProgramName (int index)
{
    if (index >= 0 && index < factoryPresets.size())
        return factoryPresets.getReference (index).name;

    return {};
}

void TolvaneAudioProcessor::changeProgramName (int, const juce::String&) {}

//==================================================================================================
void TolvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = valueTreeState.copyState();

    // Parameter values are doubles in the tree; written by JUCE 7 they would follow the host's
    // global locale, so they go in as classic-locale text.
    ClassicNumberFormat::makeDoublePropertiesClassic (state);

    auto xml = state.createXml();
    xml->setAttribute ("currentPresetIndex", currentPresetIndex.load());
    copyXmlToBinary (*xml, destData);
}

void TolvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = StateBlock::readXml (data, sizeInBytes);

    if (xml == nullptr)
        return;

    auto newState = juce::ValueTree::fromXml (*xml);

    // The framework reads a parameter's value as a float and would pass NaN straight into the
    // parameter; such a value counts as missing, so the parameter takes its default, as it does
    // for a PARAM child without a value. So does a text that JUCE's number reader cannot read
    // safely (an exponent beyond an int, as in "1e9999999999"): it is screened before anything,
    // here or in the framework, reads it as a number.
    const juce::Identifier idProperty ("id"), valueProperty ("value");

    for (auto child : newState)
        if (valueTreeState.getParameter (child.getProperty (idProperty).toString()) != nullptr
            && child.hasProperty (valueProperty) && ! isUsableStateValue (child.getProperty (valueProperty)))
            child.removeProperty (valueProperty, nullptr);

    valueTreeState.replaceState (newState);
    settleHostValues();

    // An index that names no factory preset (a project from another version, a damaged or
    // hand-edited file) restores as "no preset chosen".
    currentPresetIndex.store (xml->hasAttribute ("currentPresetIndex")
                                  ? presetIndexOrNone (StateBlock::readDecimalInt (xml->getStringAttribute ("currentPresetIndex")))
                                  : -1);
}

void TolvaneAudioProcessor::settleHostValues()
{
    // The value tree state writes a restored value into a parameter only when it differs from
    // the parameter's last snapped plain value: a switch that the host left at 0.3 reads as off,
    // so restoring "off" skips the write and the host still reads 0.3. Each parameter is
    // therefore brought to the normalised value that its child in the restored tree gives (the
    // default when the child has no value; the framework has added a child for every parameter
    // the state left out). Of several children with one id the last counts, as in the framework,
    // so the children are visited from the last and each parameter is settled once.
    const juce::Identifier idProperty ("id"), valueProperty ("value");
    const auto& state = valueTreeState.state;
    juce::Array<juce::RangedAudioParameter*> settled;

    for (int index = state.getNumChildren(); --index >= 0;)
    {
        const auto child = state.getChild (index);
        auto* parameter = valueTreeState.getParameter (child.getProperty (idProperty).toString());

        if (parameter == nullptr || settled.contains (parameter))
            continue;

        settled.add (parameter);

        const auto plain = child.hasProperty (valueProperty)
                               ? static_cast<float> (child.getProperty (valueProperty))
                               : parameter->convertFrom0to1 (parameter->getDefaultValue());
        const auto normalised = parameter->convertTo0to1 (plain);

        if (parameter->getValue() != normalised)
            parameter->setValueNotifyingHost (normalised);
    }
}

//==================================================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TolvaneAudioProcessor();
}
