#include "effects/photo_zoom_effect.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>

#include "imaging/mirrored_texels.h"
#include "imaging/photo_supply.h"
#include "imaging/photo_texture.h"
#include "imaging/picture_prefetch.h"
#include "imaging/picture_texture.h"
#include "scene/scene.h"

PhotoZoomEffect* currentEffect = nullptr;
float lastSymmetrySwitch = 0.0f;

namespace {

const char* const pictureNames[photoTileCount] = {"JPEG_EYE", "JPEG_TOLMARREL", "JPEG_TOLMAREYE",
                                                  "JPEG_TOLMARBALL"};

}  // namespace

void startDecodingStoredPictures() {
    startDecodingPictures(pictureNames, photoTileCount);
}

PhotoZoomEffect::PhotoZoomEffect(Scene* scene)
    : Effect(scene),
      tiles{},
      pictures{},
      tilePairShader{},
      drawsTilePairs(false),
      pairLower(-1),
      pairUpper(-1),
      showsPhotos(false),
      incoming{},
      incomingName{},
      shownNames{},
      retired{} {
    currentEffect = this;
}

// The scene goes before its window's context, which is still current here.
PhotoZoomEffect::~PhotoZoomEffect() {
    releaseTilePairShader(tilePairShader);
    // A photograph whose texture was still being made goes back to the supply unfinished.
    if (incoming.picture.texture != 0 && !incoming.complete) {
        scene->photos->release();
    }
    releasePictureTexture(incoming.picture);
    releasePictureTexture(retired);
}

