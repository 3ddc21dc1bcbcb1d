// What a scene keeps in the process-wide places made for the one window the program first had:
// the glide of symmetry under way, the scene time of the last automatic change, and the effect
// whose pictures its tiles read. A surface that shows several views at once (a wallpaper, one on
// each monitor) keeps these for each view's scene and puts them in place for that view's frames,
// so that each monitor glides on its own schedule and its tiles read its own pictures.
#pragma once

#include "scene/symmetry.h"

class PhotoZoomEffect;

struct SceneTurn {
    SymmetryTransition transition;  // the view's glide of symmetry, while one is under way
    float lastSymmetrySwitch;       // scene time of the view's last automatic change, seconds
    PhotoZoomEffect* effect;        // the effect the view's tiles read
};

// Takes what the process-wide places hold now into the view's record: after its scene is made,
// and after each of its frames.
void keepSceneTurn(SceneTurn& turn);
// Puts the view's record in place before one of its frames.
void enterSceneTurn(const SceneTurn& turn);
