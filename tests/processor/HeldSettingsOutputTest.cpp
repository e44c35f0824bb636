// The processor's output while no control moves from prepareToPlay on, pinned bit for bit.
//
// Each row holds one combination of settings still for a second and a half of material (loud
// noise with a sine, a stretch of digital silence, then quieter noise) and compares a 64-bit
// FNV-1a digest of every output sample's bits with the digest the chain gave when the row was
// was last pinned. Smoothing, crossfades and state handling for moving controls must leave these
// rows exactly as they are: a control at rest sounds as it always did. (The rows with the stages
// running were pinned again when drive, tilt and exciter amount began to follow their ramps within
// the block, and the rows with a tilt when the tilt's shelves began to move sample by sample: the
// analysis moves those ramps while the material plays.)

#include "ChainTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
    struct HeldSettingsRow
    {
        const char* name;
        double sampleRate;
        int blockSize;
        bool inLanes;
        bool bypassed;
        std::vector<std::pair<const char*, float>> settings;
        std::uint64_t expectedDigest;
    };

    std::uint64_t digestOf (const juce::AudioBuffer<float>& buffer)
    {
        std::uint64_t hash = 14695981039346656037ull;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            for (int s = 0; s < buffer.getNumSamples(); ++s)
            {
                std::uint32_t bits = 0;
                const auto sample = buffer.getSample (channel, s);
                std::memcpy (&bits, &sample, sizeof bits);

                for (int byte = 0; byte < 4; ++byte)
                {
                    hash ^= (bits >> (8 * byte)) & 0xffu;
                    hash *= 1099511628211ull;
                }
            }
        }

        return hash;
    }

    // Loud noise with a low sine for the first 40 %, digital silence until 60 %, then noise
    // 26 dB down: every stage saturates, comes to rest and starts again.
    juce::AudioBuffer<float> makeMaterial (double sampleRate)
    {
        const int total = (int) (sampleRate * 1.5);
        auto material = signal_measure::makeNoise (2, total, 1.0f, 20261214);

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int s = 0; s < total; ++s)
            {
                const auto sine = (float) (0.3 * std::sin (signal_measure::twoPi * 110.0 * s / sampleRate));
                const auto noise = material.getSample (channel, s);
                float value = 0.0f;

                if (s < total * 2 / 5)
                    value = 0.45f * noise + sine;
                else if (s >= total * 3 / 5)
                    value = 0.05f * noise;

                material.setSample (channel, s, value);
            }
        }

        return material;
    }

    juce::AudioBuffer<float> runRow (const HeldSettingsRow& row)
    {
        TolvaneAudioProcessor processor;

        for (const auto& [id, value] : row.settings)
            chaintest::setParameter (processor, id, value);

        processor.runBandsInLanes = row.inLanes;
        processor.bypassed = row.bypassed;
        chaintest::prepare (processor, row.sampleRate, row.blockSize);

        auto buffer = makeMaterial (row.sampleRate);
        signal_measure::processInBlocks (buffer, row.blockSize, [&] (juce::AudioBuffer<float>& block)
                                         { chaintest::process (processor, block); });

        return buffer;
    }

    const std::vector<HeldSettingsRow>& heldSettingsRows()
    {
        static const std::vector<HeldSettingsRow> rows {
            { "defaults", 48000.0, 512, true, false, {}, 0xdf3085a3195dc2bdull },
            { "four bands, everything up, 16x, exciter, mix 0.5", 44100.0, 441, true, false,
              { { "bandCount", 3.0f }, { "lift", 1.0f }, { "character", 1.0f }, { "oversample4x", 1.0f },
                { "exciterEnabled", 1.0f }, { "exciterAmount", 1.0f }, { "mix", 0.5f } }, 0x77d3155cd8c2a4e6ull },
            { "the same band by band", 44100.0, 441, false, false,
              { { "bandCount", 3.0f }, { "lift", 1.0f }, { "character", 1.0f }, { "oversample4x", 1.0f },
                { "exciterEnabled", 1.0f }, { "exciterAmount", 1.0f }, { "mix", 0.5f } }, 0x77d3155cd8c2a4e6ull },
            { "three bands, curves, gains, equalisers, ceiling", 96000.0, 64, true, false,
              { { "bandCount", 2.0f }, { "lift", 0.8f }, { "character", -0.4f }, { "satModeLow", 0.3f },
                { "satModeLoMid", 0.95f }, { "satModeHiMid", 0.55f }, { "satHarmRedLoMid", 0.2f },
                { "satDriveHiMid", 1.0f }, { "bandGainLow", 3.0f }, { "bandGainLoMid", -4.5f },
                { "bandGainHiMid", 1.2f }, { "preEqLowShelfGain", 6.0f }, { "preEqBellGain", -5.0f },
                { "preEqBellQ", 2.5f }, { "preEqHighShelfFreq", 6000.0f }, { "preEqHighShelfGain", 4.0f },
                { "postEqLowShelfFreq", 60.0f }, { "postEqLowShelfGain", -3.0f }, { "postEqBellFreq", 2500.0f },
                { "postEqBellGain", 7.0f }, { "postEqHighShelfGain", -6.0f }, { "outputCeiling", -6.0f },
                { "tiltAmount", 0.9f } }, 0x95582cdb7dd4f142ull },
            { "two bands with the stages off, mix 0.3", 48000.0, 1024, true, false,
              { { "bandCount", 1.0f }, { "lift", 0.0f }, { "mix", 0.3f }, { "bandGainHigh", -2.0f } }, 0x36bb6da0428585dbull },
            { "four curves, exciter, blocks of 32", 48000.0, 32, true, false,
              { { "bandCount", 3.0f }, { "lift", 0.7f }, { "character", -0.6f }, { "satModeLow", 0.5f },
                { "satModeLoMid", 0.7f }, { "satModeHiMid", 0.2f }, { "satModeHigh", 0.85f },
                { "exciterEnabled", 1.0f }, { "exciterAmount", 0.6f }, { "bandGainHigh", 2.0f } }, 0x5138b4e862e25429ull },
            { "bypassed throughout", 48000.0, 256, true, true, { { "bandCount", 3.0f } }, 0x7e73f4049822f07aull },
            { "exciter acting from the first analysis step, blocks of 64", 48000.0, 64, true, false,
              { { "bandCount", 1.0f }, { "lift", 0.9f }, { "character", 0.5f }, { "exciterEnabled", 1.0f },
                { "exciterAmount", 0.7f }, { "satHarmRedLow", 0.35f }, { "bandGainLoMid", -1.5f } }, 0x2552e2fafebdc004ull },
            { "the same band by band", 48000.0, 64, false, false,
              { { "bandCount", 1.0f }, { "lift", 0.9f }, { "character", 0.5f }, { "exciterEnabled", 1.0f },
                { "exciterAmount", 0.7f }, { "satHarmRedLow", 0.35f }, { "bandGainLoMid", -1.5f } }, 0x2552e2fafebdc004ull },
            { "four bands with the stages off, 16x, gains, mix 0.7", 88200.0, 128, true, false,
              { { "bandCount", 3.0f }, { "lift", 0.0f }, { "oversample4x", 1.0f }, { "mix", 0.7f }, { "exciterEnabled", 1.0f },
                { "bandGainLow", 2.5f }, { "bandGainHigh", -4.0f }, { "satModeHiMid", 1.0f } }, 0x7678355379519c69ull },
        };

        return rows;
    }
}

TEST (HeldSettings, OutputIsBitIdenticalToThePinnedDigests)
{
    for (const auto& row : heldSettingsRows())
    {
        SCOPED_TRACE (row.name);

        const auto output = runRow (row);
        const auto digest = digestOf (output);

        // The pinned material must be heard in both its loud and its quiet part.
        const int total = output.getNumSamples();
        EXPECT_GT (output.getMagnitude (0, total / 10, total * 3 / 10), 0.1f);
        EXPECT_GT (output.getMagnitude (total * 3 / 4, total / 4), 0.01f);

        EXPECT_EQ (digest, row.expectedDigest) << "digest 0x" << std::hex << digest;
    }
}
