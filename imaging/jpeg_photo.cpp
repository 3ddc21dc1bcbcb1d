// The decode can be left by longjmp from the library's error routine, from its warnings, from
// the scan count's check and from the stop, so the frame that sets the trap holds only plain C
// records; the shrinker it fills lives with the caller.
#include "imaging/jpeg_photo.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "imaging/exif_orientation.h"
#include "imaging/jpeg_library.h"
#include "imaging/memory_source.h"
#include "imaging/photo_reasons.h"
#include "imaging/resource_block.h"
#include "imaging/square_shrinker.h"

namespace {

struct JpegPhotoTrap {
    jpeg_error_mgr manager;        // first, so the decompressor's err pointer is the trap
    jpeg_progress_mgr progress;    // counts the scans of a progressive picture, looks at the stop
    std::jmp_buf trapPoint;        // where every failure returns to
    const DecodeStop* stop;        // asks the decode to be left; may be null
    bool abandoned;                // left because the stop was asked
    char reason[photoReasonSize];  // why it failed
};

JpegPhotoTrap& trapOf(j_common_ptr info) {
    return *reinterpret_cast<JpegPhotoTrap*>(info->err);
}

[[noreturn]] void failWith(j_common_ptr info, const char* reason) {
    JpegPhotoTrap& trap = trapOf(info);
    std::snprintf(trap.reason, sizeof trap.reason, "%s", reason);
    std::longjmp(trap.trapPoint, 1);
}

// libjpeg's messages in the program's words: the user needs to know that a file is cut short,
// damaged or of a kind not shown, not which table or marker the library tripped over.
const char* phraseFor(int messageCode) {
    switch (messageCode) {
        case JERR_INPUT_EOF:
        case JERR_INPUT_EMPTY:
        case JWRN_JPEG_EOF:
            return photoEndsEarly;
        case JERR_OUT_OF_MEMORY:
            return photoOutOfMemory;
        case JERR_NO_BACKING_STORE:  // the virtual arrays would pass max_memory_to_use
        case JERR_TFILE_CREATE:
            return photoDecodeTooLarge;
        case JERR_ARITH_NOTIMPL:
        case JERR_BAD_PRECISION:
        case JERR_CCIR601_NOTIMPL:
        case JERR_CONVERSION_NOTIMPL:
        case JERR_FRACT_SAMPLE_NOTIMPL:
        case JERR_IMAGE_TOO_BIG:
        case JERR_NOTIMPL:
        case JERR_NOT_COMPILED:
        case JERR_SOF_UNSUPPORTED:
        case JERR_WIDTH_OVERFLOW:
            return photoUnsupported;
        default:
            return photoDamaged;
    }
}

[[noreturn]] void trapError(j_common_ptr info) {
    failWith(info, phraseFor(info->err->msg_code));
}

// Level -1 is a warning: damage in the data. Bytes between segments are common in camera files
// and harmless; anything else would show in the picture. Higher levels are trace messages.
void judgeMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code != JWRN_EXTRANEOUS_DATA) {
        trapError(info);
    }
}

// libjpeg calls this for every row of blocks it takes in while it absorbs the scans of a
// progressive picture at the decode's start, and for every row it gives out after.
void watchProgress(j_common_ptr info) {
    JpegPhotoTrap& trap = trapOf(info);
    if (trap.stop != nullptr && trap.stop->load(std::memory_order_relaxed)) {
        trap.abandoned = true;
        std::longjmp(trap.trapPoint, 1);
    }
    if (!info->is_decompressor) {
        return;
    }
    const j_decompress_ptr decompressor = reinterpret_cast<j_decompress_ptr>(info);
    if (decompressor->input_scan_number > photoScanLimit) {
        failWith(info, photoTooManyScans);
    }
}

// What libjpeg's whole-picture coefficient buffer takes: every block of every component, rounded
// up to whole sampling units as the library allocates it.
std::uint64_t coefficientBytes(const jpeg_decompress_struct& decompressor) {
    std::uint64_t bytes = 0;
    for (int c = 0; c < decompressor.num_components; ++c) {
        const jpeg_component_info& component = decompressor.comp_info[c];
        const std::uint64_t wide =
            (std::uint64_t(component.width_in_blocks) + unsigned(component.h_samp_factor) - 1) /
            unsigned(component.h_samp_factor) * unsigned(component.h_samp_factor);
        const std::uint64_t high =
            (std::uint64_t(component.height_in_blocks) + unsigned(component.v_samp_factor) - 1) /
            unsigned(component.v_samp_factor) * unsigned(component.v_samp_factor);
        bytes += wide * high * sizeof(JBLOCK);
    }
    return bytes;
}

// Adobe's CMYK JPEGs, nearly all there are, store the inks inverted: 255 is no ink. Others store
// them as they are.
void inkToRgb(const JSAMPLE* cmyk, std::uint8_t* rgb, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x) {
        unsigned ink[4];
        for (int c = 0; c < 4; ++c) {
            ink[c] = inverted ? cmyk[x * 4 + c] : 255u - cmyk[x * 4 + c];
        }
        for (int c = 0; c < 3; ++c) {
            rgb[x * 3 + c] = std::uint8_t(ink[c] * ink[3] / 255);
        }
    }
}

