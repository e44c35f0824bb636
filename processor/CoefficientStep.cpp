/*
 * Moves up to three biquad sections linearly, one sample at a time, from one coefficient set to
 * another. Static helpers read and write the five raw coefficients in each section's shared
 * coefficient object and check them for finiteness. begin takes the design already written into
 * the sections as the target, records its difference from `from` and puts `from` back.
 * coefficientsOf, runPerSample and settleAfter then compute and install the in-between sets, so
 * begin must come after the new design is written and before these calls.
 */
#include "CoefficientStep.h"

#include <algorithm>
#include <cmath>

CoefficientStep::Coefficients CoefficientStep::inForce (const Sections& sections, int numSections) noexcept
{
    Coefficients coefficients {};

    // A count above maxSections is cut to it; a negative count copies nothing. Section n uses
    // slots 5n..5n+4.
    for (int n = 0; n < std::min (numSections, maxSections); ++n)
        std::copy_n (sections[(size_t) n]->state->getRawCoefficients(), 5, coefficients.begin() + 5 * n);

    return coefficients;
}

void CoefficientStep::install (const Sections& sections, int numSections, const Coefficients& coefficients) noexcept
{
    for (int n = 0; n < std::min (numSections, maxSections); ++n)
        std::copy_n (coefficients.begin() + 5 * n, 5, sections[(size_t) n]->state->getRawCoefficients());
}

bool CoefficientStep::allFinite (const Coefficients& coefficients, int numSections) noexcept
{
    for (int k = 0; k < 5 * std::min (numSections, maxSections); ++k)
        if (! std::isfinite (coefficients[(size_t) k]))
            return false;

    return true;
}

bool CoefficientStep::keepFiniteDesign (const Sections& sections, int numSections, const Coefficients& from) noexcept
{
    if (allFinite (inForce (sections, numSections), numSections))
        return true;

    // The sections end up holding `from` again, so the caller's last good coefficients stay in
    // force.
    install (sections, numSections, from);
    return false;
}

void CoefficientStep::begin (const Sections& sections, int numSections, const Coefficients& from, int firstSample,
                             int endSample) noexcept
{
    sectionCount = std::clamp (numSections, 0, maxSections);
    first = firstSample;
    // Guarantees at least one sample, so restAfter never divides by zero.
    end = std::max (endSample, firstSample + 1);
    to = inForce (sections, sectionCount);
    span = {};
    moving = false;

    // Between finite ends whose magnitudes add up to a finite number, every sample's
    // coefficients, design - way x share (a share from 0 to 1), are finite too.
    auto usable = allFinite (to, sectionCount) && allFinite (from, sectionCount);

    for (int k = 0; usable && k < 5 * sectionCount; ++k)
    {
        span[(size_t) k] = to[(size_t) k] - from[(size_t) k];
        // Rejects overflow: to = 3e38 and from = -3e38 give a span beyond the float range, which
        // is infinite, so the step holds `from`.
        usable = std::isfinite (std::abs (to[(size_t) k]) + std::abs (span[(size_t) k]));
        moving = moving || span[(size_t) k] != 0.0f;
    }

    if (! usable)
    {
        to = from;
        span = {};
        moving = false;
    }

    // `from` stays in force until the step's samples run or settleAfter installs a sample's set.
    install (sections, sectionCount, from);
}

void CoefficientStep::coefficientsOf (int sample, Coefficients& coefficients) const noexcept
{
    // Measured back from the design, so the step's last sample is exactly on it.
    const auto rest = restAfter (sample);

    for (int k = 0; k < 5 * sectionCount; ++k)
        coefficients[(size_t) k] = to[(size_t) k] - span[(size_t) k] * rest;
}

void CoefficientStep::runPerSample (const Sections& sections, const juce::dsp::AudioBlock<float>& block,
                                    int firstSample) noexcept
{
    Coefficients coefficients {};
    const auto numSamples = (int) block.getNumSamples();

    for (int i = 0; i < numSamples; ++i)
    {
        coefficientsOf (firstSample + i, coefficients);
        install (sections, sectionCount, coefficients);

        // A one-sample sub-block lets each sample run on its own coefficients.
        auto sample = block.getSubBlock ((size_t) i, 1);
        const juce::dsp::ProcessContextReplacing<float> context (sample);

        for (int n = 0; n < sectionCount; ++n)
            sections[(size_t) n]->process (context);
    }
}

void CoefficientStep::settleAfter (const Sections& sections, int sample) noexcept
{
    Coefficients coefficients {};
    coefficientsOf (sample, coefficients);
    // Called where a stretch of the step stops, so the next stretch continues from the right
    // coefficients.
    install (sections, sectionCount, coefficients);
}
