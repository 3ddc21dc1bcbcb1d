// Making a picture's mipmapped texture in the current GL context.
#include "imaging/picture_texture.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>

bool takeGLErrors() {
    bool raised = false;
    // GL keeps one flag per kind of error; a lost context may raise one at every call, so the
    // loop is bounded.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
        raised = true;
    }
    return raised;
}

void releasePictureTexture(Picture& picture) {
    if (picture.texture != 0) {
        GLuint name = picture.texture;
        glDeleteTextures(1, &name);
        picture.texture = 0;
    }
}

bool uploadPictureTexture(Picture& picture) {
    // Errors left by earlier calls are not this upload's.
    takeGLErrors();
    const GLint components = picture.bitsPerPixel / 8;
    // The stored pictures' rows are all multiples of four bytes, which GL's default alignment
    // reads without gaps; any other picture needs byte alignment to be read as it lies.
    const bool packedRows = (std::size_t(components) * picture.width) % 4 != 0;
    if (packedRows) {
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }

    // Fixed on purpose, call for call (tests/imaging/texture_calls_tests.cpp pins the order): the
    // wrap and filter modes set first are overwritten later, and the base level is given twice,
    // by glTexImage2D and again by gluBuild2DMipmaps.
    GLuint name = 0;
    glGenTextures(1, &name);
    picture.texture = name;
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLenum format = picture.bitsPerPixel == 24 ? GL_RGB : GL_ALPHA;
    const GLsizei width = GLsizei(picture.width);
    const GLsizei height = GLsizei(picture.height);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                 picture.pixels);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint built = gluBuild2DMipmaps(GL_TEXTURE_2D, GLint(format), width, height, format,
                                          GL_UNSIGNED_BYTE, picture.pixels);
    // The mode belongs to the texture unit: every tile drawn later is modulated by its colour.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    if (packedRows) {
        glPopClientAttrib();
    }
    std::free(picture.pixels);
    picture.pixels = nullptr;
    // A texture GL refused would be incomplete, and an incomplete texture draws as a white
    // square; without one the tile draws nothing.
    if (built != 0 || takeGLErrors()) {
        releasePictureTexture(picture);
        return false;
    }
    return true;
}