// The decompressor and the trap live in the caller's frame, so the values seen after a jump back
// here are the last ones stored.
bool readPicture(jpeg_decompress_struct& decompressor, JpegPhotoTrap& trap,
                 const ResourceBlock& block, std::uint32_t side, std::uint64_t pixelLimit,
                 SquareShrinker& shrinker, int& orientation) {
    const j_common_ptr common = reinterpret_cast<j_common_ptr>(&decompressor);
    decompressor.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = trapError;
    trap.manager.emit_message = judgeMessage;
    if (setjmp(trap.trapPoint) != 0) {
        return false;
    }
    jpeg_create_decompress(&decompressor);
    trap.progress.progress_monitor = watchProgress;
    decompressor.progress = &trap.progress;
    // A second fence behind the check of the header below, for whatever else libjpeg keeps whole.
    decompressor.mem->max_memory_to_use = jpegDecoderByteLimit;
    installMemorySource(&decompressor, block);
    jpeg_read_header(&decompressor, TRUE);

    const std::uint64_t pixels =
        std::uint64_t(decompressor.image_width) * std::uint64_t(decompressor.image_height);
    if (pixels > pixelLimit) {
        char message[photoReasonSize];
        std::snprintf(message, sizeof message, "%u x %u pixels is more than this program takes",
                      decompressor.image_width, decompressor.image_height);
        failWith(common, message);
    }
    // Every scan of such a picture comes in before the first row goes out, whatever the scale.
    if (jpeg_has_multiple_scans(&decompressor) &&
        coefficientBytes(decompressor) > jpegCoefficientByteLimit) {
        failWith(common, photoDecodeTooLarge);
    }
    orientation = jpegFileOrientation(block.data, block.size);
    const bool inks =
        decompressor.jpeg_color_space == JCS_CMYK || decompressor.jpeg_color_space == JCS_YCCK;
    decompressor.out_color_space = inks ? JCS_CMYK : JCS_RGB;
    decompressor.scale_num = 1;
    decompressor.scale_denom =
        jpegScaleDenominator(decompressor.image_width, decompressor.image_height, side);
    jpeg_start_decompress(&decompressor);

    if (!beginSquareShrink(shrinker, decompressor.output_width, decompressor.output_height, side)) {
        failWith(common, photoOutOfMemory);
    }
    const JDIMENSION width = decompressor.output_width;
    JSAMPARRAY row = (*decompressor.mem->alloc_sarray)(
        common, JPOOL_IMAGE, width * JDIMENSION(decompressor.output_components), 1);
    JSAMPARRAY rgb =
        inks ? (*decompressor.mem->alloc_sarray)(common, JPOOL_IMAGE, width * 3, 1) : row;
    // The memory source never suspends, so every call yields one row, in order from the top; the
    // progress routine looks at the stop before each.
    while (decompressor.output_scanline < decompressor.output_height) {
        const JDIMENSION y = decompressor.output_scanline;
        jpeg_read_scanlines(&decompressor, row, 1);
        if (inks) {
            inkToRgb(row[0], rgb[0], width, decompressor.saw_Adobe_marker);
        }
        shrinkRow(shrinker, y, rgb[0], 0, 1, width);
    }
    jpeg_finish_decompress(&decompressor);
    return true;
}

}  // namespace

PhotoOutcome decodeJpegSquare(const std::uint8_t* data, std::size_t size, std::uint32_t side,
                              std::uint64_t pixelLimit, const DecodeStop* stop,
                              SquareShrinker& shrinker, int& orientation,
                              char (&reason)[photoReasonSize]) {
    if (size > UINT32_MAX) {
        std::snprintf(reason, sizeof reason, "the file is too large");
        return PhotoOutcome::Refused;
    }
    jpeg_decompress_struct decompressor;
    std::memset(&decompressor, 0, sizeof decompressor);
    JpegPhotoTrap trap;
    std::memset(&trap, 0, sizeof trap);
    trap.stop = stop;
    const ResourceBlock block{data, std::uint32_t(size)};
    const bool decoded =
        readPicture(decompressor, trap, block, side, pixelLimit, shrinker, orientation);
    jpeg_destroy_decompress(&decompressor);
    if (decoded) {
        return PhotoOutcome::Made;
    }
    if (trap.abandoned) {
        return PhotoOutcome::Abandoned;
    }
    std::memcpy(reason, trap.reason, sizeof reason);
    return PhotoOutcome::Refused;
}

unsigned jpegScaleDenominator(std::uint32_t width, std::uint32_t height, std::uint32_t side) {
    const std::uint64_t square = std::min(width, height);
    for (unsigned denominator = 8; denominator > 1; denominator /= 2) {
        // The library rounds a scaled size up.
        if ((square + denominator - 1) / denominator >= side) {
            return denominator;
        }
    }
    return 1;
}
