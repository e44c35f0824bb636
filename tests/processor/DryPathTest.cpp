#include "ChainTestSupport.h"

#include "DryPath.h"

using namespace chaintest;

namespace
{
    constexpr double fs = 48000.0;
}

TEST (DryPath, AllPassSectionsHaveUnityMagnitudeAndTheTwoBandSumsPhase)
{
    // Each section: the crossover's own low-pass poles with the numerator mirrored. Its response
    // has magnitude 1 and equals the sum of the two Linkwitz-Riley bands of that split.
    for (size_t i = 0; i < crossoverFrequencies.size(); ++i)
    {
        const auto split = (double) crossoverFrequencies[i];
        const auto design = DryPath::allPassFor (juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (fs, crossoverFrequencies[i], 0.707f));
        const double b[] { design[0], design[1], design[2] }, a[] { design[3], design[4], design[5] };

        for (const double frequency : { 20.0, 100.0, split, 3000.0, 10000.0, 20000.0 })
        {
            const auto allPass = signal_measure::biquadResponse (b, a, frequency, fs);
            const auto bandSum = std::pow (lowPass (fs, split, 0.707f).response (frequency, fs), 2)
                               + std::pow (highPass (fs, split, 0.707f).response (frequency, fs), 2);

            EXPECT_NEAR (std::abs (allPass), 1.0, 1.0e-5) << split << " Hz split, " << frequency << " Hz";
            EXPECT_NEAR (std::abs (allPass - bandSum), 0.0, 1.0e-3) << split << " Hz split, " << frequency << " Hz";
        }
    }
}

namespace
{
    // The gain of a small sine through the chain at the given band count and mix, measured on
    // its fundamental once the ramps have settled.
    double chainGain (int numBands, float mix, double frequency)
    {
        constexpr double amplitude = 0.01;
        constexpr int total = 48000, window = 9600; // whole periods of every multiple of 5 Hz

        TolvaneAudioProcessor processor;
        setParameter (processor, "bandCount", (float) (numBands - 1));
        setParameter (processor, "mix", mix);
        prepare (processor, fs, 480);

        const auto output = runSignal (processor, 2, total, 480, sine (amplitude, frequency, fs));
        return amplitudeOf (output, 0, total - window, window, frequency, fs) / amplitude;
    }
}

TEST (DryPath, HalfMixIsThePhaseAlignedSumOfProcessedAndDry)
{
    // With the dry side as late as the processed side and given the split's phase, mix 0.5 adds
    // the two in phase: m |H_wet| + (1 - m), with no comb notches. Above 5 kHz the oversamplers'
    // half-band filters turn from a pure delay, hence the wider tolerance up to 10 kHz.
    for (const int numBands : { 1, 2 })
    {
        for (const double frequency : { 20.0, 50.0, 120.0, 250.0, 500.0, 1000.0, 2000.0, 3700.0, 5000.0, 7500.0, 10000.0 })
        {
            SCOPED_TRACE (testing::Message() << numBands << " bands, " << frequency << " Hz");

            const auto wet = chainGain (numBands, 1.0f, frequency);
            const auto half = chainGain (numBands, 0.5f, frequency);
            const auto deviationDb = gainToDb (half / (0.5 * wet + 0.5));

            EXPECT_LT (std::abs (deviationDb), frequency <= 5000.0 ? 0.5 : 1.5);
        }
    }

    // Mix 0 leaves the input's level untouched at every frequency: the dry side is flat.
    for (const int numBands : { 2, 4 })
        for (const double frequency : { 100.0, 250.0, 1500.0, 6000.0, 15000.0 })
            EXPECT_NEAR (gainToDb (chainGain (numBands, 0.0f, frequency)), 0.0, 0.01) << numBands << " bands, " << frequency << " Hz";
}
