// The wedge drawn once against the frame of every copy: processor time a frame of the real
// Scene::draw in an offscreen context without a depth buffer, back to back, three ways (the one
// pass at full resolution, the one pass at the automatic render scale, and the wedge drawn once
// at full resolution), their runs interleaved over three repeats; the share of the wedge drawn
// once that is its copies; and how each way's picture differs from the one pass at full
// resolution (mean difference per channel, and fine detail kept), and the black pinholes of each;
// beside them, how far the one pass differs from itself a quarter of a 60 Hz frame later, the
// picture having moved by a fraction of a pixel, to weigh the differences by.
//
// Prints Markdown table rows for the llvmpipe thread count this process was started with; run it
// through bench/run. `wedge_bench WIDTH HEIGHT` runs one size; `--photos FOLDER` shows the
// photographs there instead of the built-in pictures.
#include <GL/gl.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "effects/create_effect.h"
#include "effects/photo_zoom_effect.h"
#include "imaging/photo_paths.h"
#include "imaging/photo_supply.h"
#include "imaging/photo_texture.h"
#include "scene/scene.h"
#include "support/manual_clock.h"
#include "support/offscreen_gl.h"

namespace {

constexpr int repeats = 3;                                   // interleaved runs of every way
constexpr double firstSceneSeconds = 10.0;                   // two tiles well inside their cycles
constexpr int heldSymmetry = 3;                              // 16 copies, the middle of the table
const double imageSeconds[] = {12.5, 47.25, 101.0, 143.75};  // frames compared between the ways

double processorSeconds() {
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

enum class Way { onePass, renderScale, wedgeOnce };
const char* const wayNames[] = {"one pass, full resolution", "one pass, automatic render scale",
                                "wedge drawn once, full resolution"};

void chooseWay(Scene& scene, Way way) {
    scene.setRenderScale(way == Way::renderScale ? 0.0f : 1.0f);
    scene.wedge.chosen = way == Way::wedgeOnce;
}

void drawAt(Scene& scene, double seconds) {
    setManualCount(std::int64_t(seconds * 1e9));
    lastSymmetrySwitch = float(seconds);
    symmetryTransition.active = false;
    scene.selectSymmetry(heldSymmetry, false);
    scene.draw(mirrorsRequested);
    glFinish();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median processor ms of frames spread over one tile cycle.
double frameMs(Scene& scene, Way way, int frames) {
    chooseWay(scene, way);
    for (int k = 0; k < 2; ++k) {
        drawAt(scene, firstSceneSeconds - 0.5 + k * 0.1);  // first uses of its state: not counted
    }
    std::vector<double> ms;
    for (int frame = 1; frame <= frames; ++frame) {
        const double before = processorSeconds();
        drawAt(scene, firstSceneSeconds + frame * tileCycleSeconds / frames);
        ms.push_back(1000.0 * (processorSeconds() - before));
    }
    return median(ms);
}

// Median processor ms of the copies alone, drawn again from the wedge the last frame drew.
double copyMs(Scene& scene, int frames) {
    chooseWay(scene, Way::wedgeOnce);
    drawAt(scene, firstSceneSeconds);
    std::vector<double> ms;
    for (int frame = 0; frame < frames; ++frame) {
        const double before = processorSeconds();
        drawWedgeCopies(scene.wedge);
        glFinish();
        ms.push_back(1000.0 * (processorSeconds() - before));
    }
    return median(ms);
}

std::vector<std::uint8_t> frameAt(Scene& scene, Way way, double seconds) {
    chooseWay(scene, way);
    drawAt(scene, seconds);
    std::vector<std::uint8_t> rgb(std::size_t(scene.viewWidth) * std::size_t(scene.viewHeight) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, scene.viewWidth, scene.viewHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// The sum of the differences between each pixel and its right and upper neighbours.
double fineDetail(const std::vector<std::uint8_t>& rgb, int width, int height) {
    double total = 0.0;
    for (int y = 0; y + 1 < height; ++y) {
        for (int x = 0; x + 1 < width; ++x) {
            const std::uint8_t* here = &rgb[(std::size_t(y) * width + x) * 3];
            for (int c = 0; c < 3; ++c) {
                total += std::abs(int(here[c]) - int(here[c + 3])) +
                         std::abs(int(here[c]) - int(here[c + std::size_t(width) * 3]));
            }
        }
    }
    return total;
}

// Black pixels whose eight neighbours all show the picture: the cleared view seen through a hole
// between copies.
int pinholes(const std::vector<std::uint8_t>& rgb, int width, int height) {
    const auto brightness = [&](int x, int y) {
        const std::uint8_t* pixel = &rgb[(std::size_t(y) * width + x) * 3];
        return int(pixel[0]) + int(pixel[1]) + int(pixel[2]);
    };
    int count = 0;
    for (int y = 1; y + 1 < height; ++y) {
        for (int x = 1; x + 1 < width; ++x) {
            if (brightness(x, y) != 0) {
                continue;
            }
            bool surrounded = true;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    surrounded =
                        surrounded && ((dx == 0 && dy == 0) || brightness(x + dx, y + dy) >= 60);
                }
            }
            count += surrounded ? 1 : 0;
        }
    }
    return count;
}

double meanChannelDifference(const std::vector<std::uint8_t>& a,
                             const std::vector<std::uint8_t>& b) {
    double sum = 0.0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        sum += std::abs(double(a[k]) - double(b[k]));
    }
    return sum / double(a.size());
}

// A quarter of a frame at 60 Hz: the one pass against itself this much later is the measure of
// how much a sub-pixel motion of the picture alone changes its pixels.
constexpr double quarterFrameSeconds = 1.0 / 240.0;

struct Likeness {
    double meanDifference;    // per channel, 0 to 255, mean over the compared frames
    double worstDifference;   // the largest of them
    double motionDifference;  // the one pass against itself a quarter frame later, the same way
    double detailShare;       // fine detail over the one pass's, the least of the compared frames
    int pinholes;             // black pinholes, the most of the compared frames
};

Likeness likeness(Scene& scene, Way way) {
    Likeness result = {0.0, 0.0, 0.0, 1e9, 0};
    for (double seconds : imageSeconds) {
        const std::vector<std::uint8_t> reference = frameAt(scene, Way::onePass, seconds);
        const std::vector<std::uint8_t> later =
            frameAt(scene, Way::onePass, seconds + quarterFrameSeconds);
        const std::vector<std::uint8_t> other = frameAt(scene, way, seconds);
        const double difference = meanChannelDifference(other, reference);
        result.meanDifference += difference / double(std::size(imageSeconds));
        result.motionDifference +=
            meanChannelDifference(later, reference) / double(std::size(imageSeconds));
        result.worstDifference = std::max(result.worstDifference, difference);
        result.pinholes =
            std::max(result.pinholes, pinholes(other, scene.viewWidth, scene.viewHeight));
        result.detailShare = std::min(result.detailShare,
                                      fineDetail(other, scene.viewWidth, scene.viewHeight) /
                                          fineDetail(reference, scene.viewWidth, scene.viewHeight));
    }
    return result;
}

const char* threadLabel() {
    const char* threads = std::getenv("LP_NUM_THREADS");
    return threads != nullptr ? threads : "all";
}

void runSize(int width, int height, const char* photoFolder) {
    OffscreenGL gl = {};
    if (!createOffscreenGL(gl, width, height, 0)) {
        std::fprintf(stderr, "wedge_bench: no offscreen OpenGL context of %d x %d\n", width,
                     height);
        std::exit(1);
    }
    useManualClock(1000000000);
    setManualCount(std::int64_t(firstSceneSeconds * 1e9) - 1000000000);
    {
        std::unique_ptr<PhotoSupply> photos;
        if (photoFolder != nullptr) {
            photos = std::make_unique<PhotoSupply>(findPhotoFiles({photoFolder}));
            photos->start(largestPhotoTextureSide());
        }
        Scene scene(width, height, createEffect, photos.get());
        const double pixels = double(width) * double(height);
        const int frames = std::max(6, int(40.0 * std::min(1.0, 1e6 / pixels)));
        std::vector<double> runs[3];
        std::vector<double> copies;
        for (int repeat = 0; repeat < repeats; ++repeat) {
            for (Way way : {Way::onePass, Way::renderScale, Way::wedgeOnce}) {
                runs[int(way)].push_back(frameMs(scene, way, frames));
            }
            copies.push_back(copyMs(scene, frames));
        }
        const double onePass = median(runs[int(Way::onePass)]);
        for (Way way : {Way::onePass, Way::renderScale, Way::wedgeOnce}) {
            chooseWay(scene, way);
            const float scale = scene.renderScale;
            const Likeness like = likeness(scene, way);
            const double ms = median(runs[int(way)]);
            const std::vector<double>& each = runs[int(way)];
            char split[64] = "-";
            if (way == Way::wedgeOnce) {
                const double copy = median(copies);
                std::snprintf(split, sizeof split, "%.2f / %.2f", ms - copy, copy);
            }
            std::printf(
                "| %d x %d | %s | %s | %.2f | %.2f (%.2f, %.2f, %.2f) | %.2f | %.3f | %s | %.2f "
                "(worst %.2f) | %.0f %% | %d | %.2f |\n",
                width, height, threadLabel(), wayNames[int(way)], scale, ms, each[0], each[1],
                each[2], ms * 60.0 / 1000.0, ms / onePass, split, like.meanDifference,
                like.worstDifference, 100.0 * like.detailShare, like.pinholes,
                like.motionDifference);
            std::fflush(stdout);
        }
    }
    destroyOffscreenGL(gl);
}

}  // namespace

int main(int argc, char** argv) {
    struct Size {
        int width;
        int height;
    };
    std::vector<Size> sizes = {{632, 576}, {1024, 768}, {1920, 1080}, {3840, 2160}};
    const char* photoFolder = nullptr;
    std::vector<int> numbers;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--photos" && i + 1 < argc) {
            photoFolder = argv[++i];
        } else {
            numbers.push_back(std::atoi(argv[i]));
        }
    }
    if (numbers.size() >= 2) {
        sizes = {{numbers[0], numbers[1]}};
    }
    for (const Size& size : sizes) {
        runSize(size.width, size.height, photoFolder);
    }
    return 0;
}
