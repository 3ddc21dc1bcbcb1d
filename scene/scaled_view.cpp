#include "scene/scaled_view.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "scene/gl_version.h"
#include "scene/stretch_program.h"

namespace {

// Textures of any size are core from OpenGL 2.0; older ones take powers of two.
bool takesAnyTextureSize() {
    return glMajorVersion() >= 2;
}

// Framebuffer objects are core from OpenGL 3.0.
bool hasFramebufferObjects() {
    return glMajorVersion() >= 3;
}

// Makes the texture anew when the reduced frame no longer fits it; only after a resize.
void fitTexture(ScaledView& view) {
    if (view.texture == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        view.texture = name;
        view.powersOfTwo = !takesAnyTextureSize();
        view.program = buildStretchProgram();
        view.textureWidth = 0;
        view.textureHeight = 0;
        if (hasFramebufferObjects()) {
            GLuint framebuffer = 0;
            glGenFramebuffers(1, &framebuffer);
            view.framebuffer = framebuffer;
        }
    }
    int width = view.drawnWidth;
    int height = view.drawnHeight;
    if (view.powersOfTwo) {
        // One texel to spare on the right and at the top, for the copied edge.
        width = powerOfTwoAtLeast(width + 1);
        height = powerOfTwoAtLeast(height + 1);
    }
    if (view.textureWidth == width && view.textureHeight == height) {
        return;
    }
    glBindTexture(GL_TEXTURE_2D, view.texture);
    allocateStretchedTexture(width, height);
    view.textureWidth = width;
    view.textureHeight = height;
    if (view.framebuffer != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, view.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, view.texture,
                               0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            GLuint framebuffer = view.framebuffer;
            glDeleteFramebuffers(1, &framebuffer);
            view.framebuffer = 0;
        }
    }
}

bool drawsIntoTexture(const ScaledView& view) {
    return view.framebuffer != 0 && !view.withoutFramebuffer;
}

void copyFrameIntoTexture(const ScaledView& view) {
    glBindTexture(GL_TEXTURE_2D, view.texture);
    glReadBuffer(GL_BACK);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, view.drawnWidth, view.drawnHeight);
    if (view.textureWidth > view.drawnWidth) {
        // The filter reads one texel past the frame's last column and row: let it read them again.
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, view.drawnWidth, 0, view.drawnWidth - 1, 0, 1,
                            view.drawnHeight);
    }
    if (view.textureHeight > view.drawnHeight) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, view.drawnHeight, 0, view.drawnHeight - 1,
                            view.drawnWidth, 1);
    }
}

void drawOverTheView(const ScaledView& view) {
    const float right = float(view.drawnWidth) / float(view.textureWidth);
    const float top = float(view.drawnHeight) / float(view.textureHeight);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    drawViewQuad(right, top);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace

void beginScaledFrame(ScaledView& view, int drawnWidth, int drawnHeight) {
    view.drawnWidth = drawnWidth;
    view.drawnHeight = drawnHeight;
    fitTexture(view);
    glViewport(0, 0, drawnWidth, drawnHeight);
    if (drawsIntoTexture(view)) {
        // Drawn straight into the texture, the frame needs no copy: at 3840 x 2160 the copy was
        // two milliseconds of the frame's, on one thread while the others waited.
        glBindFramebuffer(GL_FRAMEBUFFER, view.framebuffer);
        return;
    }
    // The clear, too, keeps to the corner: the rest of the back buffer is drawn over whole.
    glScissor(0, 0, drawnWidth, drawnHeight);
    glEnable(GL_SCISSOR_TEST);
}

void finishScaledFrame(ScaledView& view, int viewWidth, int viewHeight) {
    if (drawsIntoTexture(view)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, view.texture);
    } else {
        glDisable(GL_SCISSOR_TEST);
        copyFrameIntoTexture(view);
    }
    // The stretched frame replaces every pixel: no blending, depth, culling or clipping, and the
    // texture's colour as it is.
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glViewport(0, 0, viewWidth, viewHeight);
    const bool throughProgram = view.program != 0 && !view.withoutProgram;
    if (throughProgram) {
        glUseProgram(view.program);
    }
    drawOverTheView(view);
    if (throughProgram) {
        glUseProgram(0);
    }
    glPopAttrib();
}

void drawViewQuad(float right, float top) {
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(right, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(right, top);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, top);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
}

void releaseScaledView(ScaledView& view) {
    if (view.texture != 0) {
        GLuint name = view.texture;
        glDeleteTextures(1, &name);
    }
    if (view.program != 0) {
        glDeleteProgram(view.program);
    }
    if (view.framebuffer != 0) {
        GLuint framebuffer = view.framebuffer;
        glDeleteFramebuffers(1, &framebuffer);
    }
    view = ScaledView{};
}
