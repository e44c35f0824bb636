#include "ControlRendering.h"
#include "PolylineStroker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    using ControlRendering::polyline;

    // Polylines that stress the joints: a spectrum-like curve (smooth at the left, a dense
    // zigzag at the right, a run of points stacked on its last column), a sharp zigzag, turns
    // back on itself, repeated and nearly repeated points, a single line, and two sub-paths.
    struct Case
    {
        const char* name;
        juce::Path path;
    };

    std::vector<Case> cases()
    {
        std::vector<Case> result;

        result.push_back ({ "spectrum-like", polyline (ControlRendering::spectrumPoints (3, 40.0f, 60.0f, 18.0f)) });

        {
            std::vector<juce::Point<float>> points;

            for (int i = 0; i < 120; ++i)
                points.push_back ({ 10.0f + 2.3f * (float) i, i % 2 == 0 ? 20.0f : 61.5f });

            result.push_back ({ "zigzag", polyline (points) });
        }

        result.push_back ({ "turning back", polyline ({ { 20, 20 }, { 200, 30 }, { 30, 40 }, { 220, 80 }, { 220, 80.00001f }, { 20, 90 } }) });
        result.push_back ({ "repeated points", polyline ({ { 30, 30 }, { 30, 30 }, { 80, 60 }, { 80.005f, 60 }, { 80, 60 }, { 150, 20 } }) });
        result.push_back ({ "one line", polyline ({ { 12.3f, 45.6f }, { 301.2f, 22.7f } }) });

        auto two = polyline ({ { 10, 10 }, { 100, 50 }, { 200, 12 } });
        two.startNewSubPath (30, 90);
        two.lineTo (250, 70);
        two.lineTo (60, 60);
        result.push_back ({ "two sub-paths", two });

        return result;
    }

    juce::Image fill (const juce::Path& outline, juce::Colour colour)
    {
        return ControlRendering::draw (920, 130, [&] (juce::Graphics& g)
        {
            g.setColour (colour);
            g.fillPath (outline);
        }, juce::Colour (0xff0a0a0cu));
    }

    juce::Image juceStroke (const juce::Path& path, float thickness, juce::Colour colour)
    {
        return ControlRendering::draw (920, 130, [&] (juce::Graphics& g)
        {
            g.setColour (colour);
            g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }, juce::Colour (0xff0a0a0cu));
    }

    int numberOfVertices (const juce::Path& path)
    {
        int n = 0;

        for (juce::Path::Iterator it (path); it.next();)
            ++n;

        return n;
    }

    const juce::Colour line { 0xe62f6fffu };
}

TEST (PolylineStroker, WithJucesJointStepTheStrokeIsJucesPixelForPixel)
{
    PolylineStroker stroker;
    juce::Path outline;

    for (const auto& c : cases())
    {
        for (auto thickness : { 1.2f, 2.5f, 7.0f })
        {
            stroker.createStroke (outline, c.path, thickness, PolylineStroker::juceJointStep);
            const auto difference = ControlRendering::differingPixels (fill (outline, line), juceStroke (c.path, thickness, line));
            EXPECT_EQ (difference.count, 0) << c.name << ", " << thickness << " px: up to " << difference.largest << " levels apart";
        }
    }
}

TEST (PolylineStroker, CoarserJointsStayWithinAFewLevelsOfJucesStrokeWithAFractionOfItsVertices)
{
    // Flattened to a twentieth of a pixel, as the spectrum's curve is: a pixel's coverage moves
    // by at most 0.05 for each outline edge that crosses it, and in the densest zigzag a few do,
    // so no pixel moves by more than a tenth of the full range (joints cut straight across
    // move the pixels at the zigzag's corners by 40 % of it and more).
    PolylineStroker stroker;
    juce::Path outline, reference;

    for (const auto& c : cases())
    {
        for (auto thickness : { 1.2f, 2.5f })
        {
            const auto step = PolylineStroker::jointStepFor (thickness / 2.0f, 0.05f);
            stroker.createStroke (outline, c.path, thickness, step);
            const auto difference = ControlRendering::differingPixels (fill (outline, line), juceStroke (c.path, thickness, line));
            EXPECT_LE (difference.largest, 25) << c.name << ", " << thickness << " px: " << difference.count << " pixels differ";

            juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                .createStrokedPath (reference, c.path);

            if (juce::String (c.name) == "zigzag" || juce::String (c.name) == "spectrum-like")
            {
                EXPECT_LT (numberOfVertices (outline), numberOfVertices (reference) / 2) << c.name << ", " << thickness << " px";
            }
        }
    }
}

