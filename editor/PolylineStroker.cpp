#include "PolylineStroker.h"

#include <array>
#include <cmath>

namespace
{
    // A flattened arc's step: its cosine and sine, and the cosines of its first multiples below
    // half a turn.
    struct ArcSteps
    {
        float cosine = 1.0f, sine = 0.0f;
        std::array<float, 64> cosines {};
        int count = 0;

        explicit ArcSteps (float step)
            : cosine (std::cos (step)), sine (std::sin (step))
        {
            while (count < (int) cosines.size() && (float) (count + 1) * step < juce::MathConstants<float>::pi)
            {
                cosines[(size_t) count] = std::cos ((float) (count + 1) * step);
                ++count;
            }
        }
    };

    // Where the line (x1, y1)-(x2, y2) meets the line (x3, y3)-(x4, y4), and whether it does so
    // within both: the same arithmetic as JUCE's stroker, so that the outlines agree exactly.
    bool lineIntersection (const float x1, const float y1,
                           const float x2, const float y2,
                           const float x3, const float y3,
                           const float x4, const float y4,
                           float& intersectionX,
                           float& intersectionY,
                           float& distanceBeyondLine1EndSquared) noexcept
    {
        if (x2 != x3 || y2 != y3)
        {
            auto dx1 = x2 - x1;
            auto dy1 = y2 - y1;
            auto dx2 = x4 - x3;
            auto dy2 = y4 - y3;
            auto divisor = dx1 * dy2 - dx2 * dy1;

            if (divisor == 0.0f)
            {
                if (! ((dx1 == 0.0f && dy1 == 0.0f) || (dx2 == 0.0f && dy2 == 0.0f)))
                {
                    if (dy1 == 0.0f && dy2 != 0.0f)
                    {
                        auto along = (y1 - y3) / dy2;
                        intersectionX = x3 + along * dx2;
                        intersectionY = y1;

                        distanceBeyondLine1EndSquared = intersectionX - x2;
                        distanceBeyondLine1EndSquared *= distanceBeyondLine1EndSquared;
                        if ((x2 > x1) == (intersectionX < x2))
                            distanceBeyondLine1EndSquared = -distanceBeyondLine1EndSquared;

                        return along >= 0 && along <= 1.0f;
                    }

                    if (dy2 == 0.0f && dy1 != 0.0f)
                    {
                        auto along = (y3 - y1) / dy1;
                        intersectionX = x1 + along * dx1;
                        intersectionY = y3;

                        distanceBeyondLine1EndSquared = (along - 1.0f) * dx1;
                        distanceBeyondLine1EndSquared *= distanceBeyondLine1EndSquared;
                        if (along < 1.0f)
                            distanceBeyondLine1EndSquared = -distanceBeyondLine1EndSquared;

                        return along >= 0 && along <= 1.0f;
                    }

                    if (dx1 == 0.0f && dx2 != 0.0f)
                    {
                        auto along = (x1 - x3) / dx2;
                        intersectionX = x1;
                        intersectionY = y3 + along * dy2;

                        distanceBeyondLine1EndSquared = intersectionY - y2;
                        distanceBeyondLine1EndSquared *= distanceBeyondLine1EndSquared;

                        if ((y2 > y1) == (intersectionY < y2))
                            distanceBeyondLine1EndSquared = -distanceBeyondLine1EndSquared;

                        return along >= 0 && along <= 1.0f;
                    }

                    if (dx2 == 0.0f && dx1 != 0.0f)
                    {
                        auto along = (x3 - x1) / dx1;
                        intersectionX = x3;
                        intersectionY = y1 + along * dy1;

                        distanceBeyondLine1EndSquared = (along - 1.0f) * dy1;
                        distanceBeyondLine1EndSquared *= distanceBeyondLine1EndSquared;
                        if (along < 1.0f)
                            distanceBeyondLine1EndSquared = -distanceBeyondLine1EndSquared;

                        return along >= 0 && along <= 1.0f;
                    }
                }

                intersectionX = 0.5f * (x2 + x3);
                intersectionY = 0.5f * (y2 + y3);

                distanceBeyondLine1EndSquared = 0.0f;
                return false;
            }

            auto along1 = ((y1 - y3) * dx2 - (x1 - x3) * dy2) / divisor;

            intersectionX = x1 + along1 * dx1;
            intersectionY = y1 + along1 * dy1;

            if (along1 >= 0 && along1 <= 1.0f)
            {
                auto along2 = ((y1 - y3) * dx1 - (x1 - x3) * dy1) / divisor;

                if (along2 >= 0 && along2 <= 1.0f)
                {
                    distanceBeyondLine1EndSquared = 0.0f;
                    return true;
                }
            }

            distanceBeyondLine1EndSquared = along1 - 1.0f;
            distanceBeyondLine1EndSquared *= distanceBeyondLine1EndSquared;
            distanceBeyondLine1EndSquared *= (dx1 * dx1 + dy1 * dy1);

            if (along1 < 1.0f)
                distanceBeyondLine1EndSquared = -distanceBeyondLine1EndSquared;

            return false;
        }

        intersectionX = x2;
        intersectionY = y2;

        distanceBeyondLine1EndSquared = 0.0f;
        return true;
    }

