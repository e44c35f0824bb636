#include "ChainTestSupport.h"

#include "SpectrumAnalyser.h"

using namespace chaintest;

TEST (SpectrumAnalyser, BandEdgesForEachSampleRate)
{
    struct Case
    {
        double sampleRate;
        std::array<int, 9> edges;
    };

    const Case cases[] = {
        { 44100.0, { 1, 2, 3, 6, 15, 37, 89, 213, 512 } },
        { 48000.0, { 1, 2, 3, 6, 15, 36, 87, 211, 512 } },
        { 96000.0, { 1, 2, 3, 4, 10, 28, 73, 194, 512 } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (SpectrumAnalyser::computeBandEdges (c.sampleRate), c.edges) << c.sampleRate;

        TolvaneAudioProcessor processor;
        prepare (processor, c.sampleRate, 512);
        EXPECT_EQ (processor.analyser.analysisBandEdges, c.edges) << c.sampleRate;
    }

    // Degenerate rates still give strictly rising edges within 1..512.
    for (const double rate : { 100.0, 1.0e7 })
    {
        const auto edges = SpectrumAnalyser::computeBandEdges (rate);

        for (size_t i = 0; i < edges.size(); ++i)
        {
            EXPECT_GE (edges[i], 1) << rate;
            EXPECT_LE (edges[i], 512) << rate;

            if (i > 0 && edges[i - 1] < 512)
            {
                EXPECT_GT (edges[i], edges[i - 1]) << rate;
            }
        }
    }
}

TEST (SpectrumAnalyser, PublishedSpectrumIsEmptyBeforePrepareAndZeroAfter)
{
    TolvaneAudioProcessor processor;
    std::vector<float> copy (spectrumBinCount + 10, -1.0f);

    EXPECT_EQ (processor.analyser.copySpectrum (copy.data(), (int) copy.size()), 0);
    EXPECT_EQ (copy[0], -1.0f);

    prepare (processor, 48000.0, 512);
    EXPECT_EQ (processor.analyser.copySpectrum (copy.data(), (int) copy.size()), spectrumBinCount);

    for (int k = 0; k < spectrumBinCount; ++k)
        ASSERT_EQ (copy[(size_t) k], 0.0f) << k;

    EXPECT_EQ (copy[spectrumBinCount], -1.0f);
    EXPECT_EQ (processor.analyser.copySpectrum (copy.data(), 100), 100);
}

namespace
{
    // The analysis figures of a snapshot, in one comparable list.
    std::vector<float> fieldsOf (const AnalysisSnapshot& s)
    {
        return { s.midRatio, s.flatness, s.crest, s.highRatio, s.level };
    }

    std::vector<float> publishedSpectrum (const SpectrumAnalyser& analyser)
    {
        std::vector<float> spectrum (spectrumBinCount);
        analyser.copySpectrum (spectrum.data(), spectrumBinCount);
        return spectrum;
    }

    // A processor at 48 kHz with 512-sample blocks and a full-scale sine centred on bin 100.
    struct BinOneHundred : testing::Test
    {
        BinOneHundred() { prepare (processor, fs, 512); }

        // Two 512-sample blocks fill the FIFO with one contiguous stretch of the signal.
        void runOneTransform (const std::function<float (int, int)>& generator)
        {
            runSignal (processor, 2, 1024, 512, generator);
        }

        static constexpr double fs = 48000.0;
        static constexpr double frequency = 100.0 * fs / 1024.0;
        const std::function<float (int, int)> tone = sine (1.0, frequency, fs);
        TolvaneAudioProcessor processor;
    };
}

TEST_F (BinOneHundred, FullScaleSineShowsAsOne)
{
    runOneTransform (tone);

    std::vector<float> spectrum (spectrumBinCount);
    ASSERT_EQ (processor.analyser.copySpectrum (spectrum.data(), spectrumBinCount), spectrumBinCount);

    EXPECT_NEAR (spectrum[100], 1.0f, 1.0e-3f);

    for (const int k : { 0, 10, 50, 90, 98, 102, 200, 400, 512 })
        EXPECT_LT (spectrum[(size_t) k], 1.0e-3f) << k;

    // All energy in analysis band 6 (bins 87..210 at 48 kHz); the block's crest is sqrt 2.
    const auto& snapshot = processor.analyser.snapshot;
    EXPECT_NEAR (snapshot.highRatio, 1.0f, 1.0e-5f);
    EXPECT_NEAR (snapshot.midRatio, 0.0f, 1.0e-5f);
    EXPECT_NEAR (snapshot.crest, (std::sqrt (2.0f) - 1.0f) * 0.25f, 1.0e-4f);
    EXPECT_EQ (snapshot.level, 1.0f); // 3 x 0.7071, limited to 1
    EXPECT_FLOAT_EQ (processor.harmonicActivity.load(), plainValue (processor, "lift"));
}

TEST_F (BinOneHundred, OppositePhaseChannelsGiveTheFallbackSnapshot)
{
    // First a transform of real content, so that the fallback visibly replaces it.
    runOneTransform (tone);
    ASSERT_GT (processor.analyser.snapshot.level, 0.0f);

    runOneTransform ([&] (int channel, int s) { return channel == 0 ? tone (0, s) : -tone (0, s); });

    const auto& snapshot = processor.analyser.snapshot;
    EXPECT_EQ (snapshot.midRatio, 0.0f);
    EXPECT_EQ (snapshot.flatness, 1.0f);
    EXPECT_EQ (snapshot.crest, 0.0f);
    EXPECT_EQ (snapshot.highRatio, 0.0f);
    EXPECT_EQ (snapshot.level, 0.0f);
    EXPECT_EQ (processor.harmonicActivity.load(), 0.0f);

    const auto spectrum = publishedSpectrum (processor.analyser);

    for (int k = 0; k < spectrumBinCount; ++k)
        ASSERT_LT (spectrum[(size_t) k], 1.0e-6f) << k;
}

TEST (SpectrumAnalyser, ReleaseResourcesEmptiesTheFifoAndZeroesTheSnapshot)
{
    TolvaneAudioProcessor processor;
    prepare (processor, 48000.0, 512);

    juce::Random random (3);
    runSignal (processor, 2, 1536, 512, [&] (int, int) { return random.nextFloat() - 0.5f; });

    ASSERT_EQ (processor.analyser.fifoIndex, 512);
    ASSERT_GT (processor.analyser.snapshot.flatness, 0.0f);

    const auto before = publishedSpectrum (processor.analyser);

    processor.releaseResources();

    EXPECT_EQ (processor.analyser.fifoIndex, 0);
    EXPECT_EQ (processor.analyser.fifo.getMagnitude (0, SpectrumAnalyser::fifoLength), 0.0f);

    EXPECT_EQ (fieldsOf (processor.analyser.snapshot), std::vector<float> (5, 0.0f));

    // The published spectrum and the hop count stay.
    EXPECT_EQ (publishedSpectrum (processor.analyser), before);
    EXPECT_EQ (processor.analysisHopCounter, 3 * 256);
}

namespace
{
    // Two sines, on bins 100 and 12 (the high and a mid analysis band at 48 kHz), at different
    // levels in the two channels.
    float twoTones (int channel, int s)
    {
        const double binHz = 48000.0 / 1024.0;
        const double gain = channel == 0 ? 0.4 : 0.32;
        return (float) (gain * (0.7 * std::sin (2.0 * pi * 100.0 * binHz * s / 48000.0)
                                + 0.3 * std::sin (2.0 * pi * 12.0 * binHz * s / 48000.0)));
    }

    // The transform of one 1024-sample frame, written out from the analysis's definition: the
    // channel mean, its unwindowed magnitudes, band energies per bin, and the crest and level of
    // the samples given as the current block (channels in turn, each in time order).
    struct FrameAnalysis
    {
        AnalysisSnapshot snapshot;
        std::vector<float> spectrum;
    };

    FrameAnalysis analyseFrame (const juce::AudioBuffer<float>& signal, int frameEnd, int blockStart, int blockEnd,
                                const std::array<int, 9>& edges)
    {
        std::vector<float> data (2048, 0.0f);

        for (int j = 0; j < 1024; ++j)
        {
            float sum = 0.0f;
            sum += signal.getSample (0, frameEnd - 1024 + j);
            sum += signal.getSample (1, frameEnd - 1024 + j);
            data[(size_t) j] = sum / 2.0f;
        }

        juce::dsp::FFT (10).performFrequencyOnlyForwardTransform (data.data());

        std::array<float, 8> e {};
        float total = 0.0f;

        for (size_t b = 0; b < 8; ++b)
        {
            float sum = 0.0f;

            for (int k = edges[b]; k < edges[b + 1]; ++k)
                sum += data[(size_t) k] * data[(size_t) k];

            e[b] = sum / (float) (edges[b + 1] - edges[b]);
            total += e[b];
        }

        int m = 0;
        float sumOfEnergies = 0.0f, sumOfLogs = 0.0f;

        for (auto energy : e)
            if (energy > 1.0e-10f)
            {
                ++m;
                sumOfEnergies += energy;
                sumOfLogs += std::log (energy);
            }

        float peak = 0.0f, sumOfSquares = 0.0f;

        for (int c = 0; c < 2; ++c)
            for (int s = blockStart; s < blockEnd; ++s)
            {
                const auto x = signal.getSample (c, s);
                peak = juce::jmax (peak, std::abs (x));
                sumOfSquares += x * x;
            }

        const auto rms = std::sqrt (sumOfSquares / (float) (2 * (blockEnd - blockStart)));

        FrameAnalysis result;
        result.snapshot.midRatio = juce::jlimit (0.0f, 1.0f, (e[2] + e[3] + e[4] + e[5]) / total);
        result.snapshot.flatness = juce::jlimit (0.0f, 1.0f, std::exp (sumOfLogs / (float) m) / (sumOfEnergies / (float) m + 1.0e-10f));
        result.snapshot.crest = juce::jlimit (0.0f, 1.0f, (peak / rms - 1.0f) * 0.25f);
        result.snapshot.highRatio = juce::jlimit (0.0f, 1.0f, (e[6] + e[7]) / total);
        result.snapshot.level = juce::jlimit (0.0f, 1.0f, rms * 3.0f);

        for (int k = 0; k < spectrumBinCount; ++k)
            result.spectrum.push_back (data[(size_t) k] * (1.0f / 512.0f));

        return result;
    }
}

TEST (SpectrumAnalyser, BlocksOf256To1024AnalyseEachFrameWithTheBlockThatCompletesIt)
{
    // With these block sizes every frame is made of whole blocks, so each transform sees the
    // frame and takes its crest and level from the block that completed it, bit for bit.
    constexpr int length = 4096;
    juce::AudioBuffer<float> signal (2, length);

    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < length; ++s)
            signal.setSample (c, s, twoTones (c, s) + 0.05f * (float) std::sin (0.37 * s * s));

    for (const int blockSize : { 256, 512, 1024 })
    {
        SCOPED_TRACE (blockSize);

        SpectrumAnalyser analyser;
        analyser.prepare (48000.0, 2);

        for (int start = 0; start < length; start += blockSize)
        {
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, blockSize);
            analyser.gather (block, 2, blockSize);

            if ((start + blockSize) % 1024 == 0)
            {
                const auto expected = analyseFrame (signal, start + blockSize, start, start + blockSize, analyser.analysisBandEdges);
                EXPECT_EQ (fieldsOf (analyser.snapshot), fieldsOf (expected.snapshot)) << "frame ending at " << start + blockSize;
                EXPECT_EQ (publishedSpectrum (analyser), expected.spectrum);
                EXPECT_EQ (analyser.fifoIndex, 0);
            }
        }
    }
}

