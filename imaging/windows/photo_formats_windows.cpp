// HEIC, AVIF and JPEG XL on Windows: the Windows build has neither libheif nor libjxl (nor the
// Brotli decoder for a JPEG XL file's compressed Exif block), so no file is taken for one of
// them, and such a file is told as a picture of no kind the program reads.
#include "imaging/brotli_block.h"
#include "imaging/heif_photo.h"
#include "imaging/jxl_photo.h"

PhotoOutcome decodeHeifSquare(const std::uint8_t*, std::size_t, std::uint32_t, std::uint64_t,
                              const DecodeStop*, SquareShrinker&, char (&)[photoReasonSize],
                              const HeifGridProbe*) {
    return PhotoOutcome::Refused;
}

bool isHeifSignature(const std::uint8_t*, std::size_t) {
    return false;
}

std::uint64_t heifWholePictureBytes(std::uint64_t, int, bool, bool) {
    return 0;
}

bool isHevcBrand(const std::uint8_t*, std::size_t) {
    return false;
}

bool heifCaptureTime(const char*, std::int64_t&) {
    return false;
}

PhotoOutcome decodeJxlSquare(const std::uint8_t*, std::size_t, std::uint32_t, std::uint64_t,
                             const DecodeStop*, SquareShrinker&, char (&)[photoReasonSize]) {
    return PhotoOutcome::Refused;
}

bool isJxlSignature(const std::uint8_t*, std::size_t) {
    return false;
}

bool inflateBrotliBlock(const std::uint8_t*, std::size_t, std::size_t, std::vector<std::uint8_t>&) {
    return false;
}
