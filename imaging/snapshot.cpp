#include "imaging/snapshot.h"

#include <GL/gl.h>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int snapshotCounter = 0;

namespace {

constexpr int snapshotNameSize = 64;   // holds every name the pattern can give (at most 46)
constexpr int pendingErrorLimit = 16;  // a lost context may report an error on every call

// Everything a failure must release; it lives outside the frame that setjmp marks, so the
// values seen after the jump are the last ones stored.
struct SnapshotWrite {
    png_structp png;  // libpng write structure; null before it is made
    png_infop info;   // libpng info structure; null before it is made
    FILE* file;       // the snapshot file while open
    png_bytep* rows;  // row table, top row of the view first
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

void reportSaved(const std::string& path) {
    std::printf("Saved snapshot %s\n", path.c_str());
    // A pipe or file would otherwise hold the line until the program ends.
    std::fflush(stdout);
}

void reportFailure(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "glimmerdale: snapshot %snot saved: %s\n",
                 path.empty() ? "" : (path + " ").c_str(), reason.c_str());
}

// Errors left by earlier calls must not be taken for the read-back's own.
void clearGLErrors() {
    for (int i = 0; i < pendingErrorLimit && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// A refused read-back leaves the buffer as it was, so a file must not be made from it.
GLenum readView(png_bytep pixels, int width, int height) {
    clearGLErrors();
    // Rows of 3 * width bytes with no padding, so that the buffer fits for any width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    return glGetError();
}

std::string pathIn(const std::string& directory, const char* name) {
    if (directory.empty()) {
        return name;
    }
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// Creates the file under the first free number from snapshotCounter on, counting on past every
// name that is taken. O_EXCL refuses any existing entry, so another run's snapshot is never
// replaced, two runs at once never share a file, and a FIFO or folder of that name is passed by
// instead of blocking or failing; O_NOFOLLOW keeps a planted link, even a dangling one, from
// sending the write elsewhere. Returns the descriptor, or -1 with errno set.
int createUnderFreeName(const std::string& directory, int width, int height, char* name,
                        std::string& path) {
    for (;;) {
        std::snprintf(name, snapshotNameSize, "snap_%03d_x_%03d_%d.png", width, height,
                      snapshotCounter);
        path = pathIn(directory, name);
        int descriptor =
            open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
        if (snapshotCounter == INT_MAX) {
            return -1;
        }
        ++snapshotCounter;
    }
}

// Writes the pixels into a file of its own; false with the reason when no file results.
bool writeSnapshot(png_bytep pixels, int width, int height, const std::string& directory,
                   std::string& path, std::string& reason) {
    SnapshotWrite write = {};
    write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (write.png == nullptr) {
        reason = "the PNG library could not start";
        return false;
    }
    write.info = png_create_info_struct(write.png);
    if (write.info == nullptr) {
        png_destroy_write_struct(&write.png, nullptr);
        reason = "the PNG library could not start";
        return false;
    }
    char name[snapshotNameSize];
    int descriptor = createUnderFreeName(directory, width, height, name, path);
    if (descriptor < 0) {
        reason = errno == EEXIST ? "no free number is left" : std::strerror(errno);
        releaseWrite(write);
        return false;
    }
    write.file = fdopen(descriptor, "wb");
    if (write.file == nullptr) {
        reason = std::strerror(errno);
        close(descriptor);
        releaseWrite(write);
        std::remove(path.c_str());
        return false;
    }
    bool written = writePng(write, name, pixels, width, height);
    int writeError = errno;
    releaseWrite(write);
    if (!written) {
        reason = std::string("the file could not be written (") + std::strerror(writeError) + ")";
        std::remove(path.c_str());
    }
    return written;
}

}  // namespace

void saveSnapshot(int viewWidth, int viewHeight, const std::string& directory) {
    ++snapshotCounter;
    // A view without pixels has no picture to keep, and libpng refuses a zero-sized image.
    if (viewWidth <= 0 || viewHeight <= 0) {
        reportFailure("", "the view has no pixels");
        return;
    }
    png_bytep pixels =
        static_cast<png_bytep>(std::malloc(std::size_t(viewWidth) * std::size_t(viewHeight) * 3));
    if (pixels == nullptr) {
        reportFailure("", "no memory for the pixels");
        return;
    }
    GLenum readError = readView(pixels, viewWidth, viewHeight);
    if (readError != GL_NO_ERROR) {
        char reason[64];
        std::snprintf(reason, sizeof reason, "the view could not be read back (GL error 0x%04x)",
                      unsigned(readError));
        reportFailure("", reason);
        std::free(pixels);
        return;
    }
    std::string path;
    std::string reason;
    if (writeSnapshot(pixels, viewWidth, viewHeight, directory, path, reason)) {
        reportSaved(path);
    } else {
        reportFailure(path, reason);
    }
    std::free(pixels);
}
