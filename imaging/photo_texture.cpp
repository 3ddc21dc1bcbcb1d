#include "imaging/photo_texture.h"

#include <GL/gl.h>

#include <algorithm>

#include "imaging/mirrored_texels.h"
#include "imaging/picture_texture.h"

namespace {

// A new texture, bound, ready for its levels. The mipmapping filter comes before the first level:
// Mesa then gives the texture one block of storage for all its levels at once. With a plain
// filter it holds each level apart and gathers them in the first frame that draws with the
// texture, the frame of a restart.
GLuint newPhotoTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;
}

// The state the built-in pictures' textures end with, so that a photo tile draws as they do.
void finishPhotoTexture() {
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

}  // namespace

bool uploadPhotoTexture(const PhotoTexels& texels, Picture& picture) {
    takeGLErrors();
    // The smallest levels' rows are shorter than GL's default alignment of four bytes.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLuint name = newPhotoTexture();
    std::uint32_t levelSide = texels.side;
    for (int level = 0; levelSide > 0 && !texels.bytes.empty(); ++level) {
        const std::uint8_t* data = texelLevel(texels, level, levelSide);
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGB, GLsizei(levelSide), GLsizei(levelSide), 0,
                     GL_RGB, GL_UNSIGNED_BYTE, data);
        if (levelSide == 1) {
            break;
        }
    }
    finishPhotoTexture();
    glPopClientAttrib();

    picture.pixels = nullptr;
    picture.bitsPerPixel = 24;
    picture.width = texels.side;
    picture.height = texels.side;
    picture.texture = name;
    if (texels.bytes.empty() || takeGLErrors()) {
        releasePictureTexture(picture);
        return false;
    }
    return true;
}

bool beginPhotoUpload(PhotoUpload& upload, const PhotoTexels& texels) {
    upload = PhotoUpload{};
    if (texels.bytes.empty()) {
        return false;
    }
    takeGLErrors();
    const GLuint name = newPhotoTexture();
    for (std::uint32_t side = texels.side, level = 0; side > 0; side /= 2, ++level) {
        glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGB, GLsizei(side), GLsizei(side), 0, GL_RGB,
                     GL_UNSIGNED_BYTE, nullptr);
    }
    finishPhotoTexture();
    upload.picture.bitsPerPixel = 24;
    upload.picture.width = texels.side;
    upload.picture.height = texels.side;
    upload.picture.texture = name;
    upload.texels = &texels;
    if (takeGLErrors()) {
        releasePictureTexture(upload.picture);
        upload = PhotoUpload{};
        return false;
    }
    return true;
}

bool continuePhotoUpload(PhotoUpload& upload, std::size_t byteBudget) {
    if (upload.picture.texture == 0 || upload.complete) {
        return upload.complete;
    }
    glBindTexture(GL_TEXTURE_2D, upload.picture.texture);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::size_t sent = 0;
    while (!upload.complete && (sent == 0 || sent < byteBudget)) {
        std::uint32_t side = 0;
        const std::uint8_t* level = texelLevel(*upload.texels, upload.level, side);
        const std::size_t rowBytes = std::size_t(side) * 3;
        const std::uint32_t rows = std::uint32_t(std::min<std::size_t>(
            side - upload.row, std::max<std::size_t>(1, (byteBudget - sent) / rowBytes)));
        glTexSubImage2D(GL_TEXTURE_2D, upload.level, 0, GLint(upload.row), GLsizei(side),
                        GLsizei(rows), GL_RGB, GL_UNSIGNED_BYTE, level + upload.row * rowBytes);
        sent += rows * rowBytes;
        upload.row += rows;
        if (upload.row == side) {
            upload.row = 0;
            ++upload.level;
            upload.complete = side == 1;
        }
    }
    glPopClientAttrib();
    if (takeGLErrors()) {
        releasePictureTexture(upload.picture);
        upload = PhotoUpload{};
        return false;
    }
    return upload.complete;
}

std::uint32_t largestPhotoTextureSide() {
    GLint largestTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestTexture);
    return photoTextureSide(largestTexture);
}
