// Making a photograph's texture in the current GL context from its prepared texels, with the
// texture parameters of the stored pictures: at once, or a piece in each frame, so that no frame
// carries a whole upload.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/picture.h"

struct PhotoTexels;

// The side of the photographs' textures for the current GL context: photoTextureSide of its
// largest texture. The owner of the photographs starts their supply with it.
std::uint32_t largestPhotoTextureSide();

// Fills the record as a loaded 24-bit picture of the texels' side, its texture bound. False when
// GL refuses the texture: no texture is left then, and the record's texture is 0.
bool uploadPhotoTexture(const PhotoTexels& texels, Picture& picture);

// A photograph's texture being made over several frames.
struct PhotoUpload {
    Picture picture;            // the texture as made so far; texture 0 while none is begun
    const PhotoTexels* texels;  // the source; it must stay untouched until the upload is done
    int level;                  // the mipmap level whose rows go next
    std::uint32_t row;          // the next row of that level
    bool complete;              // every level holds its texels
};

// Makes the texture with its parameters and room for every level, and no texels yet. False when
// GL refuses it: nothing is left then.
bool beginPhotoUpload(PhotoUpload& upload, const PhotoTexels& texels);
// Uploads the next rows, about byteBudget bytes of them (at least one row). True once the
// texture is complete; false while rows remain, or when GL refused them: the texture is then
// released and the upload left empty.
bool continuePhotoUpload(PhotoUpload& upload, std::size_t byteBudget);
