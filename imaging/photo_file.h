// Reading a photograph file and making its texels: everything but the upload, on any thread.
#pragma once

#include <cstdint>
#include <string>

#include "imaging/photo_outcome.h"

struct PhotoTexels;

// Refused on any failure, with a short reason: the file cannot be opened or read, is no regular
// file, is too large, or is no picture this program can show. Abandoned, with no reason, once
// stop (which may be null) is set.
PhotoOutcome preparePhoto(const std::string& path, std::uint32_t textureSide, PhotoTexels& texels,
                          std::string& reason, const DecodeStop* stop = nullptr);

// The one line that tells the user a photograph was left out: "glimmerdale: PATH: REASON".
void reportPhotoFailure(const std::string& path, const std::string& reason);
