/*
 * Turns a text's coverage into an alpha texture and blends it over the finished view with
 * fixed-function OpenGL. The overlay's texture name carries the state between calls: making sets
 * it last, drawing does nothing while it is 0, and releasing sets it back to 0. All three need the
 * GL context that owns the texture to be current.
 */
#include "scene/text_overlay.h"

#include <GL/gl.h>

#include <vector>

#include "imaging/picture_texture.h"
#include "imaging/text_image.h"
#include "scene/gl_version.h"

namespace {

constexpr int viewMargin = 16;       // pixels between the box and the view's edges
constexpr float boxOpacity = 0.65f;  // of the black under the text

}  // namespace

bool makeTextOverlay(TextOverlay& overlay, const TextImage& image) {
    // Frees the texture of an earlier text, so the overlay must come in zeroed or already made.
    // Every failure below then leaves the name 0.
    releaseTextOverlay(overlay);
    if (image.width <= 0 || image.height <= 0) {
        return false;
    }
    // OpenGL 1.1 takes textures of powers of two only: the text lies in the corner of one.
    overlay.textureWidth = powerOfTwoAtLeast(image.width);
    overlay.textureHeight = powerOfTwoAtLeast(image.height);
    std::vector<std::uint8_t> texels(
        std::size_t(overlay.textureWidth) * std::size_t(overlay.textureHeight), 0);
    // Row by row, since the strides differ: with 300 pixels in a 512-texel side, row 2 is read
    // from 600 and written at 1024.
    for (int y = 0; y < image.height; ++y) {
        std::copy(image.alpha.begin() + std::ptrdiff_t(y) * image.width,
                  image.alpha.begin() + std::ptrdiff_t(y + 1) * image.width,
                  texels.begin() + std::ptrdiff_t(y) * overlay.textureWidth);
    }
    takeGLErrors();  // earlier calls' errors are not this upload's
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are packed tightly; under the default alignment of 4 a side of 1 or 2 texels would be
    // read with padding that texels lacks.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Texels fall one to one on pixels, and the default minifying filter would need mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, overlay.textureWidth, overlay.textureHeight, 0,
                 GL_ALPHA, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return false;
    }
    overlay.texture = name;
    overlay.width = image.width;
    overlay.height = image.height;
    return true;
}

void drawTextOverlay(const TextOverlay& overlay, int viewWidth, int viewHeight) {
    if (overlay.texture == 0 || viewWidth <= 0 || viewHeight <= 0) {
        return;
    }
    // Attributes do not include the matrices themselves, hence the separate pushes below.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(0, 0, viewWidth, viewHeight);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Pixels, y down from the view's top, as the text image is laid out.
    glOrtho(0.0, viewWidth, viewHeight, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // A clip plane left enabled would cut the box and text.
    for (int plane = 0; plane < 6; ++plane) {
        glDisable(GLenum(GL_CLIP_PLANE0 + plane));
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float left = float(viewMargin);
    // A view 576 high and a text of 100 give 460 to 560; a text too tall loses its top rows.
    const float top = float(viewHeight - viewMargin - overlay.height);
    const float right = left + float(overlay.width);
    const float bottom = top + float(overlay.height);
    glDisable(GL_TEXTURE_2D);
    glColor4f(0.0f, 0.0f, 0.0f, boxOpacity);
    glBegin(GL_QUADS);
    glVertex2f(left, top);
    glVertex2f(right, top);
    glVertex2f(right, bottom);
    glVertex2f(left, bottom);
    glEnd();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, overlay.texture);
    // An alpha texture leaves the colour white and scales only its opacity by the coverage.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Stops at the text's edge, short of the padding: 300 / 512 is about 0.586.
    const float s = float(overlay.width) / float(overlay.textureWidth);
    const float t = float(overlay.height) / float(overlay.textureHeight);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(left, top);
    glTexCoord2f(s, 0.0f);
    glVertex2f(right, top);
    glTexCoord2f(s, t);
    glVertex2f(right, bottom);
    glTexCoord2f(0.0f, t);
    glVertex2f(left, bottom);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void releaseTextOverlay(TextOverlay& overlay) {
    if (overlay.texture != 0) {
        GLuint name = overlay.texture;
        glDeleteTextures(1, &name);
    }
    overlay = TextOverlay{};
}
