// HEIF (HEIC and AVIF) and JPEG XL photographs the tests and benchmarks make for themselves
// through the formats' own encoders, libheif's and libjxl's, from one RGBA picture: at 8 bits or
// more, with alpha when the picture has any, and turned or mirrored by each format's own record.
#pragma once

#include "support/photo_fixtures.h"

struct HeifOptions {
    bool avif = false;              // AV1 in place of HEVC
    int bitDepth = 8;               // 8, 10 or 12
    int orientation = 1;            // as Exif numbers them, stored as irot and imir properties
    int exifOrientation = 0;        // the orientation tag of an Exif block beside it, 0 for none
    const char* takenAt = nullptr;  // the same block's DateTimeOriginal, "YYYY:MM:DD HH:MM:SS"
    bool lossless = false;          // full-range RGB samples, nothing lost
    int quality = 90;               // of a lossy picture
};
// Alpha is stored when any pixel of the picture is not opaque.
PhotoBytes encodePhotoHeif(const RgbaPicture& picture, const HeifOptions& options);

struct JxlOptions {
    int bitDepth = 8;     // 8 or 16
    int orientation = 1;  // as Exif numbers them, stored in the codestream's header
    bool lossless = false;
    bool container = false;  // the codestream in the file format's boxes
    // An Exif box's DateTimeOriginal, "YYYY:MM:DD HH:MM:SS", the box after the codestream (which
    // puts the codestream in boxes too); compressed by libjxl's Brotli when asked.
    const char* takenAt = nullptr;
    bool compressExif = false;
};
// Alpha is stored when any pixel of the picture is not opaque.
PhotoBytes encodePhotoJxl(const RgbaPicture& picture, const JxlOptions& options);
