#include "support/frame_renderer.h"

#include <GL/gl.h>

#include "effects/create_effect.h"
#include "effects/photo_zoom_effect.h"
#include "scene/scene.h"
#include "support/frame_capture.h"
#include "support/manual_clock.h"

namespace {

// The frames before the shot are run as the program would at 62.5 frames per second, so that each
// tile restarts when its cycle ends rather than all at once after one long gap.
constexpr double runUpStepSeconds = 0.016;

// The textures belong to the context, which outlives this scene here.
void deleteSceneTextures(PhotoZoomEffect& effect) {
    for (Picture& picture : effect.pictures) {
        if (picture.texture != 0) {
            GLuint name = picture.texture;
            glDeleteTextures(1, &name);
            picture.texture = 0;
        }
    }
}

}  // namespace

void renderFrame(const FrameShot& shot, std::vector<std::uint8_t>& rgb) {
    useManualClock();
    symmetryTransition = {};
    lastSymmetrySwitch = 0.0f;
    {
        Scene scene(shot.width, shot.height, createEffect, shot.photos);
        PhotoZoomEffect* effect = currentEffect;
        // The once-a-minute change is kept out, so that the frame draws exactly the chosen entry.
        lastSymmetrySwitch = shot.time;
        for (long step = 1; double(step) * runUpStepSeconds < double(shot.time); ++step) {
            setManualClock(double(step) * runUpStepSeconds);
            scene.update();
        }
        scene.selectSymmetry(shot.symmetryIndex, false);
        setManualClock(shot.time);
        scene.draw(shot.mirrors ? mirrorsRequested : 0u);
        readFrame(shot.width, shot.height, rgb);
        deleteSceneTextures(*effect);
    }
    symmetryTransition = {};
}
