#include "imaging/photo_square.h"

#include <cstring>
#include <new>

#include "imaging/exif_orientation.h"
#include "imaging/heif_photo.h"
#include "imaging/jpeg_photo.h"
#include "imaging/jxl_photo.h"
#include "imaging/photo_reasons.h"
#include "imaging/png_photo.h"
#include "imaging/square_shrinker.h"
#include "imaging/webp_photo.h"

namespace {

bool startsWith(const std::uint8_t* data, std::size_t size, const char* signature,
                std::size_t length) {
    return size >= length && std::memcmp(data, signature, length) == 0;
}

bool isJpegSignature(const std::uint8_t* data, std::size_t size) {
    return startsWith(data, size, "\xFF\xD8\xFF", 3);
}

bool isPngSignature(const std::uint8_t* data, std::size_t size) {
    return startsWith(data, size, "\x89PNG\r\n\x1A\n", 8);
}

PhotoOutcome decodeBySignature(const std::uint8_t* data, std::size_t size, std::uint32_t side,
                               std::uint64_t pixelLimit, const DecodeStop* stop,
                               SquareShrinker& shrinker, int& orientation,
                               char (&message)[photoReasonSize]) {
    if (isJpegSignature(data, size)) {
        return decodeJpegSquare(data, size, side, pixelLimit, stop, shrinker, orientation, message);
    }
    if (isPngSignature(data, size)) {
        return decodePngSquare(data, size, side, pixelLimit, stop, shrinker, message);
    }
    if (isWebpSignature(data, size)) {
        return decodeWebpSquare(data, size, side, pixelLimit, stop, shrinker, message);
    }
    if (isHeifSignature(data, size)) {
        return decodeHeifSquare(data, size, side, pixelLimit, stop, shrinker, message);
    }
    return decodeJxlSquare(data, size, side, pixelLimit, stop, shrinker, message);
}

}  // namespace

bool looksLikePhoto(const std::uint8_t* data, std::size_t size) {
    return isJpegSignature(data, size) || isPngSignature(data, size) ||
           isWebpSignature(data, size) || isHeifSignature(data, size) || isJxlSignature(data, size);
}

PhotoOutcome decodePhotoSquare(const std::uint8_t* data, std::size_t size, std::uint32_t side,
                               PhotoSquare& square, std::string& reason, std::uint64_t pixelLimit,
                               const DecodeStop* stop) {
    if (!looksLikePhoto(data, size)) {
        reason = photoNotAPicture;
        return PhotoOutcome::Refused;
    }
    SquareShrinker shrinker{};
    // Only a JPEG's orientation is turned here: the other decoders stand their pictures upright
    // themselves, by their formats' own records (and a HEIF's Exif block is never read, so its
    // turn is not made twice).
    int orientation = uprightOrientation;
    char message[photoReasonSize] = {};
    const PhotoOutcome outcome =
        decodeBySignature(data, size, side, pixelLimit, stop, shrinker, orientation, message);
    if (outcome != PhotoOutcome::Made) {
        reason = message;
        return outcome;
    }
    try {
        const std::size_t bytes = std::size_t(side) * side * 3;
        square.side = side;
        square.pixels.resize(bytes);
        std::vector<std::uint8_t> spare(bytes);
        if (shrinker.side < side) {
            finishSquareShrink(shrinker, spare.data());
            enlargeSquare(spare.data(), shrinker.side, square.pixels.data(), side);
        } else {
            finishSquareShrink(shrinker, square.pixels.data());
        }
        orientSquare(square.pixels.data(), spare.data(), side, orientation);
    } catch (const std::bad_alloc&) {
        reason = photoOutOfMemory;
        return PhotoOutcome::Refused;
    }
    return PhotoOutcome::Made;
}
