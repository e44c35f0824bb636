#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// Music-like stereo sound for benchmarks and pictures: three tones (110, 440 and 2637 Hz) over a
// bed of noise that falls with frequency, the noise drawn independently per channel. The same
// seed gives the same sound, block after block, whatever the block size.
class MusicLikeSignal
{
public:
    explicit MusicLikeSignal (double sampleRateToUse, juce::int64 seed = 11)
        : sampleRate (sampleRateToUse), random (seed)
    {
    }

    // Overwrites the first two channels of the buffer with the next stretch of the sound.
    void fill (juce::AudioBuffer<float>& buffer)
    {
        for (int s = 0; s < buffer.getNumSamples(); ++s)
        {
            const auto t = phase / sampleRate;
            const auto tones = 0.25 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * t)
                             + 0.12 * std::sin (juce::MathConstants<double>::twoPi * 440.0 * t)
                             + 0.05 * std::sin (juce::MathConstants<double>::twoPi * 2637.0 * t);
            phase += 1.0;

            for (int c = 0; c < 2; ++c)
            {
                lowPassed[c] += 0.2f * ((2.0f * random.nextFloat() - 1.0f) - lowPassed[c]);
                buffer.setSample (c, s, (float) tones + 0.15f * lowPassed[c]);
            }
        }
    }

private:
    const double sampleRate;
    juce::Random random;
    float lowPassed[2] {};
    double phase = 0.0;
};
