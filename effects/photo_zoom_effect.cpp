#include "effects/photo_zoom_effect.h"

#include <GL/gl.h>

#include "scene/scene.h"

PhotoZoomEffect* currentEffect = nullptr;
float lastSymmetrySwitch = 0.0f;

namespace {

const char* const pictureNames[photoTileCount] = {"JPEG_EYE", "JPEG_TOLMARREL", "JPEG_TOLMAREYE",
                                                  "JPEG_TOLMARBALL"};

}  // namespace

PhotoZoomEffect::PhotoZoomEffect(Scene* scene) : Effect(scene), tiles{}, pictures{} {
    currentEffect = this;
}

void PhotoZoomEffect::init() {
    for (PhotoTile& tile : tiles) {
        vec3Set(tile.position, 0.0f, 0.0f, 0.0f);
    }
    loadPictures();
    for (int i = 0; i < photoTileCount; ++i) {
        tiles[i].init(float(i));
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void PhotoZoomEffect::loadPictures() {
    for (int i = 0; i < photoTileCount; ++i) {
        pictures[i] = Picture{};
        // A picture that fails to load leaves its tile empty; the others go on.
        loadPicture(pictures[i], pictureNames[i]);
    }
    glDisable(GL_LIGHTING);
}

void PhotoZoomEffect::update() {
    for (PhotoTile& tile : tiles) {
        tile.update();
    }
    if (double(scene->time) - double(lastSymmetrySwitch) > double(symmetrySwitchSeconds)) {
        lastSymmetrySwitch = scene->time;
        scene->selectRandomSymmetry(true);
    }
}

void PhotoZoomEffect::render() {
    for (PhotoTile& tile : tiles) {
        tile.render();
    }
}

void PhotoZoomEffect::beginRender() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
}

void PhotoZoomEffect::endRender() {
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}
