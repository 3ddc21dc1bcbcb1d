// render_frame: draws one frame of the kaleidoscope without a window and writes it as a PNG file.
//
//   render_frame WIDTH HEIGHT SECONDS SYMMETRY [--no-mirrors] OUTPUT.png [PATH...]
//
// SYMMETRY is the table entry 0 to 6 (10 to 22 wedges); SECONDS the scene time of the frame, the
// effect having started at 0. PATHs are photographs or folders shown instead of the built-in
// pictures, as the program shows them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "imaging/photo_paths.h"
#include "imaging/photo_supply.h"
#include "imaging/photo_texture.h"
#include "scene/random.h"
#include "support/frame_renderer.h"
#include "support/offscreen_gl.h"
#include "support/png_file.h"

namespace {

constexpr int largestSide = 8192;  // pixels; more than a pbuffer of llvmpipe takes

bool parseInt(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < low || parsed > high) {
        return false;
    }
    value = int(parsed);
    return true;
}

bool parseSeconds(const char* text, float& value) {
    char* end = nullptr;
    double parsed = std::strtod(text, &end);
    // The scene clock counts whole milliseconds in a float; beyond a day that stops meaning much.
    if (end == text || *end != '\0' || !(parsed >= 0.0 && parsed <= 86400.0)) {
        return false;
    }
    value = float(parsed);
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: render_frame WIDTH HEIGHT SECONDS SYMMETRY [--no-mirrors] OUTPUT.png "
                 "[PATH...]\n"
                 "  WIDTH, HEIGHT  1 to %d pixels\n"
                 "  SECONDS        scene time of the frame, 0 to 86400\n"
                 "  SYMMETRY       0 to 6, for 10, 12, ... 22 wedges\n",
                 largestSide);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        return usage();
    }
    FrameShot shot = {};
    shot.mirrors = std::strcmp(argv[5], "--no-mirrors") != 0;
    const int outputAt = shot.mirrors ? 5 : 6;
    // An option the tool does not know is no file name.
    if (outputAt >= argc || argv[outputAt][0] == '-') {
        return usage();
    }
    const char* output = argv[outputAt];
    std::unique_ptr<PhotoSupply> photos;
    if (outputAt + 1 < argc) {
        std::vector<std::string> files =
            findPhotoFiles(std::vector<std::string>(argv + outputAt + 1, argv + argc));
        seedRandom(unsigned(std::time(nullptr) % 256));
        shufflePhotoFiles(files, nextRandom);
        photos = std::make_unique<PhotoSupply>(std::move(files));
        shot.photos = photos.get();
    }
    if (!parseInt(argv[1], 1, largestSide, shot.width) ||
        !parseInt(argv[2], 1, largestSide, shot.height) || !parseSeconds(argv[3], shot.time) ||
        !parseInt(argv[4], 0, 6, shot.symmetryIndex)) {
        return usage();
    }

    OffscreenGL gl;
    if (!createOffscreenGL(gl, shot.width, shot.height)) {
        std::fprintf(stderr, "render_frame: no offscreen OpenGL context of %d x %d\n", shot.width,
                     shot.height);
        return 1;
    }
    if (photos != nullptr) {
        photos->start(largestPhotoTextureSide());
    }
    std::vector<std::uint8_t> rgb;
    renderFrame(shot, rgb);
    destroyOffscreenGL(gl);
    if (!writePng(output, rgbImage(rgb, shot.width, shot.height))) {
        std::fprintf(stderr, "render_frame: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
