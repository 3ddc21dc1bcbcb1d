#include "frame_renderer.h"

#include <GL/gl.h>

#include "effects/photo_zoom_effect.h"
#include "frame_capture.h"
#include "manual_clock.h"
#include "scene/scene.h"

namespace {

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
        Scene scene(shot.width, shot.height);
        PhotoZoomEffect* effect = currentEffect;
        scene.selectSymmetry(shot.symmetryIndex, false);
        // The once-a-minute change would start from this very frame; it starts at the angle shown,
        // but keeping it out lets the frame draw exactly the chosen table entry.
        lastSymmetrySwitch = shot.time;
        setManualClock(shot.time);
        scene.draw(shot.mirrors ? mirrorsRequested : 0u);
        readFrame(shot.width, shot.height, rgb);
        deleteSceneTextures(*effect);
    }
    symmetryTransition = {};
}
