/*
 * Runs the three equaliser sections over up to eight channels by laying the block out as
 * interleaved frames, channel c in lane c, and passing them to one cascade kernel. The
 * coefficients are copied on each call from the JUCE filters' shared coefficient objects, while
 * the running states stay in sections here. processMoving instead works channel by channel in
 * scalar code, with fifteen fresh coefficients for each sample, on those same states, so the two
 * can take turns from block to block.
 */
#include "LaneEqualiser.h"

#include "LaneBiquadCoefficients.h"

void LaneEqualiser::prepare (int maxBlockSize)
{
    kernels = &activeLaneKernels();
    // One frame of laneCount floats per sample; jmax keeps the buffer non-empty when the block
    // size is 0 or less.
    frames.assign ((size_t) juce::jmax (1, maxBlockSize) * laneCount, 0.0f);
    reset();
}

void LaneEqualiser::reset() noexcept
{
    for (auto& section : sections)
    {
        section.state1 = {};
        section.state2 = {};
    }
}

void LaneEqualiser::process (const Section& lowShelf, const Section& bell, const Section& highShelf,
                             const juce::dsp::AudioBlock<float>& block)
{
    const auto numChannels = juce::jmin ((int) block.getNumChannels(), maxChannels);
    const auto numSamples = (int) block.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0)
        return;

    // Growing the buffer allocates; this happens only for a block longer than any seen since
    // prepare.
    if (frames.size() < (size_t) numSamples * laneCount)
        frames.resize ((size_t) numSamples * laneCount);

    const Section* designs[] { &lowShelf, &bell, &highShelf };

    // Lanes beyond the block's channels run on zeros, and their states are put back afterwards:
    // a channel the block does not carry keeps its states, as its JUCE filter would.
    for (int lane = 0; lane < laneCount; ++lane)
        for (int n = 0; n < 3; ++n)
            setLaneCoefficients (sections[n], lane, *designs[n]->state);

    auto* f = frames.data();
    std::fill (f, f + numSamples * laneCount, 0.0f);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = block.getChannelPointer ((size_t) channel);

        // Sample i of channel c goes to f[8 i + c]: with two channels, frame 0 holds left and
        // right in lanes 0 and 1 and zeros in lanes 2..7.
        for (int i = 0; i < numSamples; ++i)
            f[i * laneCount + channel] = samples[i];
    }

    // A copy of the states as they were before the pass, so restoreOtherLanes can put back the
    // lanes that carried no channel.
    const LaneBiquad held[3] { sections[0], sections[1], sections[2] };
    kernels->processBiquadCascade (sections, 3, f, numSamples);

    // Bit c is set for each carried channel, so two channels give 0b11; numChannels is at most 8,
    // which keeps the shift in range.
    const auto channelLanes = (LaneMask) ((1u << numChannels) - 1u);

    for (int n = 0; n < 3; ++n)
        restoreOtherLanes (sections[n], held[n], channelLanes);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = block.getChannelPointer ((size_t) channel);

        for (int i = 0; i < numSamples; ++i)
            samples[i] = f[i * laneCount + channel];
    }
}

// coefficients must hold at least numSamples arrays. The kernels and the frame buffer are not used
// here, and lanes beyond numChannels are left untouched.
void LaneEqualiser::processMoving (const Coefficients* coefficients, const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numChannels = juce::jmin ((int) block.getNumChannels(), maxChannels);
    const auto numSamples = (int) block.getNumSamples();

    // JUCE's second-order loop over one sample, its states snapped at the end of it, as the
    // filters do when they run one sample at a time.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = block.getChannelPointer ((size_t) channel);

        for (int i = 0; i < numSamples; ++i)
        {
            auto input = samples[i];

            for (size_t n = 0; n < 3; ++n)
            {
                // Section n's five coefficients start at index 5 n, so the bell's b0 is at [5] and
                // the high shelf's at [10].
                const auto* c = coefficients[i].data() + 5 * n;
                auto lv1 = sections[n].state1.lane[channel];
                auto lv2 = sections[n].state2.lane[channel];

                // This keeps the transposed direct form II order step for step: the output comes
                // from b0 and state1, then the states are updated with the a1 and a2 terms (c[3],
                // c[4]) subtracted.
                const auto output = (input * c[0]) + lv1;
                lv1 = (input * c[1]) - (output * c[3]) + lv2;
                lv2 = (input * c[2]) - (output * c[4]);

                juce::dsp::util::snapToZero (lv1);
                juce::dsp::util::snapToZero (lv2);
                sections[n].state1.lane[channel] = lv1;
                sections[n].state2.lane[channel] = lv2;
                input = output;
            }

            samples[i] = input;
        }
    }
}
