// A kaleidoscope symmetry: one wedge angle turned into a copy count, the wedge's points and the
// clip planes that cut the view down to that wedge; and the glide from one symmetry to another.
#pragma once

#include "scene/vec3.h"

struct Symmetry {
    float wedgeAngle;         // degrees
    int wedgeCount;           // copies that go around the circle
    Vec3 centre;              // apex of the wedge, always the origin
    Vec3 edgeStart;           // radius 4 on the first edge, pointing straight down
    Vec3 edgeEnd;             // radius 4 on the second edge, wedgeAngle further counter-clockwise
    float edgeLength;         // distance from edgeStart to edgeEnd
    double clipPlanes[3][4];  // plane equations (a, b, c, d) for GL clip planes 0, 1, 2; 0 and 1
                              // opened by wedgeOpening
};

// Degrees to radians as a float: a hair below pi / 180, and the wedge geometry depends on it.
constexpr float degreesToRadians = 0.01745328f;

// Radians by which clip planes 0 and 1 are turned outwards about the apex, so that each copy
// reaches a sliver past both its edges into its neighbours. Each copy's planes and polygons are
// turned, mirrored, clipped and rasterised on their own, in float, so the two sides of a shared
// edge differ in the last bits; and plane 1, turned with the float degreesToRadians, stops about
// 2.5e-6 radians short of the second edge, so that between pairs the copies left a gap of twice
// that. Without the overlap a pixel centre on an edge can fall outside both copies and stay black.
// Turned about the apex, the planes still meet exactly there and the clipped polygons keep their
// apex where it was: planes moved outwards instead moved it, and changed which copy drew the pixels
// lying exactly on an edge (the diagonal edges of 16 wedges) from one framebuffer to another. The
// sliver is 0.009 of a pixel at the rim of the 632 x 576 window and 0.045 at 3840 x 2160; with a
// quarter of it on plane 0 a pixel near the apex still stayed black at 3840 x 2160.
constexpr double wedgeOpening = 2e-5;

void buildSymmetry(Symmetry& symmetry, float angle);

// x * x * (3 - 2x): zero speed at both ends of the glide.
double smoothstep(double x);

struct SymmetryTransition {
    bool active;            // a change of symmetry is under way
    float fromAngle;        // wedge angle at the start of the change, degrees
    float toAngle;          // wedge angle at its end, degrees
    float startTime;        // scene time the change started or was last re-targeted, seconds
    float duration;         // seconds
    Symmetry interpolated;  // rebuilt from the gliding angle every frame of the change
};

// Outlives every scene: a change under way carries on when the window is made anew.
extern SymmetryTransition symmetryTransition;
