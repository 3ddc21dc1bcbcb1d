// Picture benchmark: the time to decode each stored picture from memory, and to make its
// mipmapped texture in an offscreen llvmpipe context. Prints Markdown table rows.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "imaging/picture.h"
#include "imaging/picture_texture.h"
#include "imaging/stored_blocks.h"
#include "support/offscreen_gl.h"

namespace {

constexpr int runs = 15;  // per picture and per step; the median is shown

const char* const names[] = {"JPEG_EYE", "JPEG_TOLMARREL", "JPEG_TOLMAREYE", "JPEG_TOLMARBALL"};

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    OffscreenGL gl{};
    if (!createOffscreenGL(gl, 64, 64)) {
        std::fprintf(stderr, "picture_bench: no offscreen GL context\n");
        return 1;
    }
    std::printf("| picture | stored bytes | decode ms | texture ms |\n|---|---|---|---|\n");
    for (const char* name : names) {
        const std::uint8_t* data = nullptr;
        std::uint32_t size = 0;
        if (!findStoredBlock(name, data, size)) {
            return 1;
        }
        std::vector<double> decode, upload;
        for (int i = 0; i < runs; ++i) {
            Picture picture{};
            const double start = nowMs();
            if (!decodePicture(picture, name)) {
                return 1;
            }
            const double decoded = nowMs();
            uploadPictureTexture(picture);
            glFinish();
            const double uploaded = nowMs();
            decode.push_back(decoded - start);
            upload.push_back(uploaded - decoded);
            GLuint texture = picture.texture;
            glDeleteTextures(1, &texture);
        }
        std::printf("| %s | %u | %.2f | %.2f |\n", name, size, median(decode), median(upload));
    }
    destroyOffscreenGL(gl);
    return 0;
}
