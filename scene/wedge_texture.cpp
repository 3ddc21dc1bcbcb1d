#include "scene/wedge_texture.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "scene/gl_version.h"
#include "scene/stretch_program.h"

namespace {

// The scene's camera: 5.5 units from the plane z = 0 with a field of view of 90 degrees, so that
// the view's height spans 11 units there; and its depth range.
constexpr double sceneUnitsOverViewHeight = 11.0;
constexpr double nearPlane = 1.0;
constexpr double farPlane = 20.0;

bool makeNames(WedgeTexture& wedge) {
    wedge.program = buildStretchProgram();
    if (wedge.program == 0) {
        return false;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    wedge.texture = texture;
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    wedge.framebuffer = framebuffer;
    return wedge.texture != 0 && wedge.framebuffer != 0;
}

// Makes the texture for the box of every wedge at the view's size; false where the GL refuses it.
bool fitTexture(WedgeTexture& wedge, int viewWidth, int viewHeight) {
    int width = 0;
    int height = 0;
    wedgeTextureSize(viewWidth, viewHeight, width, height);
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (width > largest || height > largest) {
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, wedge.texture);
    allocateStretchedTexture(width, height);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, wedge.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, wedge.texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // Black where no frame has drawn yet: beyond the reach of the effect's tiles, say.
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    wedge.textureWidth = width;
    wedge.textureHeight = height;
    return complete;
}

// The view's own projection cut down to the box, so that each texel is the view pixel at its place.
void projectOntoBox(const WedgeBox& box, int viewWidth, int viewHeight) {
    const double aspect = double(viewWidth) / double(viewHeight);
    const double left = 2.0 * double(box.left) / double(viewWidth) - 1.0;
    const double right = 2.0 * double(box.left + box.width) / double(viewWidth) - 1.0;
    const double bottom = 2.0 * double(box.bottom) / double(viewHeight) - 1.0;
    const double top = 2.0 * double(box.bottom + box.height) / double(viewHeight) - 1.0;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glFrustum(aspect * left * nearPlane, aspect * right * nearPlane, bottom * nearPlane,
              top * nearPlane, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
}

void restoreProjection() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// The wedge of the frame's first copy, as the frame draws it, into the texture.
void drawWedge(const WedgeTexture& wedge, Effect& effect, const Symmetry& symmetry) {
    glBindFramebuffer(GL_FRAMEBUFFER, wedge.framebuffer);
    glViewport(0, 0, wedge.box.width, wedge.box.height);
    projectOntoBox(wedge.box, wedge.viewWidth, wedge.viewHeight);
    glPushMatrix();
    effect.beginRender();
    // A blended effect lays its tiles over black; the one pass writes every pixel it draws.
    if (glIsEnabled(GL_BLEND)) {
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Each plane moved out by the margin, in scene units, since the copies read past their edges.
    const double margin =
        double(wedgeMarginPixels) * sceneUnitsOverViewHeight / double(wedge.viewHeight);
    double planes[2][4];
    for (int k = 0; k < 2; ++k) {
        for (int c = 0; c < 4; ++c) {
            planes[k][c] = symmetry.clipPlanes[k][c];
        }
        planes[k][3] += margin;
    }
    glFrontFace(GL_CCW);
    glClipPlane(GL_CLIP_PLANE0, planes[0]);
    glClipPlane(GL_CLIP_PLANE1, planes[1]);
    glEnable(GL_CLIP_PLANE0);
    glEnable(GL_CLIP_PLANE1);
    effect.render();
    glDisable(GL_CLIP_PLANE0);
    glDisable(GL_CLIP_PLANE1);
    glPopMatrix();
    effect.endRender();
    restoreProjection();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, wedge.viewWidth, wedge.viewHeight);
}

void drawTriangle(const CopyTriangle& triangle) {
    for (int corner = 0; corner < 3; ++corner) {
        glTexCoord2fv(triangle.texel[corner]);
        glVertex2fv(triangle.position[corner]);
    }
}

// The gap a glide's copies leave before the circle closes is black, as the cleared frame is.
void clearGap(const CopyTriangle& gap) {
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.0f, 0.0f, 0.0f);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_TRIANGLES);
    drawTriangle(gap);
    glEnd();
    glPopMatrix();
    restoreProjection();
}

}  // namespace

// Every copy replaces the pixels it covers: no blending, depth or clipping, and no culling, since
// the mirrored copies turn their triangles over.
void drawWedgeCopies(const WedgeTexture& wedge) {
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, wedge.texture);
    glUseProgram(wedge.program);
    glBegin(GL_TRIANGLES);
    for (int k = 0; k < wedge.copies.count; ++k) {
        drawTriangle(wedge.copies.copies[k]);
    }
    glEnd();
    glUseProgram(0);
    if (wedge.copies.fallsShort) {
        clearGap(wedge.copies.gap);
    }
    glPopAttrib();
}

bool canDrawWedgeOnce() {
    // Framebuffer objects are core from OpenGL 3.0, GLSL from 2.0.
    return glMajorVersion() >= 3;
}

bool prepareWedgeTexture(WedgeTexture& wedge, int viewWidth, int viewHeight) {
    if (!wedge.chosen || wedge.unavailable || viewWidth <= 0 || viewHeight <= 0) {
        return false;
    }
    if (wedge.texture == 0) {
        if (!canDrawWedgeOnce() || !makeNames(wedge)) {
            releaseWedgeTexture(wedge);
            wedge.unavailable = true;
            return false;
        }
    }
    if (wedge.viewWidth == viewWidth && wedge.viewHeight == viewHeight) {
        return true;
    }
    wedge.viewWidth = viewWidth;
    wedge.viewHeight = viewHeight;
    if (!fitTexture(wedge, viewWidth, viewHeight)) {
        releaseWedgeTexture(wedge);
        wedge.unavailable = true;
        return false;
    }
    return true;
}

void drawWedgeOnce(WedgeTexture& wedge, Effect& effect, const Symmetry& symmetry) {
    wedge.box = wedgeBox(wedge.viewWidth, wedge.viewHeight, symmetry.wedgeAngle);
    layOutWedgeCopies(wedge.copies, symmetry, wedge.viewWidth, wedge.viewHeight, wedge.box,
                      wedge.textureWidth, wedge.textureHeight);
    drawWedge(wedge, effect, symmetry);
    drawWedgeCopies(wedge);
}

void releaseWedgeTexture(WedgeTexture& wedge) {
    if (wedge.texture != 0) {
        GLuint texture = wedge.texture;
        glDeleteTextures(1, &texture);
    }
    if (wedge.framebuffer != 0) {
        GLuint framebuffer = wedge.framebuffer;
        glDeleteFramebuffers(1, &framebuffer);
    }
    if (wedge.program != 0) {
        glDeleteProgram(wedge.program);
    }
    const bool chosen = wedge.chosen;
    wedge = WedgeTexture{};
    wedge.chosen = chosen;
}
