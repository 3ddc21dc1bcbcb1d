#include "imaging/program_icon.h"

#include <png.h>

#include <cstring>

#include "imaging/stored_blocks.h"

bool decodeProgramIcon(ProgramIcon& icon) {
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    if (!findStoredBlock("PNG_ICON", data, size)) {
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, data, size) == 0) {
        return false;
    }
    if (image.width != programIconSide || image.height != programIconSide) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    const bool read = png_image_finish_read(&image, nullptr, icon.pixels, 0, nullptr) != 0;
    png_image_free(&image);
    return read;
}
