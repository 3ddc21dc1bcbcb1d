#include "imaging/photo_square.h"

#include <cstring>
#include <new>

#include "imaging/exif_orientation.h"
#include "imaging/jpeg_photo.h"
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

}  // namespace

bool looksLikePhoto(const std::uint8_t* data, std::size_t size) {
    return isJpegSignature(data, size) || isPngSignature(data, size) || isWebpSignature(data, size);
}

PhotoOutcome decodePhotoSquare(const std::uint8_t* data, std::size_t size, std::uint32_t side,
                               PhotoSquare& square, std::string& reason, std::uint64_t pixelLimit,
                               const DecodeStop* stop) {
    const bool jpeg = isJpegSignature(data, size);
    const bool png = isPngSignature(data, size);
    if (!jpeg && !png && !isWebpSignature(data, size)) {
        reason = photoNotAPicture;
        return PhotoOutcome::Refused;
    }
    SquareShrinker shrinker{};
    int orientation = uprightOrientation;
    char message[photoReasonSize] = {};
    const PhotoOutcome outcome =
        jpeg  ? decodeJpegSquare(data, size, side, pixelLimit, stop, shrinker, orientation, message)
        : png ? decodePngSquare(data, size, side, pixelLimit, stop, shrinker, message)
              : decodeWebpSquare(data, size, side, pixelLimit, stop, shrinker, message);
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