    // The edge from the end of one section to the start of the next, with the joint between them
    // on the outside of the turn: an arc around the shared point, flattened in steps of the given
    // angle; on the inside of the turn the two edges meet at their intersection.
    template <class Outline>
    void addEdgeAndJoint (Outline& dest, float width, float jointStep, float clearlyWithinStep, const ArcSteps* arc,
                          float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                          float midX, float midY)
    {
        if ((x3 == x4 && y3 == y4) || (x1 == x2 && y1 == y2))
        {
            dest.lineTo (x2, y2);
            dest.lineTo (x3, y3);
            return;
        }

        float jx, jy, distanceBeyondLine1EndSquared;

        if (lineIntersection (x1, y1, x2, y2, x3, y3, x4, y4, jx, jy, distanceBeyondLine1EndSquared))
        {
            dest.lineTo (jx, jy);
            return;
        }

        dest.lineTo (x2, y2);

        // A turn clearly smaller than one step gets no point in between, which the cosine of the
        // turn tells without the two arc tangents. Turns near the step go the long way, so that
        // the outline is the one the angles give.
        const auto ax = x2 - midX, ay = y2 - midY, bx = x3 - midX, by = y3 - midY;

        if (ax * bx + ay * by >= clearlyWithinStep * width * width)
        {
            dest.lineTo (x3, y3);
            return;
        }

        // Without the angles: the arc's points are the first radius turned by one step after
        // another towards the second, as many as whole steps fit strictly inside the turn (told
        // by the turn's cosine). A turn of exactly half a circle has no shorter way round: the
        // angles decide it, as below.
        const auto turn = bx * ay - by * ax;

        if (arc != nullptr && turn != 0.0f)
        {
            const auto cosine = (ax * bx + ay * by) / (width * width);
            const auto sine = turn > 0.0f ? arc->sine : -arc->sine;
            auto px = ax, py = ay;

            for (int k = 0; k < arc->count && arc->cosines[(size_t) k] > cosine; ++k)
            {
                const auto nx = px * arc->cosine + py * sine;
                py = py * arc->cosine - px * sine;
                px = nx;
                dest.lineTo (midX + px, midY + py);
            }

            dest.lineTo (x3, y3);
            return;
        }

        auto angle1 = std::atan2 (ax, ay);
        auto angle2 = std::atan2 (bx, by);

        if (std::abs (angle1 - angle2) > jointStep)
        {
            if (angle2 > angle1 + juce::MathConstants<float>::pi
                 || (angle2 < angle1 && angle2 >= angle1 - juce::MathConstants<float>::pi))
            {
                if (angle2 > angle1)
                    angle2 -= juce::MathConstants<float>::twoPi;

                angle1 -= jointStep;

                while (angle1 > angle2)
                {
                    dest.lineTo (midX + width * std::sin (angle1), midY + width * std::cos (angle1));
                    angle1 -= jointStep;
                }
            }
            else
            {
                if (angle1 > angle2)
                    angle1 -= juce::MathConstants<float>::twoPi;

                angle1 += jointStep;

                while (angle1 < angle2)
                {
                    dest.lineTo (midX + width * std::sin (angle1), midY + width * std::cos (angle1));
                    angle1 += jointStep;
                }
            }
        }

        dest.lineTo (x3, y3);
    }

