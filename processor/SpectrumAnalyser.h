#pragma once

#include "AnalysisSnapshot.h"
#include "SharedTypes.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

// The processor's running spectral analysis of its pre-emphasised input: it gathers the channel
// mean of the analysed blocks into a 1024-sample FIFO and, each time the FIFO is full, turns it
// into an AnalysisSnapshot for the control ramps and a magnitude spectrum for the editor.
//
// Real-time rules: prepare allocates (transform, FIFO); analyse allocates nothing and takes no
// lock; reset clears the FIFO and the snapshot and keeps the allocations.
//
// Threads: everything but the published spectrum belongs to the audio thread (and to
// prepareToPlay/releaseResources). The spectrum is written in place as relaxed atomics, so the
// editor's timer may read it at any time with copySpectrum: a copy may mix values of two
// successive transforms but is never torn or freed.
class SpectrumAnalyser
{
public:
    static constexpr int fftOrder = 10;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int fifoLength = 2 * fftSize;
    static constexpr int numAnalysisBands = 8;
    static constexpr int analysisHop = 256; // samples between analysis steps

    static_assert (spectrumBinCount == fftSize / 2 + 1, "the published spectrum is half the transform plus one");

    // Builds a new transform, empties the FIFO, zeroes the published spectrum and computes the
    // band edges for the sample rate.
    void prepare (double sampleRate);

    // Empties the FIFO and sets every snapshot field to 0.
    void reset();

    // One analysis step: gathers the channel mean of the first samples of the block into the
    // FIFO and, when the FIFO is full, runs the transform step over it and the block.
    void analyse (const juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;

    // Copies the published spectrum into dest (at most maxCount values) and returns how many
    // values were copied: 0 before the first prepare, spectrumBinCount afterwards.
    int copySpectrum (float* dest, int maxCount) const noexcept;

    // The FFT bins bounding the eight analysis bands at a sample rate: band b covers bins
    // edges[b] to edges[b + 1] - 1.
    static std::array<int, numAnalysisBands + 1> computeBandEdges (double sampleRate) noexcept;

    //==============================================================================================
    std::unique_ptr<juce::dsp::FFT> fft;
    juce::AudioBuffer<float> fifo;
    int fifoIndex = 0;
    AnalysisSnapshot snapshot;

    // Published magnitudes, one per bin: mag k / 512. spectrumSize is 0 until the first prepare.
    std::array<std::atomic<float>, spectrumBinCount> spectrumMagnitudes {};
    std::atomic<int> spectrumSize { 0 };

    std::array<int, numAnalysisBands + 1> analysisBandEdges {};

private:
    void runTransform (const juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
};
