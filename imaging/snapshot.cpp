#include "imaging/snapshot.h"

#include <GL/gl.h>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "imaging/snapshot_file.h"

int snapshotCounter = 0;

namespace {

constexpr int snapshotNameSize = 64;   // holds every name the pattern can give (at most 46)
constexpr int pendingErrorLimit = 16;  // a lost context may report an error on every call

// Everything a failure must release; it lives outside the frame that setjmp marks, so the
// values seen after the jump are the last ones stored.
struct SnapshotWrite {
    png_structp png;           // libpng write structure; null before it is made
    png_infop info;            // libpng info structure; null before it is made
    FILE* file;                // the snapshot file while open
    png_bytep* rows;           // row table, top row of the view first
    char libraryMessage[128];  // libpng's own words for a failure, kept from the error stream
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

// libpng's message is kept for the reason instead of printed beside the program's own line.
[[noreturn]] void keepLibraryError(png_structp png, png_const_charp message) {
    SnapshotWrite& write = *static_cast<SnapshotWrite*>(png_get_error_ptr(png));
    std::snprintf(write.libraryMessage, sizeof write.libraryMessage, "%s", message);
    png_longjmp(png, 1);
}

// Nothing the writer warns of changes the file the program asked for.
void ignoreLibraryWarning(png_structp, png_const_charp) {}

// A failure jumps back here from the error routine above.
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

// The first name from snapshotCounter on that nothing holds: no file, link (even a dangling one),
// FIFO or folder. False when no number is left.
bool chooseFreeName(const std::string& directory, int width, int height, char* name,
                    std::string& path) {
    for (;;) {
        std::snprintf(name, snapshotNameSize, "snap_%03d_x_%03d_%d.png", width, height,
                      snapshotCounter);
        path = pathIn(directory, name);
        // A name that cannot be looked at is tried all the same: its link says why it fails.
        if (!nameHeld(path)) {
            return true;
        }
        if (snapshotCounter == INT_MAX) {
            return false;
        }
        ++snapshotCounter;
    }
}

// Encodes the picture into the file from its start, complete and on the disk when true.
bool encodeInto(int descriptor, const char* name, const png_byte* pixels, int width, int height,
                std::string& reason) {
    SnapshotWrite write = {};
    write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &write, keepLibraryError,
                                        ignoreLibraryWarning);
    write.info = write.png != nullptr ? png_create_info_struct(write.png) : nullptr;
    if (write.info == nullptr) {
        releaseWrite(write);
        reason = "the PNG library could not start";
        return false;
    }
    const int copy = dup(descriptor);
    write.file = copy >= 0 ? fdopen(copy, "wb") : nullptr;
    if (write.file == nullptr) {
        reason = std::strerror(errno);
        if (copy >= 0) {
            close(copy);
        }
        releaseWrite(write);
        return false;
    }
    errno = 0;  // a failure of libpng's own sets none
    bool written = emptyFile(descriptor) &&
                   writePng(write, name, const_cast<png_bytep>(pixels), width, height);
    int writeError = errno;
    releaseWrite(write);
    // The name comes only once the bytes are on the disk: a crash never leaves a named file
    // shorter than its picture.
    if (written && !syncFile(descriptor)) {
        written = false;
        writeError = errno;
    }
    if (!written) {
        // The system's reason says more than libpng's "Write Error"; libpng's is all there is
        // when the failure was its own.
        const std::string why = writeError != 0 || write.libraryMessage[0] == '\0'
                                    ? std::strerror(writeError)
                                    : write.libraryMessage;
        reason = "the file could not be written (" + why + ")";
    }
    return written;
}

// Writes the pixels into a file of its own under the next free name; false with the reason when
// no file results.
bool writeUnderFreeName(const png_byte* pixels, int width, int height, const std::string& directory,
                        std::string& path, std::string& reason) {
    char name[snapshotNameSize];
    if (!chooseFreeName(directory, width, height, name, path)) {
        reason = "no free number is left";
        return false;
    }
    std::string namedPath;
    const int descriptor =
        openUnnamedFile(directory, pathIn(directory, ".snap_being_written_XXXXXX"), namedPath);
    if (descriptor < 0) {
        reason = std::strerror(errno);
        return false;
    }
    bool named = false;
    // Another program may take the name between the choice and the link: the picture, whose
    // title is its name, is then written again for the next free one.
    while (encodeInto(descriptor, name, pixels, width, height, reason)) {
        if (nameFile(descriptor, namedPath, path)) {
            named = true;
            break;
        }
        if (errno != EEXIST) {
            reason = std::strerror(errno);
            break;
        }
        if (!chooseFreeName(directory, width, height, name, path)) {
            reason = "no free number is left";
            break;
        }
    }
    if (!namedPath.empty()) {
        unlink(namedPath.c_str());
    }
    close(descriptor);
    return named;
}

}  // namespace

bool readSnapshot(int viewWidth, int viewHeight, SnapshotPixels& pixels) {
    ++snapshotCounter;
    pixels.width = 0;
    pixels.height = 0;
    // A view without pixels has no picture to keep, and libpng refuses a zero-sized image.
    if (viewWidth <= 0 || viewHeight <= 0) {
        reportFailure("", "the view has no pixels");
        return false;
    }
    pixels.rgb.resize(std::size_t(viewWidth) * std::size_t(viewHeight) * 3);
    GLenum readError = readView(pixels.rgb.data(), viewWidth, viewHeight);
    if (readError != GL_NO_ERROR) {
        char reason[64];
        std::snprintf(reason, sizeof reason, "the view could not be read back (GL error 0x%04x)",
                      unsigned(readError));
        reportFailure("", reason);
        return false;
    }
    pixels.width = viewWidth;
    pixels.height = viewHeight;
    return true;
}

void writeSnapshot(const SnapshotPixels& pixels, const std::string& directory) {
    std::string path;
    std::string reason;
    if (writeUnderFreeName(pixels.rgb.data(), pixels.width, pixels.height, directory, path,
                           reason)) {
        reportSaved(path);
    } else {
        reportFailure(path, reason);
    }
}

void saveSnapshot(int viewWidth, int viewHeight, const std::string& directory) {
    SnapshotPixels pixels;
    if (readSnapshot(viewWidth, viewHeight, pixels)) {
        writeSnapshot(pixels, directory);
    }
}