    // A round end from (x1, y1) to (x2, y2) on either side of a line's end: two cubic quarters.
    template <class Outline>
    void addRoundEnd (Outline& dest, float x1, float y1, float x2, float y2, float width)
    {
        auto dx = x2 - x1;
        auto dy = y2 - y1;
        const auto len = juce::juce_hypot (dx, dy);
        float offx1, offy1, offx2, offy2;

        if (len == 0.0f)
        {
            offx1 = offx2 = x1;
            offy1 = offy2 = y1;
        }
        else
        {
            const auto offset = width / len;
            dx *= offset;
            dy *= offset;

            offx1 = x1 + dy;
            offy1 = y1 - dx;
            offx2 = x2 + dy;
            offy2 = y2 - dx;
        }

        const auto midx = (offx1 + offx2) * 0.5f;
        const auto midy = (offy1 + offy2) * 0.5f;

        dest.cubicTo (x1 + (offx1 - x1) * 0.55f, y1 + (offy1 - y1) * 0.55f,
                      offx1 + (midx - offx1) * 0.45f, offy1 + (midy - offy1) * 0.45f,
                      midx, midy);

        dest.cubicTo (midx + (offx2 - midx) * 0.55f, midy + (offy2 - midy) * 0.55f,
                      offx2 + (x2 - offx2) * 0.45f, offy2 + (y2 - offy2) * 0.45f,
                      x2, y2);
    }
}

float PolylineStroker::jointStepFor (float radius, float maxDeviation) noexcept
{
    if (radius <= maxDeviation)
        return juce::MathConstants<float>::pi;

    return juce::jmin (juce::MathConstants<float>::pi, 2.0f * std::acos (1.0f - maxDeviation / radius));
}

void PolylineStroker::createStroke (juce::Path& dest, const juce::Path& source, float thickness, float jointStep)
{
    dest.clear();
    dest.setUsingNonZeroWinding (true);

    if (thickness <= 0.0f)
        return;

    const auto width = 0.5f * thickness;

    // The sections of each sub-path with their two edges, then the outline around them.
    juce::PathFlatteningIterator it (source, {}, juce::Path::defaultToleranceForMeasurement);
    sections.clearQuick();

    LineSection l {};

    while (it.next())
    {
        if (it.subPathIndex == 0)
        {
            if (! sections.isEmpty())
            {
                addSubPath (dest, width, jointStep);
                sections.clearQuick();
            }

            l.x1 = it.x1;
            l.y1 = it.y1;
        }

        addSection (l, it.x2, it.y2, width, it.isLastInSubpath());
    }

    if (! sections.isEmpty())
        addSubPath (dest, width, jointStep);
}

void PolylineStroker::createStroke (juce::Path& dest, const juce::Point<float>* points, int numPoints, float thickness, float jointStep)
{
    if (thickness <= 0.0f || numPoints < 2)
        return;

    const auto width = 0.5f * thickness;
    sections.clearQuick();

    LineSection l {};
    l.x1 = points[0].x;
    l.y1 = points[0].y;

    for (int i = 1; i < numPoints; ++i)
        addSection (l, points[i].x, points[i].y, width, i == numPoints - 1);

    if (! sections.isEmpty())
        addSubPath (dest, width, jointStep);
}

