#include "scene/wedge_copies.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double radiansPerDegree = std::numbers::pi / 180.0;
// A glide's copies that end closer to the full circle than this (degrees) close it: the gap or the
// overlap would be a hundredth of a pixel at the corners of a 3840 x 2160 view.
constexpr double closingDegrees = 1e-3;

struct Point {
    double x;
    double y;
};

// The view's corners are this far from its centre, in pixels.
double cornerRadius(int viewWidth, int viewHeight) {
    return 0.5 * std::hypot(double(viewWidth), double(viewHeight));
}

// The widest reach of the wedge to the right of its first edge, in pixels: the wedges are
// narrower than a quarter turn, so it is that of the second edge.
double wedgeReach(double radius, double wedgeAngle) {
    return radius * std::sin(std::min(wedgeAngle, 90.0) * radiansPerDegree);
}

void setCorner(CopyTriangle& triangle, int corner, const float position[2], Point texel) {
    triangle.position[corner][0] = position[0];
    triangle.position[corner][1] = position[1];
    triangle.texel[corner][0] = float(texel.x);
    triangle.texel[corner][1] = float(texel.y);
}

}  // namespace

WedgeBox wedgeBox(int viewWidth, int viewHeight, float wedgeAngle) {
    const double centreX = 0.5 * double(viewWidth);
    const double centreY = 0.5 * double(viewHeight);
    const double radius = cornerRadius(viewWidth, viewHeight);
    const double margin = double(wedgeMarginPixels);
    const int left = int(std::floor(centreX - margin));
    const int right = int(std::ceil(centreX + wedgeReach(radius, double(wedgeAngle)) + margin));
    const int bottom = int(std::floor(centreY - radius - margin));
    const int top = int(std::ceil(centreY + margin));
    return {left, bottom, right - left, top - bottom};
}

void wedgeTextureSize(int viewWidth, int viewHeight, int& width, int& height) {
    const double radius = cornerRadius(viewWidth, viewHeight);
    const double margins = 2.0 * double(wedgeMarginPixels);
    // Rounding the box out to whole pixels adds at most one pixel on each side.
    width = int(std::ceil(wedgeReach(radius, double(widestWedgeDegrees)) + margins)) + 2;
    height = int(std::ceil(radius + margins)) + 2;
}

bool wedgeCopiesFallShort(double beyondCircleDegrees) {
    return -beyondCircleDegrees * radiansPerDegree > 2.0 * wedgeOpening;
}

void layOutWedgeCopies(WedgeCopies& copies, const Symmetry& symmetry, int viewWidth, int viewHeight,
                       const WedgeBox& box, int textureWidth, int textureHeight) {
    copies.count = 0;
    copies.fallsShort = false;
    if (viewWidth <= 0 || viewHeight <= 0 || textureWidth <= 0 || textureHeight <= 0) {
        return;
    }
    const double angle = double(symmetry.wedgeAngle);
    // The frame draws pairs of copies, the direct one of pair i over edges i and i + 1 and its
    // mirror image over edges i - 1 and i; so the edges run from -1 to lastEdge.
    const int pairs = (symmetry.wedgeCount + 1) / 2;
    const int lastEdge = std::min(2 * pairs - 1, wedgeCopyLimit - 1);
    const double beyondCircle = double(lastEdge + 1) * angle - 360.0;
    const bool closes = std::fabs(beyondCircle) <= closingDegrees;
    // Where the copies do not close the circle, the two outer edges, the first mirror's and the
    // last copy's, are turned outwards about the apex by wedgeOpening, as the frame of every copy
    // turns its clip planes: a glide's gap before the circle is then no wider than that frame's,
    // whose copies reach that sliver past their edges.
    const double opening = closes ? 0.0 : wedgeOpening;
    // The corners lie beyond the view's corners, so that each triangle's outer side, a chord,
    // stays outside the view.
    const double radius = (cornerRadius(viewWidth, viewHeight) + double(wedgeMarginPixels)) /
                          std::cos(0.5 * std::min(angle, 90.0) * radiansPerDegree);
    float edges[wedgeCopyLimit + 1][2];  // edge k's corner at edges[k + 1], clip coordinates
    for (int k = -1; k <= lastEdge; ++k) {
        double direction = (270.0 + double(k) * angle) * radiansPerDegree;
        direction += k == -1 ? -opening : k == lastEdge ? opening : 0.0;
        edges[k + 1][0] = float(2.0 * radius * std::cos(direction) / double(viewWidth));
        edges[k + 1][1] = float(2.0 * radius * std::sin(direction) / double(viewHeight));
    }
    if (closes) {
        edges[lastEdge + 1][0] = edges[0][0];
        edges[lastEdge + 1][1] = edges[0][1];
    }

    // The wedge in its texture: the apex at the view's centre, the first edge straight down.
    const double centreX = 0.5 * double(viewWidth);
    const double centreY = 0.5 * double(viewHeight);
    const auto texel = [&](double x, double y) {
        return Point{(x - double(box.left)) / double(textureWidth),
                     (y - double(box.bottom)) / double(textureHeight)};
    };
    const auto onEdge = [&](double radians) {
        return texel(centreX + radius * std::sin(radians), centreY - radius * std::cos(radians));
    };
    const double angleRadians = angle * radiansPerDegree;
    const Point apex = texel(centreX, centreY);
    const Point firstEdge = texel(centreX, centreY - radius);
    const Point secondEdge = onEdge(angleRadians);
    // Both outer edges are the second edge of the wedge, the first mirror's seen in the mirror.
    const Point outerEdge = onEdge(angleRadians + opening);
    const float centre[2] = {0.0f, 0.0f};

    for (int i = 0; i < 2 * pairs && copies.count + 2 <= wedgeCopyLimit; i += 2) {
        CopyTriangle& direct = copies.copies[copies.count++];
        setCorner(direct, 0, centre, apex);
        setCorner(direct, 1, edges[i + 1], firstEdge);
        setCorner(direct, 2, edges[i + 2], i + 1 == lastEdge ? outerEdge : secondEdge);
        CopyTriangle& mirrored = copies.copies[copies.count++];
        setCorner(mirrored, 0, centre, apex);
        setCorner(mirrored, 1, edges[i], i == 0 ? outerEdge : secondEdge);
        setCorner(mirrored, 2, edges[i + 1], firstEdge);
    }
    if (wedgeCopiesFallShort(beyondCircle)) {
        copies.fallsShort = true;
        setCorner(copies.gap, 0, centre, apex);
        setCorner(copies.gap, 1, edges[lastEdge + 1], apex);
        setCorner(copies.gap, 2, edges[0], apex);
    }
}
