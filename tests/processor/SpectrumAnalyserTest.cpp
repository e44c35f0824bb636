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

    std::vector<float> spectrum (spectrumBinCount);
    processor.analyser.copySpectrum (spectrum.data(), spectrumBinCount);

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

    std::vector<float> before (spectrumBinCount), after (spectrumBinCount);
    processor.analyser.copySpectrum (before.data(), spectrumBinCount);

    processor.releaseResources();

    EXPECT_EQ (processor.analyser.fifoIndex, 0);
    EXPECT_EQ (processor.analyser.fifo.getMagnitude (0, SpectrumAnalyser::fifoLength), 0.0f);

    const auto& s = processor.analyser.snapshot;
    EXPECT_EQ (std::vector<float> ({ s.midRatio, s.flatness, s.crest, s.highRatio, s.level }), std::vector<float> (5, 0.0f));

    // The published spectrum and the hop count stay.
    processor.analyser.copySpectrum (after.data(), spectrumBinCount);
    EXPECT_EQ (before, after);
    EXPECT_EQ (processor.analysisHopCounter, 3 * 256);
}
