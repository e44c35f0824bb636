#pragma once

#include "AnalysisSnapshot.h"
#include "SharedTypes.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

// The processor's running spectral analysis of its pre-emphasised input.
class SpectrumAnalyser
{
public:
    static constexpr int fftOrder = 10;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int fifoLength = 2 * fftSize;

    std::unique_ptr<juce::dsp::FFT> fft;
    juce::AudioBuffer<float> fifo;
    int fifoIndex = 0;
    AnalysisSnapshot snapshot;
    juce::Array<float> spectrumMagnitudes;
    std::array<int, 9> analysisBandEdges {};
};
