#pragma once

#include <juce_graphics/juce_graphics.h>

// Turns an open polyline into the outline of its stroke with round joints and round ends, for a
// single fill: the same construction as juce::PathStrokeType with curved joints and rounded ends,
// with one difference: the arc around the outside of each joint is flattened in steps of a given
// angle. With JUCE's own step of 0.1 radian the outline is exactly JUCE's. A zigzag such as the
// spectrum's curve turns sharply at hundreds of points, and at 0.1 radian those arcs make most of
// the outline's vertices, which the renderer then has to sort scanline by scanline; a coarser
// step keeps the outline within a few hundredths of a pixel of the true arc at the spectrum's
// widths (the chord of an arc of angle a and radius r lies at most r (1 - cos (a / 2)) inside it).
// With a coarser step the arc's points come from turning the joint's first radius by the step,
// again and again, rather than from sines and cosines of angles: the same points to within a few
// millionths of a pixel, for a few multiplications each.
// Message thread; the line sections are kept in a member, so stroking again allocates nothing
// once the longest polyline has been seen.
class PolylineStroker
{
public:
    // The angle step of JUCE's own curved joints.
    static constexpr float juceJointStep = 0.1f;

    // The largest angle step whose chords stay within maxDeviation pixels of an arc of this
    // radius: 2 acos (1 - maxDeviation / radius), at most a half turn.
    static float jointStepFor (float radius, float maxDeviation) noexcept;

    // Replaces dest with the outline of the stroke of thickness along every sub-path of source,
    // to be filled with the non-zero winding rule. Sub-paths are stroked as open ones (a closed
    // one gets round ends where it closes), and curves are flattened first.
    void createStroke (juce::Path& dest, const juce::Path& source, float thickness, float jointStep);

    // The outline of the stroke along one open polyline through the points, added to dest (which
    // is not cleared first) as sub-paths of lines and cubic curves; the same outline as
    // createStroke gives for the polyline's path.
    void createStroke (juce::Path& dest, const juce::Point<float>* points, int numPoints, float thickness, float jointStep);

private:
    struct LineSection
    {
        float x1, y1, x2, y2;       // the line
        float lx1, ly1, lx2, ly2;   // its left-hand edge
        float rx1, ry1, rx2, ry2;   // its right-hand edge
    };

    void addSection (LineSection& section, float x2, float y2, float width, bool lastInSubPath);

    void addSubPath (juce::Path& dest, float width, float jointStep) const;

    juce::Array<LineSection> sections;
};
