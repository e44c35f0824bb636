#pragma once

#include <array>
#include <cstddef>

// Names and numbers shared by the processor and the editor.

// Band suffixes of the per-band parameter identifiers, in band order.
inline constexpr std::array<const char*, 4> bandSuffixes { "Low", "LoMid", "HiMid", "High" };

// The same bands as the editor shows them.
inline constexpr std::array<const char*, 4> bandNames { "LOW", "LO-MID", "HI-MID", "HIGH" };

// Split points of the band split, in hertz; also drawn by the spectrum display.
inline constexpr std::array<float, 3> crossoverFrequencies { 250.0f, 1500.0f, 6000.0f };

// The frequency split point `split` is designed at for a sample rate: the split point itself, or
// 0.45 of the rate where that is lower. A Butterworth section designed at or above half the rate
// is unstable (at 8 and 11.025 kHz the 6 kHz split would silence the chain for good), so at rates
// below 13.4 kHz the top split moves down below half the rate. The band split and the dry side's
// all-pass sections design with the same value, so their poles stay identical.
inline float splitDesignFrequency (std::size_t split, double sampleRate) noexcept
{
    const auto limit = (float) (sampleRate * 0.45);
    const auto frequency = crossoverFrequencies[split];
    return frequency > limit ? limit : frequency;
}

// Number of magnitudes in the published spectrum: half of a 1024-point FFT plus one.
inline constexpr int spectrumBinCount = 513;

// The six saturation curves, numbered as the satMode parameter selects them.
enum class SaturationMode : int
{
    Tube       = 0,
    Tape       = 1,
    Transistor = 2,
    Germanium  = 3,
    Diode      = 4,
    Wavefold   = 5
};

inline constexpr int numSaturationModes = 6;