TEST (PolylineStroker, JointStepsFollowTheRadius)
{
    // The chord of a step a at radius r lies r (1 - cos (a / 2)) inside the arc.
    for (auto [radius, deviation] : { std::pair { 1.25f, 0.05f }, std::pair { 0.6f, 0.05f }, std::pair { 10.0f, 0.01f } })
    {
        const auto step = PolylineStroker::jointStepFor (radius, deviation);
        EXPECT_NEAR (radius * (1.0f - std::cos (step / 2.0f)), deviation, 1.0e-5f) << radius;
    }

    EXPECT_FLOAT_EQ (PolylineStroker::jointStepFor (0.04f, 0.05f), juce::MathConstants<float>::pi);

    // Nothing to stroke: an empty outline.
    PolylineStroker stroker;
    juce::Path outline;
    outline.addRectangle (0, 0, 5, 5);
    stroker.createStroke (outline, juce::Path(), 2.0f, 0.3f);
    EXPECT_TRUE (outline.isEmpty());
    stroker.createStroke (outline, polyline ({ { 0, 0 }, { 10, 10 } }), 0.0f, 0.3f);
    EXPECT_TRUE (outline.isEmpty());
}

TEST (PolylineStroker, AnOutlineFromPointsIsTheOutlineOfTheirPath)
{
    // The stroke of a polyline given as points is the stroke of the path through them, vertex
    // for vertex, with JUCE's joint step and with a coarser one.
    PolylineStroker stroker;

    for (const auto& c : cases())
    {
        if (juce::String (c.name) == "two sub-paths")
            continue;

        std::vector<juce::Point<float>> points;

        for (juce::Path::Iterator it (c.path); it.next();)
            points.push_back ({ it.x1, it.y1 });

        for (const auto step : { PolylineStroker::juceJointStep, PolylineStroker::jointStepFor (1.25f, 0.05f) })
        {
            juce::Path fromPath, fromPoints;
            stroker.createStroke (fromPath, c.path, 2.5f, step);
            fromPoints.setUsingNonZeroWinding (true);
            stroker.createStroke (fromPoints, points.data(), (int) points.size(), 2.5f, step);
            EXPECT_TRUE (fromPoints == fromPath) << c.name << ", step " << step;
        }
    }
}

TEST (PolylineStroker, CoarseJointArcsTurnTheRadiusByEqualSteps)
{
    // A sharp turn at (100, 40), stroked 2.5 wide with the step that keeps chords within 0.05
    // pixel: the points of the arc round the outside of the joint lie on the stroke's edge, one
    // step apart, as many as whole steps fit strictly inside the turn, from the end of the
    // first line's edge towards the start of the second's.
    const juce::Point<float> joint (100.0f, 40.0f);
    const auto width = 1.25f;
    const auto step = PolylineStroker::jointStepFor (width, 0.05f);

    for (const auto& end : { juce::Point<float> (20.0f, 46.0f), juce::Point<float> (160.0f, 120.0f), juce::Point<float> (30.0f, 10.0f) })
    {
        const std::vector<juce::Point<float>> points { { 10.0f, 40.0f }, joint, end };
        const juce::Point<float> along (1.0f, 0.0f);
        const auto next = (end - joint) / end.getDistanceFrom (joint);
        const auto turn = std::acos (juce::jlimit (-1.0f, 1.0f, along.x * next.x + along.y * next.y));

        juce::Path outline;
        PolylineStroker stroker;
        stroker.createStroke (outline, points.data(), (int) points.size(), 2 * width, step);

        std::vector<juce::Point<float>> onArc;

        for (juce::Path::Iterator it (outline); it.next();)
            if (it.elementType == juce::Path::Iterator::lineTo
                 && std::abs (juce::Point<float> (it.x1, it.y1).getDistanceFrom (joint) - width) < 1.0e-3f)
                onArc.push_back ({ it.x1, it.y1 });

        // The arc's points and the two edge ends at the joint (each end reached twice: by the
        // edge itself and as the arc's ends, on the outside; the inside meets in one point).
        const auto expectedSteps = (int) std::ceil (turn / step) - 1;
        std::vector<float> angles;

        for (const auto& p : onArc)
            angles.push_back (std::atan2 (p.y - joint.y, p.x - joint.x));

        int stepsFound = 0;

        for (size_t i = 1; i < angles.size(); ++i)
        {
            auto delta = std::abs (angles[i] - angles[i - 1]);
            delta = juce::jmin (delta, juce::MathConstants<float>::twoPi - delta);

            if (std::abs (delta - step) < 1.0e-4f)
                ++stepsFound;
        }

        EXPECT_GE (expectedSteps, 1) << "turn " << turn;
        EXPECT_EQ (stepsFound, expectedSteps) << "turn " << turn << ", " << onArc.size() << " points on the edge circle";
    }
}
