// The decode can be left by longjmp from libpng's error routine, from our own refusals and from
// the stop, so the frame that sets the trap holds only plain C records; the row buffers hang off
// the trap record and are freed by hand.
// An interlaced picture is not put together first: each pass's pixels go to the shrinker where
// they lie, so no picture is ever held whole.
#include "imaging/png_photo.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "imaging/photo_reasons.h"
#include "imaging/square_shrinker.h"

namespace {

struct PngPhotoRead {
    const std::uint8_t* data;      // the whole file
    std::size_t size;              // bytes in it
    std::size_t at;                // bytes read so far
    png_bytep row;                 // one row as libpng gives it: RGBA, 8 bits
    png_bytep rgb;                 // the same row laid over black
    const DecodeStop* stop;        // asks the decode to be left; may be null
    bool abandoned;                // left because the stop was asked
    char reason[photoReasonSize];  // why it failed
};

// Leaves the decode with the program's own reason.
[[noreturn]] void refuse(png_structp png, PngPhotoRead& read, const char* reason) {
    std::snprintf(read.reason, sizeof read.reason, "%s", reason);
    png_longjmp(png, 1);
}

// Looked at between rows: a row of the largest picture is a few milliseconds at most.
void leaveIfStopped(png_structp png, PngPhotoRead& read) {
    if (read.stop != nullptr && read.stop->load(std::memory_order_relaxed)) {
        read.abandoned = true;
        png_longjmp(png, 1);
    }
}

void readBytes(png_structp png, png_bytep out, png_size_t length) {
    PngPhotoRead& read = *static_cast<PngPhotoRead*>(png_get_io_ptr(png));
    if (length > read.size - read.at) {
        refuse(png, read, photoEndsEarly);
    }
    std::memcpy(out, read.data + read.at, length);
    read.at += length;
}

// libpng's own errors ("IDAT: CRC error", "bad adaptive filter value", "Invalid IHDR data") are
// told in the program's words: a file libpng cannot read is a damaged file to the user.
[[noreturn]] void trapError(png_structp png, png_const_charp message) {
    PngPhotoRead& read = *static_cast<PngPhotoRead*>(png_get_error_ptr(png));
    const bool memory = strcasestr(message, "memory") != nullptr;
    refuse(png, read, memory ? photoOutOfMemory : photoDamaged);
}

// Chunks the program never reads are passed over as they come, a few kilobytes at a time,
// without being stored: libpng would otherwise allocate (and clear) what a text, profile or
// Exif chunk claims to hold, up to 2 GiB, before finding that the file is shorter. Its check of
// the claim is only a warning here.
void skipChunksNeverRead(png_structp png) {
    // A negative count names every ancillary chunk libpng knows but tRNS, which the program
    // needs; chunks it does not know are passed over too.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_malloc_max(png, pngChunkByteLimit);
    png_set_chunk_cache_max(png, 16);
}

// Warnings are about metadata (colour profiles, text chunks) that a photograph's pixels never
// depend on; damage to the pixels is an error.
void ignoreWarning(png_structp, png_const_charp) {}

void releaseRead(png_structp& png, png_infop& info, PngPhotoRead& read) {
    png_free(png, read.row);
    png_free(png, read.rgb);
    read.row = nullptr;
    read.rgb = nullptr;
    png_destroy_read_struct(&png, &info, nullptr);
}

// Every kind of PNG becomes 8-bit RGBA.
void requestRgba(png_structp png, png_infop info) {
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    if (depth == 16) {
        png_set_scale_16(png);
    }
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if ((type & PNG_COLOR_MASK_ALPHA) == 0) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
}

void overBlack(const png_byte* rgba, png_bytep rgb, std::uint32_t count) {
    for (std::uint32_t x = 0; x < count; ++x) {
        const unsigned alpha = rgba[x * 4 + 3];
        for (int c = 0; c < 3; ++c) {
            rgb[x * 3 + c] = png_byte((rgba[x * 4 + c] * alpha + 127) / 255);
        }
    }
}

void readPass(png_structp png, PngPhotoRead& read, SquareShrinker& shrinker, std::uint32_t width,
              std::uint32_t height, int pass) {
    const std::uint32_t rows = PNG_PASS_ROWS(height, pass);
    const std::uint32_t columns = PNG_PASS_COLS(width, pass);
    if (rows == 0 || columns == 0) {
        return;  // libpng skips an empty pass too
    }
    for (std::uint32_t r = 0; r < rows; ++r) {
        leaveIfStopped(png, read);
        png_read_row(png, read.row, nullptr);
        overBlack(read.row, read.rgb, columns);
        const std::uint32_t y = PNG_PASS_START_ROW(pass) + (r << PNG_PASS_ROW_SHIFT(pass));
        shrinkRow(shrinker, y, read.rgb, PNG_PASS_START_COL(pass), 1u << PNG_PASS_COL_SHIFT(pass),
                  columns);
    }
}

// Everything the decode changes lives in the caller's frame, so the values seen after a jump back
// here are the last ones stored.
bool readPicture(png_structp png, png_infop info, PngPhotoRead& read, std::uint32_t side,
                 std::uint64_t pixelLimit, SquareShrinker& shrinker) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_read_fn(png, &read, readBytes);
    skipChunksNeverRead(png);
    png_read_info(png, info);
    const std::uint32_t width = png_get_image_width(png, info);
    const std::uint32_t height = png_get_image_height(png, info);
    if (std::uint64_t(width) * height > pixelLimit) {
        char message[photoReasonSize];
        std::snprintf(message, sizeof message, "%u x %u pixels is more than this program takes",
                      width, height);
        refuse(png, read, message);
    }
    requestRgba(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    png_read_update_info(png, info);
    if (!beginSquareShrink(shrinker, width, height, side)) {
        refuse(png, read, photoOutOfMemory);
    }
    read.row = static_cast<png_bytep>(png_malloc(png, png_get_rowbytes(png, info)));
    read.rgb = static_cast<png_bytep>(png_malloc(png, png_alloc_size_t(width) * 3));
    if (interlaced) {
        for (int pass = 0; pass < 7; ++pass) {
            readPass(png, read, shrinker, width, height, pass);
        }
    } else {
        for (std::uint32_t y = 0; y < height; ++y) {
            leaveIfStopped(png, read);
            png_read_row(png, read.row, nullptr);
            overBlack(read.row, read.rgb, width);
            shrinkRow(shrinker, y, read.rgb, 0, 1, width);
        }
    }
    return true;
}

}  // namespace

PhotoOutcome decodePngSquare(const std::uint8_t* data, std::size_t size, std::uint32_t side,
                             std::uint64_t pixelLimit, const DecodeStop* stop,
                             SquareShrinker& shrinker, char (&reason)[photoReasonSize]) {
    PngPhotoRead read{data, size, 0, nullptr, nullptr, stop, false, {}};
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, trapError, ignoreWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(reason, sizeof reason, "%s", photoOutOfMemory);
        return PhotoOutcome::Refused;
    }
    const bool decoded = readPicture(png, info, read, side, pixelLimit, shrinker);
    releaseRead(png, info, read);
    if (decoded) {
        return PhotoOutcome::Made;
    }
    if (read.abandoned) {
        return PhotoOutcome::Abandoned;
    }
    std::memcpy(reason, read.reason, sizeof reason);
    return PhotoOutcome::Refused;
}
