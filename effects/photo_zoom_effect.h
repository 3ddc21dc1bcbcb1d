// The photo-zoom effect: four photo tiles, 30 s apart in their cycles, so that one picture fades
// in while another fades out; and a random change of symmetry once a minute.
#pragma once

#include "effects/photo_tile.h"
#include "effects/tile_pair_shader.h"
#include "imaging/mirrored_texels.h"
#include "imaging/photo_texture.h"
#include "imaging/picture.h"
#include "scene/effect.h"

constexpr int photoTileCount = 4;
constexpr float symmetrySwitchSeconds = 60.0f;
// Texels of the next photograph sent to GL in one frame: small enough that no frame carries
// the cost of a whole texture's upload (figures in bench/README.md).
constexpr std::size_t photoUploadBytesPerFrame = 256 * 1024;
// Where the tile asked for the next picture stands in its cycle: nearly at the end of its fade in,
// its picture all but whole and shown.
constexpr float nextPicturePhase = 0.24f;

class PhotoZoomEffect : public Effect {
  public:
    explicit PhotoZoomEffect(Scene* scene);
    ~PhotoZoomEffect() override;

    void init() override;
    void update() override;
    void render() override;
    void beginRender() override;
    void endRender() override;
    // The next picture now, into the tile that would take it next (see the source).
    void showNextPicture() override;
    int shownPhotoNames(const char** names, int capacity) override;

    void loadPictures();
    // The run's first four photographs, when the scene has any, waited for so that the first
    // frame shows them; the supply's owner has started it. False when there are none: the stored
    // pictures are loaded instead.
    bool loadPhotos();
    // Makes the next photograph's texture a piece per frame as soon as the worker has it ready.
    // byteBudget: the texels sent to GL in this call.
    void advanceIncomingPhoto(std::size_t byteBudget = photoUploadBytesPerFrame);
    // Whether the next update asks the supply for the next photograph: no texture is on its way
    // or waiting to be deleted.
    bool asksForNextPhoto() const;
    // A tile that has just restarted its cycle takes the next photograph, when its texture is
    // complete; else it shows its own once more.
    void takeNextPhoto(PhotoTile& tile);

    PhotoTile tiles[photoTileCount];   // tile i shows picture i
    Picture pictures[photoTileCount];  // textures belong to the window's GL context
    TilePairShader tilePairShader;     // belongs to the window's GL context; none without GLSL
    bool drawsTilePairs;   // two visible tiles go in one pass where the shader runs; false: one
                           // blended quad each, as the tiles draw themselves
    int pairLower;         // this frame's tile drawn first in the one pass, or -1 for tile by tile
    int pairUpper;         // the tile laid over it, or -1
    bool showsPhotos;      // the first pictures were the user's photographs, not the built-in ones
    PhotoUpload incoming;  // the next photograph's texture, made before a tile needs it
    char incomingName[photoNameSize];                // its file's name
    char shownNames[photoTileCount][photoNameSize];  // picture i's file; empty: a built-in one
    Picture retired;  // the photograph a tile has just given up, its texture deleted next

  private:
    // Whether the tile draws anything when it renders itself.
    bool drawsItself(const PhotoTile& tile) const;
    // Picks the frame's drawable tiles for the one pass, the same one twice when it is alone;
    // false when the frame has none or more than two, or draws tile by tile.
    bool choosePair();
};

// The photo-zoom effect made last; the tiles reach the scene and the pictures through it.
// Decodes the effect's four stored pictures on a thread from now on, for the first scene to take
// (imaging/picture_prefetch.h); the run calls it as SDL starts, before its window is made.
void startDecodingStoredPictures();

extern PhotoZoomEffect* currentEffect;
// Scene time of the last automatic change of symmetry; kept across scenes.
extern float lastSymmetrySwitch;
