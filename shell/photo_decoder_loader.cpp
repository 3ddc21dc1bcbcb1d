// The program's HEIC, AVIF and JPEG XL decoders and its Brotli block reader, reached through
// the photographs' decoder module (imaging/photo_decoder_table.h), which the first photograph
// of those kinds loads: libheif, libjxl and the libraries they bring (the HEVC and AV1 decoders,
// Highway, Little CMS) cost every start that links them their loading and binding, though most
// runs never meet such a file. Linked into the program alone, in place of the decoders
// themselves, which the tests and the fuzzers link directly (imaging/CMakeLists.txt). It is the
// shell's since it is the program's choice of how it is put together, and it shares the
// recorder's lookup (shell/program_module.h); it knows no window.
#include <cstdio>
#include <string>

#include "imaging/brotli_block.h"
#include "imaging/heif_photo.h"
#include "imaging/jxl_photo.h"
#include "imaging/photo_decoder_table.h"
#include "shell/program_module.h"

namespace {

constexpr const char* moduleFile = "glimmerdale-photos.so";

struct LoadedDecoders {
    const PhotoDecoderTable* table = nullptr;  // null when the module could not be loaded
    std::string failure;                       // why, as each refused photograph tells it
};

LoadedDecoders loadDecoders() {
    LoadedDecoders loaded;
    std::string reasons;
    const auto entry = reinterpret_cast<PhotoDecoderEntry>(
        programModuleEntry(moduleFile, photoDecoderEntryName, reasons));
    const PhotoDecoderTable* table = entry != nullptr ? entry() : nullptr;
    if (table != nullptr && table->tableSize == sizeof(PhotoDecoderTable)) {
        loaded.table = table;
    } else {
        loaded.failure =
            "cannot load the photograph decoders: " +
            (entry == nullptr ? reasons
                              : std::string(moduleFile) + " is of another build of the program");
    }
    // A refusal's reason holds photoReasonSize bytes: the places' reasons that fit, whole.
    const std::size_t cut = loaded.failure.rfind("; ", photoReasonSize - 1);
    if (loaded.failure.size() >= photoReasonSize && cut != std::string::npos) {
        loaded.failure.resize(cut);
    }
    return loaded;
}

// Loaded once, on whichever thread first asks (the photographs' worker, or the main thread as
// it orders them by date); a module that cannot be loaded is not tried again, and every
// photograph that needs it is refused with the same reason.
const LoadedDecoders& decoders() {
    static const LoadedDecoders loaded = loadDecoders();
    return loaded;
}

PhotoOutcome refuse(char (&reason)[photoReasonSize]) {
    std::snprintf(reason, sizeof reason, "%s", decoders().failure.c_str());
    return PhotoOutcome::Refused;
}

}  // namespace

PhotoOutcome decodeHeifSquare(const std::uint8_t* data, std::size_t size, std::uint32_t side,
                              std::uint64_t pixelLimit, const DecodeStop* stop,
                              SquareShrinker& shrinker, char (&reason)[photoReasonSize],
                              const HeifGridProbe* probe) {
    const PhotoDecoderTable* table = decoders().table;
    return table == nullptr ? refuse(reason)
                            : table->decodeHeifSquare(data, size, side, pixelLimit, stop, shrinker,
                                                      reason, probe);
}

PhotoOutcome decodeJxlSquare(const std::uint8_t* data, std::size_t size, std::uint32_t side,
                             std::uint64_t pixelLimit, const DecodeStop* stop,
                             SquareShrinker& shrinker, char (&reason)[photoReasonSize]) {
    const PhotoDecoderTable* table = decoders().table;
    return table == nullptr
               ? refuse(reason)
               : table->decodeJxlSquare(data, size, side, pixelLimit, stop, shrinker, reason);
}

// Without the module a photograph is dated by its file, as one without an Exif block is; its
// decode tells the reason.
bool heifCaptureTime(const char* path, std::int64_t& seconds) {
    const PhotoDecoderTable* table = decoders().table;
    return table != nullptr && table->heifCaptureTime(path, seconds);
}

bool inflateBrotliBlock(const std::uint8_t* data, std::size_t size, std::size_t limit,
                        std::vector<std::uint8_t>& block) {
    const PhotoDecoderTable* table = decoders().table;
    return table != nullptr && table->inflateBrotliBlock(data, size, limit, block);
}
