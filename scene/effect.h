// What the kaleidoscope shows inside its wedge. The base is a complete effect that draws nothing;
// the scene calls, per frame: allowsMirrors, update, beginRender, clipsToWedge, render once per
// wedge copy, endRender. The scene defines the contract; effects/ implements it.
#pragma once

#include <memory>

struct Scene;

class Effect {
  public:
    explicit Effect(Scene* scene) : scene(scene) {}
    virtual ~Effect() = default;

    virtual void init() {}
    virtual void update() {}
    virtual void render() {}
    virtual void beginRender() {}
    virtual void endRender() {}
    virtual bool clipsToWedge() { return true; }
    virtual bool allowsMirrors() { return true; }
    // The user asks for the next picture now, between frames.
    virtual void showNextPicture() {}
    // The names of the user's photographs on the screen now, at most capacity of them; the
    // names stay the effect's. 0 where it shows none of the user's.
    virtual int shownPhotoNames(const char** names, int capacity) {
        (void)names;
        (void)capacity;
        return 0;
    }

    Scene* const scene;  // the scene this effect belongs to; not owned
};

// Makes a scene's effect by index, or null when the index names none. The scene is handed one,
// so that it never has to know which effects exist.
using EffectFactory = std::unique_ptr<Effect> (*)(int index, Scene* scene);