TEST (SpectrumAnalyser, ResultsDoNotDependOnTheHostsBlockSize)
{
    // The same audio through the processor in blocks of many sizes: the transforms see the same
    // contiguous frames (the spectrum and the spectral fields match the 512-sample run), and
    // crest and level, taken over at least 256 samples, agree closely.
    constexpr int length = 16384;

    const auto run = [] (int blockSize)
    {
        auto processor = std::make_unique<TolvaneAudioProcessor>();
        prepare (*processor, 48000.0, blockSize);
        runSignal (*processor, 2, length, blockSize, twoTones);
        return processor;
    };

    const auto reference = run (512);
    const auto referenceSpectrum = publishedSpectrum (reference->analyser);
    const auto& expected = reference->analyser.snapshot;

    // Bins 100 and 12 show the two tones' channel-mean amplitudes.
    EXPECT_NEAR (referenceSpectrum[100], 0.7 * 0.36, 1.0e-3);
    EXPECT_NEAR (referenceSpectrum[12], 0.3 * 0.36, 1.0e-3);

    for (const int blockSize : { 1, 17, 64, 300, 4096 })
    {
        SCOPED_TRACE (blockSize);

        const auto processor = run (blockSize);
        const auto& snapshot = processor->analyser.snapshot;

        // The equaliser's filters flush tiny states at block ends, so the frames agree to
        // float precision rather than bit for bit.
        const auto spectrum = publishedSpectrum (processor->analyser);

        for (int k = 0; k < spectrumBinCount; ++k)
            ASSERT_NEAR (spectrum[(size_t) k], referenceSpectrum[(size_t) k], 1.0e-6f) << k;

        EXPECT_NEAR (snapshot.midRatio, expected.midRatio, 1.0e-5f);
        EXPECT_NEAR (snapshot.highRatio, expected.highRatio, 1.0e-5f);
        EXPECT_NEAR (snapshot.flatness, expected.flatness, 1.0e-5f);
        EXPECT_NEAR (snapshot.crest, expected.crest, 0.01);
        EXPECT_NEAR (snapshot.level, expected.level, 0.01);
        EXPECT_GT (snapshot.level, 0.4f);
    }
}
