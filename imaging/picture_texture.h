// Making a picture's mipmapped texture in the current GL context, and deleting it.
#pragma once

#include "imaging/picture.h"

// Makes the texture from the decoded pixels and releases them. False when GL refuses the
// texture: none is left then, and the record's texture is 0.
bool uploadPictureTexture(Picture& picture);

// Deletes the record's texture, if any, in the current context, and clears it.
void releasePictureTexture(Picture& picture);

// Takes the GL errors raised so far, so that the next look sees only what follows. True when
// there were any.
bool takeGLErrors();