void PhotoZoomEffect::init() {
    for (PhotoTile& tile : tiles) {
        vec3Set(tile.position, 0.0f, 0.0f, 0.0f);
    }
    loadPictures();
    for (int i = 0; i < photoTileCount; ++i) {
        tiles[i].init(float(i));
    }
    drawsTilePairs = buildTilePairShader(tilePairShader);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void PhotoZoomEffect::loadPictures() {
    showsPhotos = loadPhotos();
    for (int i = 0; i < photoTileCount && !showsPhotos; ++i) {
        pictures[i] = Picture{};
        // A picture that fails to load leaves its tile empty; the others go on.
        loadPicture(pictures[i], pictureNames[i]);
    }
    glDisable(GL_LIGHTING);
}

bool PhotoZoomEffect::loadPhotos() {
    PhotoSupply* photos = scene->photos;
    if (photos == nullptr) {
        return false;
    }
    bool any = false;
    for (int i = 0; i < photoTileCount; ++i) {
        pictures[i] = Picture{};
        const PhotoTexels* texels = photos->waitForReady();
        if (texels == nullptr) {
            break;  // every file failed
        }
        // A photograph GL refuses leaves its tile empty for this cycle, like a stored picture.
        uploadPhotoTexture(*texels, pictures[i]);
        std::snprintf(shownNames[i], photoNameSize, "%s", texels->name);
        photos->release();
        any = true;
    }
    return any;
}

void PhotoZoomEffect::advanceIncomingPhoto(std::size_t byteBudget) {
    if (retired.texture != 0) {
        releasePictureTexture(retired);
        return;
    }
    if (incoming.picture.texture == 0) {
        const PhotoTexels* texels = scene->photos->ready();
        if (texels != nullptr && !beginPhotoUpload(incoming, *texels)) {
            scene->photos->release();  // refused by GL: on to the next one
        } else if (texels != nullptr) {
            std::snprintf(incomingName, photoNameSize, "%s", texels->name);
        }
        return;
    }
    if (!incoming.complete) {
        const bool complete = continuePhotoUpload(incoming, byteBudget);
        // Done with the texels, or refused: either way the worker may fill the slot again.
        if (complete || incoming.picture.texture == 0) {
            scene->photos->release();
        }
    }
}

bool PhotoZoomEffect::asksForNextPhoto() const {
    return retired.texture == 0 && incoming.picture.texture == 0;
}

// The tile that would take the next picture is the one nearest the end of its cycle. All four
// tiles move on together, a quarter cycle apart as ever, until that one has begun again and
// nearly shows its picture whole; the tile a quarter behind it stops just short of its own end.
void PhotoZoomEffect::showNextPicture() {
    if (scene->photos != nullptr) {
        // Begun, and finished at once, so that the restart takes it: the retired texture goes,
        // the upload begins and then ends in one go.
        for (int step = 0; step < 3 && !incoming.complete; ++step) {
            advanceIncomingPhoto(SIZE_MAX);
        }
    }
    int next = 0;
    for (int i = 1; i < photoTileCount; ++i) {
        next = tiles[i].phase > tiles[next].phase ? i : next;
    }
    const double shift =
        (1.0 + double(nextPicturePhase) - double(tiles[next].phase)) * double(tileCycleSeconds);
    for (PhotoTile& tile : tiles) {
        tile.cycleStart = float(double(tile.cycleStart) - shift);
    }
}

int PhotoZoomEffect::shownPhotoNames(const char** names, int capacity) {
    int count = 0;
    for (const PhotoTile& tile : tiles) {
        const char* name = shownNames[tile.pictureIndex];
        if (count < capacity && drawsItself(tile) && name[0] != '\0') {
            names[count++] = name;
        }
    }
    return count;
}

void PhotoZoomEffect::takeNextPhoto(PhotoTile& tile) {
    if (!incoming.complete) {
        return;
    }
    Picture& picture = pictures[tile.pictureIndex];
    // Deleted in a later frame, not in the one that already swaps the pictures.
    retired = picture;
    picture = incoming.picture;
    std::snprintf(shownNames[tile.pictureIndex], photoNameSize, "%s", incomingName);
    incoming = PhotoUpload{};
    tile.zoomBase = float(picture.width);
}

void PhotoZoomEffect::update() {
    // Photographs added to a run of the built-in pictures (dropped on the window) take their
    // places as the tiles restart, as the next photographs of a photo run do.
    if (scene->photos != nullptr) {
        advanceIncomingPhoto();
    }
    for (PhotoTile& tile : tiles) {
        const float cycleStart = tile.cycleStart;
        tile.update();
        // Only a restart moves the cycle's start.
        if (scene->photos != nullptr && tile.cycleStart != cycleStart) {
            takeNextPhoto(tile);
        }
    }
    if (double(scene->time) - double(lastSymmetrySwitch) > double(symmetrySwitchSeconds)) {
        lastSymmetrySwitch = scene->time;
        scene->selectRandomSymmetry(true);
    }
}

void PhotoZoomEffect::render() {
    if (pairLower >= 0) {
        const float turn = float(double(scene->time) * tileTurnDegreesPerSecond);
        drawTilePair(tiles[pairLower], tiles[pairUpper], turn,
                     tileScale(scene->viewWidth, scene->viewHeight));
        return;
    }
    // A copy's first tile replaces what is under it rather than blending over it: over the
    // cleared black the two give the same colour, and along the shared edges, where neighbouring
    // copies overlap by a sliver (wedgeOpening), a pixel then shows the later copy alone, as in
    // the one pass, instead of the copy blended over its neighbour.
    bool first = true;
    for (PhotoTile& tile : tiles) {
        if (first && drawsItself(tile)) {
            glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
            tile.render();
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            first = false;
            continue;
        }
        tile.render();
    }
}

bool PhotoZoomEffect::drawsItself(const PhotoTile& tile) const {
    // The same test as the tile's own: hidden or without a texture, it draws nothing.
    return tile.alpha != 0.0f && pictures[tile.pictureIndex].texture != 0;
}

bool PhotoZoomEffect::choosePair() {
    pairLower = -1;
    pairUpper = -1;
    if (!drawsTilePairs || !hasTilePairShader(tilePairShader)) {
        return false;
    }
    int drawable[photoTileCount];
    int count = 0;
    for (int i = 0; i < photoTileCount; ++i) {
        if (drawsItself(tiles[i])) {
            drawable[count++] = i;
        }
    }
    if (count == 0 || count > 2) {
        return false;
    }
    pairLower = drawable[0];
    pairUpper = drawable[count - 1];
    return true;
}

void PhotoZoomEffect::beginRender() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Everything in the frame lies in the plane z = 0 and every pixel's copy is drawn over black
    // once: the depth test would pass every fragment, so it is left off, and each fragment is
    // cheaper for it.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    if (choosePair()) {
        const PhotoTile& lower = tiles[pairLower];
        // A lone tile at a quarter's end goes through the same program, with nothing laid over
        // it: switching programs for one frame would make Mesa build its state anew.
        PhotoTile upper = tiles[pairUpper];
        if (pairUpper == pairLower) {
            upper.alpha = 0.0f;
        }
        beginTilePair(tilePairShader, lower, pictures[lower.pictureIndex], upper,
                      pictures[upper.pictureIndex]);
    }
}

void PhotoZoomEffect::endRender() {
    if (pairLower >= 0) {
        endTilePair();
        pairLower = -1;
        pairUpper = -1;
    }
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}
