#include "imaging/snapshot.h"

#include <GL/gl.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "scene/scene.h"

int snapshotCounter = 0;

namespace {

constexpr int snapshotNameSize = 64;  // holds every name the pattern can give (at most 46)

// Everything a failure must release; it lives outside the frame that setjmp marks, so the
// values seen after the jump are the last ones stored.
struct SnapshotWrite {
    png_structp png;   // libpng write structure; null before it is made
    png_infop info;    // libpng info structure; null before it is made
    FILE* file;        // the snapshot file while open
    png_bytep* rows;   // row table, top row of the view first
    bool fileCreated;  // the file exists on disk and must go if writing fails
};

void releaseWrite(SnapshotWrite& write) {
    png_destroy_write_struct(&write.png, write.info != nullptr ? &write.info : nullptr);
    if (write.file != nullptr) {
        std::fclose(write.file);
        write.file = nullptr;
    }
    std::free(write.rows);
    write.rows = nullptr;
}

// The library's own handlers report errors on the standard error stream and jump back here.
bool writePng(SnapshotWrite& write, const char* name, png_bytep pixels, int width, int height) {
    if (setjmp(png_jmpbuf(write.png))) {
        return false;
    }
    write.file = std::fopen(name, "wb");
    if (write.file == nullptr) {
        return false;
    }
    write.fileCreated = true;
    png_set_write_fn(write.png, write.file, nullptr, nullptr);
    png_set_IHDR(write.png, write.info, png_uint_32(width), png_uint_32(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_text texts[3] = {};
    texts[0].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[0].key = const_cast<char*>("Title");
    texts[0].text = const_cast<char*>(name);
    texts[1].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[1].key = const_cast<char*>("Author");
    texts[1].text = const_cast<char*>("Tamsel");
    texts[2].compression = PNG_TEXT_COMPRESSION_zTXt;
    texts[2].key = const_cast<char*>("Description");
    texts[2].text = const_cast<char*>("Kaleidoscope Snapshot");
    png_set_text(write.png, write.info, texts, 3);
    png_write_info(write.png, write.info);
    write.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * std::size_t(height)));
    if (write.rows == nullptr) {
        return false;
    }
    // OpenGL gives the bottom row first; the PNG starts with the top one.
    const std::size_t rowBytes = std::size_t(width) * 3;
    for (int i = 0; i < height; ++i) {
        write.rows[i] = pixels + std::size_t(height - 1 - i) * rowBytes;
    }
    png_write_image(write.png, write.rows);
    png_write_end(write.png, write.info);
    // Buffered bytes that cannot reach the disk make an unfinished file too.
    FILE* file = write.file;
    write.file = nullptr;
    return std::fclose(file) == 0;
}

}  // namespace

void saveSnapshot(const Scene& scene) {
    ++snapshotCounter;
    const int width = scene.viewWidth;
    const int height = scene.viewHeight;
    // A view without pixels has no picture to keep, and libpng refuses a zero-sized image.
    if (width <= 0 || height <= 0) {
        return;
    }
    char name[snapshotNameSize];
    std::snprintf(name, sizeof name, "snap_%03d_x_%03d_%d.png", width, height, snapshotCounter);
    png_bytep pixels =
        static_cast<png_bytep>(std::malloc(std::size_t(width) * std::size_t(height) * 3));
    if (pixels == nullptr) {
        return;
    }
    // Rows of 3 * width bytes with no padding, so that the buffer fits for any width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);

    SnapshotWrite write = {};
    write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (write.png == nullptr) {
        std::free(pixels);
        return;
    }
    write.info = png_create_info_struct(write.png);
    if (write.info == nullptr) {
        png_destroy_write_struct(&write.png, nullptr);
        std::free(pixels);
        return;
    }
    bool written = writePng(write, name, pixels, width, height);
    releaseWrite(write);
    if (!written && write.fileCreated) {
        std::remove(name);
    }
    std::free(pixels);
}
