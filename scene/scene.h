// The scene each window shows: the symmetry table, the scene time, the view, and the effect that
// paints the wedge, drawn as turned and mirrored copies of that wedge around the centre.
#pragma once

#include <memory>

#include "scene/effect.h"
#include "scene/scaled_view.h"
#include "scene/symmetry.h"
#include "scene/wedge_texture.h"

class PhotoSupply;

constexpr int symmetryCount = 7;
// Bit 16 of a draw request asks for the mirrored copies.
constexpr unsigned mirrorsRequested = 0x10000;

struct Scene {
    Symmetry symmetries[symmetryCount];  // 360 / 10, 360 / 12, ... 360 / 22 degrees
    std::unique_ptr<Effect> effect;      // what is drawn in the wedge
    int effectIndex;                     // which effect the factory makes; always 0
    int viewWidth;                       // pixels
    int viewHeight;                      // pixels
    const Symmetry* current;             // entry of symmetries in use
    bool mirrors;                        // mirrored copies are drawn; decided every frame
    float time;                          // scene time, seconds
    float renderScaleRequest;            // 0: chosen by renderer and view; else 0.25 to 1
    bool softwareRenderer;               // GL_RENDERER is one of Mesa's software rasterizers
    float renderScale;                   // share of the view's sides drawn; 1: the view whole
    ScaledView scaledView;               // the reduced frame, while renderScale is below 1
    WedgeTexture wedge;                  // the wedge drawn once, while the view is drawn whole
    PhotoSupply* photos;                 // the user's photographs; null: the built-in pictures

    // Builds the scene for a view of that size, its effect made by makeEffect; the window's GL
    // context must be current. The photographs, when given, belong to the caller, who has started
    // them, and outlive the scene.
    Scene(int viewWidth, int viewHeight, EffectFactory makeEffect, PhotoSupply* photos = nullptr);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    void resize(int width, int height);
    // requested: 0 for the automatic choice, otherwise 0.25 to 1; 1 draws every view whole.
    void setRenderScale(float requested);
    void draw(unsigned request);
    // Draws as draw does, at the moment of the clock's last reading rather than now, so that the
    // frame on the screen can be drawn again as it was (after a buffer swap the back buffer is
    // undefined, and a snapshot reads it). The clock reads its counter again after.
    void redrawAtLastReading(unsigned request);
    void update();
    void drawKaleidoscope(const Symmetry& symmetry);

    // index is reduced modulo the table size; animate glides there over two seconds.
    void selectSymmetry(int index, bool animate);
    void selectRandomSymmetry(bool animate);
    // The symmetry to draw this frame: the gliding one while a change runs, else current.
    const Symmetry& frameSymmetry();
};
