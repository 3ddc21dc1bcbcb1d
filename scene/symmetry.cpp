#include "scene/symmetry.h"

#include <cmath>

SymmetryTransition symmetryTransition = {};

namespace {

// The float 4.712385 as a double: 0.0002 degrees short of straight down. The first edge of the
// wedge sits exactly here, so the point stays as the kaleidoscope has always drawn it.
constexpr double firstEdgeRadians = 4.712385177612305;
constexpr double edgeRadius = 4.0;

}  // namespace

void buildSymmetry(Symmetry& symmetry, float angle) {
    symmetry.wedgeAngle = angle;
    symmetry.wedgeCount = int(360.0 / double(angle));
    double remainder = 360.0 - double(symmetry.wedgeCount) * double(angle);
    if (remainder > 0.5) {
        // Half a degree or less of leftover is not worth another copy.
        symmetry.wedgeCount += 1;
    }

    vec3Set(symmetry.centre, 0.0f, 0.0f, 0.0f);
    vec3Set(symmetry.edgeStart, float(edgeRadius * std::cos(firstEdgeRadians)),
            float(edgeRadius * std::sin(firstEdgeRadians)), 0.0f);
    double endRadians = (double(angle) + 270.0) * double(degreesToRadians);
    vec3Set(symmetry.edgeEnd, float(edgeRadius * std::cos(endRadians)),
            float(edgeRadius * std::sin(endRadians)), 0.0f);
    Vec3 edge;
    vec3Subtract(edge, symmetry.edgeStart, symmetry.edgeEnd);
    symmetry.edgeLength = vec3Length(edge);

    // The right half, its edge turned wedgeOpening clockwise from straight down.
    double* keepRight = symmetry.clipPlanes[0];
    keepRight[0] = std::cos(wedgeOpening);
    keepRight[1] = -std::sin(wedgeOpening);
    keepRight[2] = 0.0;
    keepRight[3] = 0.0;

    // Below the second edge, turned wedgeOpening counter-clockwise past it.
    double* keepBelowSecondEdge = symmetry.clipPlanes[1];
    double v = (double(angle) + 270.0 - 90.0) * double(degreesToRadians) + wedgeOpening;
    keepBelowSecondEdge[0] = std::cos(v);
    keepBelowSecondEdge[1] = std::sin(v);
    keepBelowSecondEdge[2] = 0.0;
    keepBelowSecondEdge[3] = 0.0;

    // Bounds the wedge outwards; the frame never enables it.
    double* outerBound = symmetry.clipPlanes[2];
    double w = (180.0 - double(angle)) * 0.5 * double(degreesToRadians);
    outerBound[0] = std::cos(w);
    outerBound[1] = std::sin(w);
    outerBound[2] = 0.0;
    outerBound[3] = 4.0;
}

double smoothstep(double x) {
    return x * x * (3.0 - 2.0 * x);
}
