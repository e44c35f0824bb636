#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>

// Signal helpers for the DSP tests, the benchmarks and the support programs (no test framework
// needed): sine and noise generation, sine measurement by correlation, block-wise processing,
// bit-exact comparison and the closed-form responses of the framework's biquad designs.
namespace signal_measure
{
    inline constexpr double twoPi = 6.283185307179586476925286766559;

    // A sine of the given frequency and amplitude in every channel, starting at phase 0.
    inline juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double frequency,
                                              double amplitude, double sampleRate)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, (float) (amplitude * std::sin (twoPi * frequency * i / sampleRate)));

        return buffer;
    }

    // An independent copy of a buffer.
    inline juce::AudioBuffer<float> copyOf (const juce::AudioBuffer<float>& source)
    {
        juce::AudioBuffer<float> copy;
        copy.makeCopyOf (source);
        return copy;
    }

    // Fills every channel with uniform noise in -amplitude..amplitude drawn from the generator,
    // channel after channel; allocates nothing, so an audio thread of a test may call it.
    inline void fillNoise (juce::AudioBuffer<float>& buffer, float amplitude, juce::Random& random)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    }

    // Uniform noise in -amplitude..amplitude, reproducible from the seed.
    inline juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float amplitude, juce::int64 seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        fillNoise (buffer, amplitude, random);
        return buffer;
    }

    // The component of a sinusoid at the given frequency in samples [start, start + length) of one
    // channel, as a complex amplitude a e^{i phi} for a * sin (w n + phi) with n counted from 0.
    // Exact when the window holds a whole number of periods.
    inline std::complex<double> sineComponent (const juce::AudioBuffer<float>& buffer, int channel, int start, int length,
                                               double frequency, double sampleRate)
    {
        double sinSum = 0.0, cosSum = 0.0;
        const auto* samples = buffer.getReadPointer (channel);

        for (int n = start; n < start + length; ++n)
        {
            const auto w = twoPi * frequency * n / sampleRate;
            sinSum += samples[n] * std::sin (w);
            cosSum += samples[n] * std::cos (w);
        }

        return std::complex<double> (sinSum, cosSum) * (2.0 / length);
    }

    inline double amplitudeOf (const juce::AudioBuffer<float>& buffer, int channel, int start, int length,
                               double frequency, double sampleRate)
    {
        return std::abs (sineComponent (buffer, channel, start, length, frequency, sampleRate));
    }

    inline double gainToDb (double gain) { return 20.0 * std::log10 (gain); }

    // Runs the processing callback over consecutive blocks of the buffer, each presented as a
    // buffer of its own that refers to the samples in place.
    inline void processInBlocks (juce::AudioBuffer<float>& buffer, int blockSize,
                                 const std::function<void (juce::AudioBuffer<float>&)>& processBlock)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                            juce::jmin (blockSize, buffer.getNumSamples() - start));
            processBlock (block);
        }
    }

    // True when both buffers have the same shape and the same bits in every sample.
    inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel),
                             sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }

    // The largest absolute difference between two buffers of the same shape, over every channel
    // and sample.
    inline float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        jassert (a.getNumChannels() == b.getNumChannels() && a.getNumSamples() == b.getNumSamples());
        float largest = 0.0f;

        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = juce::jmax (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

        return largest;
    }

    // The lag (0..maxLag samples) at which one channel of the output correlates most with the
    // same channel of the input: where an impulse-like or noise input shows up in the output.
    inline int lagOfPeakCorrelation (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                                     int channel, int maxLag)
    {
        const auto* x = input.getReadPointer (channel);
        const auto* y = output.getReadPointer (channel);
        const int length = juce::jmin (input.getNumSamples(), output.getNumSamples());
        int bestLag = 0;
        double best = -1.0e300;

        for (int lag = 0; lag <= maxLag; ++lag)
        {
            double sum = 0.0;

            for (int n = 0; n + lag < length; ++n)
                sum += (double) x[n] * y[n + lag];

            if (sum > best)
            {
                best = sum;
                bestLag = lag;
            }
        }

        return bestLag;
    }

    // The buffer delayed by a whole number of samples, zeros shifted in.
    inline juce::AudioBuffer<float> delayedBy (const juce::AudioBuffer<float>& source, int delay)
    {
        juce::AudioBuffer<float> delayed (source.getNumChannels(), source.getNumSamples());
        delayed.clear();

        for (int channel = 0; channel < source.getNumChannels(); ++channel)
            if (delay < source.getNumSamples())
                delayed.copyFrom (channel, delay, source, channel, 0, source.getNumSamples() - delay);

        return delayed;
    }

    // The largest step between neighbouring samples of one channel within [start, end).
    inline float largestStep (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
    {
        float largest = 0.0f;

        for (int n = juce::jmax (1, start); n < end; ++n)
            largest = juce::jmax (largest, std::abs (buffer.getSample (channel, n) - buffer.getSample (channel, n - 1)));

        return largest;
    }

    // Channel 0 of an output in which a control moves from moveStart on and is settled again from
    // settledFrom to settledFrom + window, with window settled samples before moveStart too: the
    // largest sample-to-sample step of the settled windows, the largest between moveStart and
    // settledFrom, and how far the two settled windows differ, compared over whole periods of the
    // tone they carry.
    struct MoveSteps
    {
        float steadyStep, moveStep;
        float settledChange;
    };

    inline MoveSteps moveSteps (const juce::AudioBuffer<float>& output, int moveStart, int settledFrom, int window,
                                double toneHz, double sampleRate)
    {
        const auto before = moveStart - window;
        const auto steadyStep = juce::jmax (largestStep (output, 0, before, moveStart),
                                            largestStep (output, 0, settledFrom, settledFrom + window));
        const auto moveStep = largestStep (output, 0, moveStart, settledFrom);

        const auto period = sampleRate / toneHz;
        const auto compared = (int) (std::floor (window / period) * period);
        float change = 0.0f;

        for (int s = 0; s < compared; ++s)
            change = juce::jmax (change, std::abs (output.getSample (0, settledFrom + s) - output.getSample (0, before + s)));

        return { steadyStep, moveStep, change };
    }

    // The response of a biquad b0..b2 / a0..a2 at a frequency, evaluated in double precision.
    inline std::complex<double> biquadResponse (const double (&b)[3], const double (&a)[3], double frequency, double sampleRate)
    {
        const auto z1 = std::polar (1.0, -twoPi * frequency / sampleRate);
        const auto z2 = z1 * z1;
        return (b[0] + b[1] * z1 + b[2] * z2) / (a[0] + a[1] * z1 + a[2] * z2);
    }

    //==============================================================================================
    // Biquads as b0, b1, b2, a0, a1, a2, with the framework's design formulas (the bilinear
    // transform with the corner pre-warped, as in the audio EQ cookbook) in double precision,
    // independently of the filters under test.
    inline constexpr double pi = juce::MathConstants<double>::pi;

    struct Biquad
    {
        double b[3], a[3];

        std::complex<double> response (double frequency, double sampleRate) const
        {
            return biquadResponse (b, a, frequency, sampleRate);
        }
    };

    inline Biquad lowPass (double fs, double f, double q)
    {
        const auto n = 1.0 / std::tan (pi * f / fs), n2 = n * n, c1 = 1.0 / (1.0 + n / q + n2);
        return { { c1, 2.0 * c1, c1 }, { 1.0, 2.0 * c1 * (1.0 - n2), c1 * (1.0 - n / q + n2) } };
    }

    inline Biquad highPass (double fs, double f, double q)
    {
        const auto n = std::tan (pi * f / fs), n2 = n * n, c1 = 1.0 / (1.0 + n / q + n2);
        return { { c1, -2.0 * c1, c1 }, { 1.0, 2.0 * c1 * (n2 - 1.0), c1 * (1.0 - n / q + n2) } };
    }

    inline Biquad lowShelf (double fs, double f, double q, double gain)
    {
        const auto A = std::sqrt (gain), w = 2.0 * pi * f / fs, cw = std::cos (w), beta = std::sin (w) * std::sqrt (A) / q;
        return { { A * ((A + 1) - (A - 1) * cw + beta), 2 * A * ((A - 1) - (A + 1) * cw), A * ((A + 1) - (A - 1) * cw - beta) },
                 { (A + 1) + (A - 1) * cw + beta, -2 * ((A - 1) + (A + 1) * cw), (A + 1) + (A - 1) * cw - beta } };
    }

    inline Biquad highShelf (double fs, double f, double q, double gain)
    {
        const auto A = std::sqrt (gain), w = 2.0 * pi * f / fs, cw = std::cos (w), beta = std::sin (w) * std::sqrt (A) / q;
        return { { A * ((A + 1) + (A - 1) * cw + beta), -2 * A * ((A - 1) + (A + 1) * cw), A * ((A + 1) + (A - 1) * cw - beta) },
                 { (A + 1) - (A - 1) * cw + beta, 2 * ((A - 1) - (A + 1) * cw), (A + 1) - (A - 1) * cw - beta } };
    }

    inline Biquad peak (double fs, double f, double q, double gain)
    {
        const auto A = std::sqrt (gain), w = 2.0 * pi * f / fs, alpha = std::sin (w) / (2.0 * q), c2 = -2.0 * std::cos (w);
        return { { 1 + alpha * A, c2, 1 - alpha * A }, { 1 + alpha / A, c2, 1 - alpha / A } };
    }

    // The first-order high-pass (bilinear, corner pre-warped) as a biquad without second-order
    // terms: (1 - z^-1) / (1 + k) over 1 + (k - 1) / (k + 1) z^-1, k = tan (pi f / fs).
    inline Biquad firstOrderHighPass (double fs, double f)
    {
        const auto k = std::tan (pi * f / fs);
        return { { 1.0 / (1.0 + k), -1.0 / (1.0 + k), 0.0 }, { 1.0, (k - 1.0) / (k + 1.0), 0.0 } };
    }

    // The band split's split points in hertz, and the Q of its sections (the float 0.707 they
    // are designed with).
    inline constexpr double bandSplitPoints[] { 250.0, 1500.0, 6000.0 };
    inline constexpr double bandSplitQ = 0.707f;

    // Closed-form response of the sum of numBands Linkwitz-Riley bands at a frequency: each band
    // is its high-pass pair times its low-pass pair (unity shelves contribute 1).
    inline std::complex<double> bandSumResponse (int numBands, double frequency, double sampleRate)
    {
        std::complex<double> sum = 0.0;

        for (int b = 0; b < numBands; ++b)
        {
            std::complex<double> band = 1.0;

            if (b > 0)
                band *= std::pow (highPass (sampleRate, bandSplitPoints[b - 1], bandSplitQ).response (frequency, sampleRate), 2);

            if (b < numBands - 1)
                band *= std::pow (lowPass (sampleRate, bandSplitPoints[b], bandSplitQ).response (frequency, sampleRate), 2);

            sum += band;
        }

        return sum;
    }

    // The phase of a band split into numBands Linkwitz-Riley bands at the split points above,
    // in double precision: one second-order all-pass per split in use, each with the Butterworth
    // low-pass poles and the mirrored numerator. Two bands sum to exactly this all-pass. Applied
    // to a whole buffer after a whole-sample delay.
    inline juce::AudioBuffer<float> delayedThroughSplitPhase (const juce::AudioBuffer<float>& source, int delay,
                                                              int numBands, double sampleRate)
    {
        auto result = delayedBy (source, delay);

        for (int section = 0; section < numBands - 1; ++section)
        {
            const auto lp = lowPass (sampleRate, bandSplitPoints[section], bandSplitQ);
            const auto a1 = lp.a[1] / lp.a[0], a2 = lp.a[2] / lp.a[0];

            for (int channel = 0; channel < result.getNumChannels(); ++channel)
            {
                auto* samples = result.getWritePointer (channel);
                double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

                for (int n = 0; n < result.getNumSamples(); ++n)
                {
                    const double x = samples[n];
                    const double y = a2 * x + a1 * x1 + x2 - a1 * y1 - a2 * y2;
                    x2 = x1; x1 = x; y2 = y1; y1 = y;
                    samples[n] = (float) y;
                }
            }
        }

        return result;
    }

    // The largest magnitude, within samples [start, end), of one channel passed through a
    // fourth-order Butterworth high-pass at cornerHz (two identical second-order sections, in
    // double precision, run from the channel's first sample): what a signal holds above the
    // corner, such as the ticks of a filter whose coefficients jump.
    inline double largestAbove (const juce::AudioBuffer<float>& buffer, int channel, double cornerHz, double sampleRate,
                                int start, int end)
    {
        const auto section = highPass (sampleRate, cornerHz, 0.70710678118654752);
        double s1[2] {}, s2[2] {}, largest = 0.0;

        for (int n = 0; n < end; ++n)
        {
            double x = buffer.getSample (channel, n);

            for (int k = 0; k < 2; ++k)
            {
                const auto y = section.b[0] * x + s1[k];
                s1[k] = section.b[1] * x - section.a[1] * y + s2[k];
                s2[k] = section.b[2] * x - section.a[2] * y;
                x = y;
            }

            if (n >= start)
                largest = std::max (largest, std::abs (x));
        }

        return largest;
    }

    // Keeps the compiler from evaluating a maths call at compile time, so an expected value is
    // computed by the same run-time library as the code under test.
    inline float opaque (float x)
    {
        volatile float v = x;
        return v;
    }
}
