// The stored pictures a run's first scene shows, decoded on a thread of their own while SDL's
// video system starts: a scene's loadPicture then takes the decoded pixels instead of decoding
// them again, and only uploads.
// Each picture is taken once; a later scene (after F1, say) decodes its own as before.
#pragma once

#include "imaging/picture.h"

// Starts decoding the stored pictures of those names (at most four, the strings outliving the
// decode), one after another. A new start ends the one before, freeing what it left untaken.
void startDecodingPictures(const char* const* names, int count);

// The picture of that name as the decode left it, moved into picture with its pixels: waits for
// its decode to end if it has not. False, with picture untouched, when no decode of that name was
// started, it was taken already, or it failed; the caller then decodes it itself.
bool takeDecodedPicture(Picture& picture, const char* name);

// Waits for the decode to end; what was decoded stays to be taken.
void awaitDecodedPictures();

// Waits for the decode to end and frees whatever was not taken.
void finishDecodingPictures();