void PolylineStroker::addSection (LineSection& l, float x2, float y2, float width, bool lastInSubPath)
{
    constexpr float minSegmentLength = 0.0001f;

    l.x2 = x2;
    l.y2 = y2;

    auto dx = l.x2 - l.x1;
    auto dy = l.y2 - l.y1;
    const auto hypotSquared = dx * dx + dy * dy;

    // Lines shorter than the smallest length are merged into the next one.
    if (hypotSquared > minSegmentLength || lastInSubPath)
    {
        const auto len = std::sqrt (hypotSquared);

        if (len == 0.0f)
        {
            l.rx1 = l.rx2 = l.lx1 = l.lx2 = l.x1;
            l.ry1 = l.ry2 = l.ly1 = l.ly2 = l.y1;
        }
        else
        {
            const auto offset = width / len;
            dx *= offset;
            dy *= offset;

            l.rx2 = l.x1 - dy;
            l.ry2 = l.y1 + dx;
            l.lx1 = l.x1 + dy;
            l.ly1 = l.y1 - dx;

            l.lx2 = l.x2 + dy;
            l.ly2 = l.y2 - dx;
            l.rx1 = l.x2 - dy;
            l.ry1 = l.y2 + dx;
        }

        sections.add (l);

        l.x1 = x2;
        l.y1 = y2;
    }
}

void PolylineStroker::addSubPath (juce::Path& dest, float width, float jointStep) const
{
    // The outline around the sections: along the left edges, round the end, back along the
    // right edges and round the start.
    // The cosine of a turn a little smaller than one step (a ten-thousandth of a cosine's range
    // is far more than the rounding of the products that give the turn's cosine).
    const auto clearlyWithinStep = std::cos (jointStep) + 1.0e-4f;

    // JUCE's own step keeps JUCE's arithmetic, so that the outline is exactly JUCE's; a coarser
    // step turns the radius instead of taking sines and cosines of angles.
    const ArcSteps steps (jointStep);
    const auto* arc = jointStep == juceJointStep || jointStep < 0.05f ? nullptr : &steps;

    const auto& first = sections.getReference (0);
    auto lastX1 = first.lx1, lastY1 = first.ly1, lastX2 = first.lx2, lastY2 = first.ly2;

    dest.startNewSubPath (first.rx2, first.ry2);
    addRoundEnd (dest, first.rx2, first.ry2, lastX1, lastY1, width);

    for (int i = 1; i < sections.size(); ++i)
    {
        const auto& s = sections.getReference (i);
        addEdgeAndJoint (dest, width, jointStep, clearlyWithinStep, arc, lastX1, lastY1, lastX2, lastY2, s.lx1, s.ly1, s.lx2, s.ly2, s.x1, s.y1);

        lastX1 = s.lx1;
        lastY1 = s.ly1;
        lastX2 = s.lx2;
        lastY2 = s.ly2;
    }

    const auto& last = sections.getReference (sections.size() - 1);

    dest.lineTo (lastX2, lastY2);
    addRoundEnd (dest, lastX2, lastY2, last.rx1, last.ry1, width);

    lastX1 = last.rx1;
    lastY1 = last.ry1;
    lastX2 = last.rx2;
    lastY2 = last.ry2;

    for (int i = sections.size() - 1; --i >= 0;)
    {
        const auto& s = sections.getReference (i);
        addEdgeAndJoint (dest, width, jointStep, clearlyWithinStep, arc, lastX1, lastY1, lastX2, lastY2, s.rx1, s.ry1, s.rx2, s.ry2, s.x2, s.y2);

        lastX1 = s.rx1;
        lastY1 = s.ry1;
        lastX2 = s.rx2;
        lastY2 = s.ry2;
    }

    dest.lineTo (lastX2, lastY2);
    dest.closeSubPath();
}
