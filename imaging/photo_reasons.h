// The program's own words for why a photograph is left out. The libraries' messages are never
// shown: each is told in one of these, so that every line on the standard error stream speaks
// the same way.
#pragma once

constexpr const char* photoNotAPicture = "not a JPEG, PNG, WebP, HEIF or JPEG XL picture";
constexpr const char* photoEndsEarly = "the file ends early";
constexpr const char* photoDamaged = "the picture data is damaged";
constexpr const char* photoUnsupported = "a kind of JPEG this program cannot show";
constexpr const char* photoWebpUnsupported = "a kind of WebP this program cannot show";
constexpr const char* photoHeifUnsupported = "a kind of HEIF this program cannot show";
constexpr const char* photoJxlUnsupported = "a kind of JPEG XL this program cannot show";
constexpr const char* photoOutOfMemory = "out of memory";
constexpr const char* photoTooManyScans = "too many scans in a progressive JPEG";
constexpr const char* photoDecodeTooLarge =
    "the picture needs more memory to decode than this program gives it";

// Every fixed phrase above, for the tests that hold the decoders to them. The reasons that name
// a size ("W x H pixels is more than this program takes") are not among them.
constexpr const char* photoFixedReasons[] = {
    photoNotAPicture,     photoEndsEarly,      photoDamaged,        photoUnsupported,
    photoOutOfMemory,     photoTooManyScans,   photoDecodeTooLarge, photoWebpUnsupported,
    photoHeifUnsupported, photoJxlUnsupported,
};
