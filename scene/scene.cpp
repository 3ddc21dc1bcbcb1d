#include "scene/scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "scene/random.h"
#include "scene/render_scale.h"
#include "scene/scene_clock.h"

namespace {

// 1 / 32767 as the nearest float: scales a random draw into [0, 1], so that 7 never comes out.
constexpr float inverseRandomMaximum = 3.0518509e-5f;

// A view with no height has no aspect ratio; any finite one serves, since nothing shows.
double aspectRatio(int width, int height) {
    return height != 0 ? double(width) / double(height) : 1.0;
}

void setViewAndProjection(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, aspectRatio(width, height), 1.0, 20.0);
    glMatrixMode(GL_MODELVIEW);
}

// The angle shown at this point of the change, x in [0, 1].
double glidingAngle(const SymmetryTransition& change, double x) {
    return double(change.fromAngle) +
           (double(change.toAngle) - double(change.fromAngle)) * smoothstep(x);
}

}  // namespace

Scene::Scene(int viewWidth, int viewHeight, EffectFactory makeEffect, PhotoSupply* photos)
    : symmetries{},
      effectIndex(0),
      viewWidth(viewWidth),
      viewHeight(viewHeight),
      current(nullptr),
      mirrors(true),
      time(0.0f),
      renderScaleRequest(0.0f),
      softwareRenderer(false),
      renderScale(1.0f),
      scaledView{},
      wedge{},
      photos(photos) {
    // Every field has its value before the first GL call; the steps below keep the order of
    // building a scene, and set effectIndex and mirrors again where that order does.
    seedRandom(sceneSeed());
    nextRandom();
    setViewAndProjection(viewWidth, viewHeight);
    effectIndex = 0;
    for (int k = 0; k < symmetryCount; ++k) {
        buildSymmetry(symmetries[k], float(360.0 / (10 + 2 * k)));
    }
    selectRandomSymmetry(false);
    mirrors = true;
    time = sceneClock.start();
    effect = makeEffect(effectIndex, this);
    effect->init();
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    softwareRenderer = isSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    setRenderScale(renderScaleRequest);
}

// The scene goes before its window's context, which is still current here.
Scene::~Scene() {
    releaseScaledView(scaledView);
    releaseWedgeTexture(wedge);
}

void Scene::resize(int width, int height) {
    viewWidth = width;
    viewHeight = height;
    setViewAndProjection(width, height);
    setRenderScale(renderScaleRequest);
}

void Scene::setRenderScale(float requested) {
    renderScaleRequest = requested;
    renderScale = chooseRenderScale(requested, softwareRenderer, viewWidth, viewHeight);
}

void Scene::draw(unsigned request) {
    mirrors = (request & mirrorsRequested) != 0;
    if (!effect->allowsMirrors()) {
        mirrors = false;
    }
    const bool reduced = renderScale < 1.0f;
    // Without mirrors the frame is one copy, and an effect that does not clip its copies lets them
    // overlap: there the wedge is drawn as it is; so is a view far wider than high on a software
    // renderer, where the wedge out to its corners costs more than the copies save.
    const bool wedgeOnce = wedge.chosen && !reduced && mirrors && effect->clipsToWedge() &&
                           (!softwareRenderer || wedgeOnceCost(viewWidth, viewHeight) <
                                                     onePassCost(viewWidth, viewHeight, 1.0f)) &&
                           prepareWedgeTexture(wedge, viewWidth, viewHeight);
    glDrawBuffer(GL_BACK);
    if (reduced) {
        beginScaledFrame(scaledView, scaledSide(viewWidth, renderScale),
                         scaledSide(viewHeight, renderScale));
    }
    // The wedge's copies cover the whole view. An effect that leaves the depth test off has no use
    // for the depth buffer, and clearing it is a pass over as many bytes as the colour's.
    if (!wedgeOnce) {
        glClear(glIsEnabled(GL_DEPTH_TEST) ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT
                                           : GL_COLOR_BUFFER_BIT);
    }
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 5.5, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    update();
    if (wedgeOnce) {
        drawWedgeOnce(wedge, *effect, frameSymmetry());
    } else {
        drawKaleidoscope(frameSymmetry());
    }
    if (reduced) {
        finishScaledFrame(scaledView, viewWidth, viewHeight);
    }
    glFlush();
}

void Scene::redrawAtLastReading(unsigned request) {
    // Every motion is a function of scene time, so the same reading gives the same picture.
    sceneClock.repeating = true;
    draw(request);
    sceneClock.repeating = false;
}

void Scene::update() {
    time = sceneClock.tick();
    effect->update();
}

void Scene::drawKaleidoscope(const Symmetry& symmetry) {
    const float angle = symmetry.wedgeAngle;
    glPushMatrix();
    effect->beginRender();
    if (effect->clipsToWedge() && mirrors) {
        glEnable(GL_CLIP_PLANE0);
        glEnable(GL_CLIP_PLANE1);
    }
    // Pairs of copies: the direct one, and beside it its mirror image across the shared edge.
    for (int i = 0; i < symmetry.wedgeCount; i += 2) {
        glPushMatrix();
        glRotatef(float(i) * angle, 0.0f, 0.0f, 1.0f);
        glFrontFace(GL_CCW);
        // Planes are fixed in the coordinates current now, so the wedge stays put on the screen
        // while the effect turns its content inside it.
        glClipPlane(GL_CLIP_PLANE0, symmetry.clipPlanes[0]);
        glClipPlane(GL_CLIP_PLANE1, symmetry.clipPlanes[1]);
        effect->render();
        if (mirrors) {
            glScalef(-1.0f, 1.0f, 1.0f);
            // The mirror reverses every winding; culling must remove the same faces as before.
            glFrontFace(GL_CW);
            glClipPlane(GL_CLIP_PLANE0, symmetry.clipPlanes[0]);
            glClipPlane(GL_CLIP_PLANE1, symmetry.clipPlanes[1]);
            effect->render();
        }
        glPopMatrix();
        if (!mirrors) {
            break;
        }
    }
    glDisable(GL_CLIP_PLANE0);
    glDisable(GL_CLIP_PLANE1);
    glDisable(GL_CLIP_PLANE2);
    glFrontFace(GL_CCW);
    glPopMatrix();
    effect->endRender();
}

void Scene::selectSymmetry(int index, bool animate) {
    const Symmetry* previous = current;
    current = &symmetries[index % symmetryCount];
    if (!animate) {
        return;
    }
    SymmetryTransition& change = symmetryTransition;
    if (change.active) {
        // Re-targeted mid-glide: go on from the angle on the screen, without a jump.
        double x = (double(time) - double(change.startTime)) / double(change.duration);
        if (x > 1.0) {
            x = 1.0;
        }
        change.fromAngle = float(glidingAngle(change, x));
    } else {
        change.fromAngle = previous->wedgeAngle;
        change.active = true;
    }
    change.duration = 2.0f;
    change.startTime = time;
    change.toAngle = current->wedgeAngle;
}

void Scene::selectRandomSymmetry(bool animate) {
    int r = nextRandom();
    int index = int(double(r) * double(inverseRandomMaximum) * 7.0);
    selectSymmetry(index, animate);
}

const Symmetry& Scene::frameSymmetry() {
    SymmetryTransition& change = symmetryTransition;
    if (!change.active) {
        return *current;
    }
    double x = (double(time) - double(change.startTime)) / double(change.duration);
    if (x >= 1.0) {
        x = 1.0;
        change.active = false;
    }
    buildSymmetry(change.interpolated, float(glidingAngle(change, x)));
    return change.interpolated;
}
