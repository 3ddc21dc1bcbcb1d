/*
 * Copies the same three globals out and back; the effect goes as a bare pointer and must outlive
 * its record's use.
 */
#include "shell/scene_turn.h"

#include "effects/photo_zoom_effect.h"

void keepSceneTurn(SceneTurn& turn) {
    turn.transition = symmetryTransition;
    turn.lastSymmetrySwitch = lastSymmetrySwitch;
    turn.effect = currentEffect;
}

void enterSceneTurn(const SceneTurn& turn) {
    symmetryTransition = turn.transition;
    lastSymmetrySwitch = turn.lastSymmetrySwitch;
    currentEffect = turn.effect;
}
