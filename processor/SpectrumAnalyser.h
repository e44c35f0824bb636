#pragma once

#include "AnalysisSnapshot.h"
#include "SharedTypes.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

// The processor's running spectral analysis of its pre-emphasised input: it gathers the channel
// mean of every processed sample, in order, into a 1024-sample FIFO and, each time the FIFO is
// full, turns it into an AnalysisSnapshot for the control ramps and a magnitude spectrum for the
// editor; the samples that did not fit begin the next frame. So every transform sees 1024
// contiguous samples and runs once per 1024 samples of audio, whatever the host's block size.
// The crest and level of a frame are measured over its last samples, as many as the block
// holds, at least one analysis hop (256) and at most the frame: so with blocks of 256 samples
// and more they cover the block that completes the frame, and smaller blocks give the same
// results as blocks of 256.
//
// Real-time rules: prepare allocates (transform, FIFO, sample history); gather allocates nothing
// and takes no lock; reset clears the FIFO, the history and the snapshot, keeps the allocations.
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

    // Builds a new transform, empties the FIFO and the history, zeroes the published spectrum
    // and computes the band edges for the sample rate.
    void prepare (double sampleRate, int numChannels);

    // Empties the FIFO and the history and sets every snapshot field to 0.
    void reset();

    // Gathers channels 0..numChannels-1, samples 0..numSamples-1 of a processed block, running the
    // transform step each time the FIFO fills.
    void gather (const juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;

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

    // The last fftSize samples of every gathered channel, a ring ending before historyIndex.
    juce::AudioBuffer<float> history;
    int historyIndex = 0;

private:
    // The transform step over the full FIFO, with the crest and level measured over the last
    // statsLength samples of numChannels channels of the history.
    void runTransform (int numChannels, int statsLength) noexcept;
};
