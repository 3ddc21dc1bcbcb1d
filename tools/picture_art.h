// The four pictures' artwork, drawn procedurally on the unit torus: x and y in [0, 1), y down.
#pragma once

#include <vector>

struct Artwork {
    int size;                    // pixels per side; the pictures are square
    int components;              // 3 for colour (red, green, blue), 1 for grey
    std::vector<float> samples;  // rows top first, 0 to 1
};

Artwork drawEye();      // the colour photograph: a jewelled iris on marbled silk
Artwork drawLace();     // coverage: spiral lace around a rosette, on a lattice of rings
Artwork drawRings();    // coverage: beaded rings and threads
Artwork drawSpheres();  // coverage: shaded balls shrinking into the centre
