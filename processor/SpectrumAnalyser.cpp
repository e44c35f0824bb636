/*
 * Implements the analyser. gather() averages each block's channels into the FIFO and writes every
 * channel into the history ring. Whenever the FIFO reaches fftSize samples, runTransform() takes
 * the magnitudes and sums the energy of eight log-spaced bands. From those it derives the
 * snapshot, publishes the scaled magnitudes and empties the FIFO. prepare() must come first: until
 * it builds the transform, gather() returns at once.
 */
#include "SpectrumAnalyser.h"

#include "RangeLimit.h"

#include <cmath>

namespace
{
    // A total band energy below this gives the fixed silent snapshot; a band below it is left out
    // of the flatness; it also keeps the flatness denominator above zero.
    constexpr float silenceThreshold = 1.0e-10f;

    float replaceNaN (float value, float replacement) noexcept
    {
        return std::isnan (value) ? replacement : value;
    }
}

//==================================================================================================
void SpectrumAnalyser::prepare (double sampleRate, int numChannels)
{
    fft = std::make_unique<juce::dsp::FFT> (fftOrder);

    // Twice fftSize, because the frequency-only transform works in place over a buffer of twice
    // its size. Resized only when the shape differs, so repeated prepares keep the allocation.
    if (fifo.getNumChannels() != 1 || fifo.getNumSamples() != fifoLength)
        fifo.setSize (1, fifoLength);

    fifo.clear();
    fifoIndex = 0;

    // At least one channel, so gather() always averages over one or more channels.
    history.setSize (juce::jmax (1, numChannels), fftSize);
    history.clear();
    historyIndex = 0;

    for (auto& magnitude : spectrumMagnitudes)
        magnitude.store (0.0f, std::memory_order_relaxed);

    // The release store pairs with the acquire load in copySpectrum(), so a reader that sees the
    // size also sees the zeroed magnitudes.
    spectrumSize.store (spectrumBinCount, std::memory_order_release);

    analysisBandEdges = computeBandEdges (sampleRate);
}

void SpectrumAnalyser::reset()
{
    if (fifo.getNumSamples() > 0)
        fifo.clear();

    fifoIndex = 0;
    snapshot = {};

    if (history.getNumSamples() > 0)
        history.clear();

    historyIndex = 0;
}

std::array<int, SpectrumAnalyser::numAnalysisBands + 1> SpectrumAnalyser::computeBandEdges (double sampleRate) noexcept
{
    constexpr int lastBin = fftSize / 2;

    const auto nyquist = (float) (sampleRate * 0.5);
    // Bin spacing is rate / 1024: 46.875 Hz at 48 kHz.
    const auto binWidth = nyquist * (1.0f / 512.0f);
    const auto a = std::log10 (20.0f);
    const auto span = std::log10 (nyquist) - a;

    std::array<int, numAnalysisBands + 1> edges {};

    for (int i = 0; i <= numAnalysisBands; ++i)
    {
        // Edges fall evenly in log frequency from 20 Hz to Nyquist. At 48 kHz edge 1 is about 48.5
        // Hz, bin 1.03, which rounds to 1.
        const auto f = std::pow (10.0f, (float) i * 0.125f * span + a);
        const auto bin = std::nearbyint (f / binWidth); // ties go to the even neighbour

        // Limit in float first: the quotient is unbounded for degenerate rates, and not a number
        // for a rate that is not one (it counts as the lowest bin).
        edges[(size_t) i] = ! (bin >= 1.0f) ? 1 : (bin > (float) lastBin ? lastBin : (int) bin);
    }

    // Forces strictly rising edges, capped at lastBin. At 48 kHz edge 0 (20 Hz rounds to bin 0,
    // held at 1) and edge 1 (bin 1) become 1 and 2.
    for (size_t i = 1; i < edges.size(); ++i)
    {
        if (edges[i] <= edges[i - 1])
            edges[i] = edges[i - 1] + 1;

        if (edges[i] > lastBin)
            edges[i] = lastBin;
    }

    return edges;
}

//==================================================================================================
void SpectrumAnalyser::gather (const juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    if (fft == nullptr || numChannels <= 0 || numSamples <= 0)
        return;

    const int channels = juce::jmin (numChannels, history.getNumChannels());
    const auto channelCount = (float) channels;
    // Block 64 gives 256; block 4096 gives 1024.
    const int statsLength = juce::jlimit (analysisHop, fftSize, numSamples);
    constexpr int historyMask = fftSize - 1;
    auto* gathered = fifo.getWritePointer (0);

    for (int start = 0; start < numSamples;)
    {
        // Fills no further than the FIFO's end, so a frame is exactly fftSize samples and the rest
        // of the block starts the next frame.
        const int count = juce::jmin (fftSize - fifoIndex, numSamples - start);

        for (int j = start; j < start + count; ++j)
        {
            float sum = 0.0f;

            for (int channel = 0; channel < channels; ++channel)
            {
                const auto x = block.getSample (channel, j);
                sum += x;
                history.setSample (channel, historyIndex, x);
            }

            gathered[fifoIndex++] = sum / channelCount;
            // The mask wraps because fftSize is a power of two.
            historyIndex = (historyIndex + 1) & historyMask;
        }

        start += count;

        if (fifoIndex >= fftSize)
            runTransform (channels, statsLength);
    }
}

void SpectrumAnalyser::runTransform (int numChannels, int statsLength) noexcept
{
    auto* data = fifo.getWritePointer (0);

    // Magnitudes of bins 0..1023 in the first half of the work area, zeros in the second.
    fft->performFrequencyOnlyForwardTransform (data);

    std::array<float, numAnalysisBands> energies {};
    float total = 0.0f;

    for (int b = 0; b < numAnalysisBands; ++b)
    {
        const int first = analysisBandEdges[(size_t) b];
        const int end = analysisBandEdges[(size_t) b + 1];
        float sum = 0.0f;

        for (int k = first; k < end; ++k)
            sum += data[k] * data[k];

        // Mean power per bin, so wide high bands do not outweigh narrow low ones.
        energies[(size_t) b] = sum / (float) (end - first);
        total += energies[(size_t) b];
    }

    if (total < silenceThreshold || std::isnan (total))
    {
        snapshot = { 0.0f, 1.0f, 0.0f, 0.0f, 0.0f };
    }
    else
    {
        // Bands 2 to 5 count as mid and bands 6 and 7 as high.
        const auto midRatio = (energies[2] + energies[3] + energies[4] + energies[5]) / total;

        int m = 0;
        float sumOfEnergies = 0.0f;
        float sumOfLogs = 0.0f;

        for (auto e : energies)
        {
            if (e > silenceThreshold)
            {
                ++m;
                sumOfEnergies += e;
                sumOfLogs += std::log (e);
            }
        }

        // Geometric over arithmetic mean of the audible bands: 1 when they are equal, falling
        // towards 0 as one band dominates.
        const auto flatness = m == 0 ? 1.0f
                                     : std::exp (sumOfLogs / (float) m) / (sumOfEnergies / (float) m + silenceThreshold);

        // Channel by channel, each in time order, as one running sum.
        float peak = 0.0f;
        float sumOfSquares = 0.0f;
        // The start of the last statsLength samples. The mask also wraps a negative difference:
        // index 100 with length 256 gives 868.
        const int first = (historyIndex - statsLength) & (fftSize - 1);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* samples = history.getReadPointer (channel);

            for (int i = 0; i < statsLength; ++i)
            {
                const auto x = samples[(first + i) & (fftSize - 1)];
                peak = juce::jmax (peak, std::abs (x));
                sumOfSquares += x * x;
            }
        }

        const auto rms = std::sqrt (sumOfSquares / (float) (numChannels * statsLength));
        // A sine (peak / rms about 1.41) gives about 0.10; the clamp to 1 is reached at a ratio of
        // 5.
        const auto crest = rms > silenceThreshold ? (peak / rms - 1.0f) * 0.25f : 0.0f;
        const auto highRatio = (energies[6] + energies[7]) / total;

        snapshot.midRatio  = replaceNaN (limitTo (midRatio, 0.0f, 1.0f), 0.0f);
        snapshot.flatness  = replaceNaN (limitTo (flatness, 0.0f, 1.0f), 1.0f);
        snapshot.crest     = replaceNaN (limitTo (crest, 0.0f, 1.0f), 0.0f);
        snapshot.highRatio = replaceNaN (limitTo (highRatio, 0.0f, 1.0f), 0.0f);
        snapshot.level     = replaceNaN (limitTo (rms * 3.0f, 0.0f, 1.0f), 0.0f);
    }

    // A full-scale sine centred on a bin has magnitude 512, so it publishes about 1.
    constexpr float magnitudeScale = 1.0f / 512.0f;

    for (size_t k = 0; k < spectrumMagnitudes.size(); ++k)
        spectrumMagnitudes[k].store (data[k] * magnitudeScale, std::memory_order_relaxed);

    fifoIndex = 0;
    // Zeros the whole work area the transform wrote, so the next frame starts from silence.
    fifo.clear();
}

//==================================================================================================
int SpectrumAnalyser::copySpectrum (float* dest, int maxCount) const noexcept
{
    // Before the first prepare the size is 0 and nothing is copied; a negative maxCount also
    // copies nothing and returns 0.
    const int count = juce::jmin (spectrumSize.load (std::memory_order_acquire), maxCount);

    for (int k = 0; k < count; ++k)
        dest[k] = spectrumMagnitudes[(size_t) k].load (std::memory_order_relaxed);

    return juce::jmax (count, 0);
}
