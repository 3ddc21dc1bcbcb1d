// Frame cost benchmark: processor time per frame and frames per second of the real Scene::draw in
// an offscreen context at desktop sizes, paced at 60 Hz and unpaced, for three ways of drawing:
// the tiles one blended quad each with the depth test (the frame as first built), the visible
// tiles of a copy in one pass, and the one pass at the automatic render scale. Each way is set
// beside the first at the same scene times, with the mean difference of its image from it.
//
// Prints Markdown table rows for the llvmpipe thread count this process was started with; run it
// through bench/run, which starts it once with LP_NUM_THREADS=1 and once with all threads.
// `frame_cost_bench WIDTH HEIGHT [SCALE]` runs one size, the third way at that render scale.
#include <GL/gl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "effects/create_effect.h"
#include "effects/photo_zoom_effect.h"
#include "scene/scene.h"
#include "support/depth_tested_effect.h"
#include "support/manual_clock.h"
#include "support/offscreen_gl.h"

namespace {

constexpr double runSeconds = 2.0;           // wall time each way and pacing is run for
constexpr int fewestFrames = 4;              // ... or at least this many frames, on a slow case
constexpr double frameSeconds = 1.0 / 60.0;  // the paced period; each run's frames spread over
                                             // one whole tile cycle of scene time
constexpr double firstSceneSeconds = 10.0;   // two tiles well inside their cycles
constexpr int heldSymmetry = 3;              // 16 copies, the middle of the table
const double imageSeconds[] = {12.0, 41.0, 77.0, 103.0};  // frames compared between the ways
float renderScaleRequest = 0.0f;  // of the third way: 0 for the automatic choice, else as given

double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Processor time of the whole process, llvmpipe's threads included.
double processorSeconds() {
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

enum class Way { tileByTile, onePass, renderScale };
const char* const wayNames[] = {"tiles one by one", "one pass", "one pass, render scale"};

// A context and scene of its own for each run, so that every run draws the same tiles at the same
// times: with a depth buffer for the frame as first built, which tested depth, and without one
// for the others, as the program's windows have none now.
struct WayScene {
    OffscreenGL gl = {};
    std::unique_ptr<Scene> scene;

    WayScene(Way way, int width, int height) {
        if (!createOffscreenGL(gl, width, height, way == Way::tileByTile ? 24 : 0)) {
            std::fprintf(stderr, "frame_cost_bench: no offscreen OpenGL context of %d x %d\n",
                         width, height);
            std::exit(1);
        }
        useManualClock(1000000000);  // nanoseconds, and the clock not yet started
        setManualCount(std::int64_t(firstSceneSeconds * 1e9) - 1000000000);
        scene = std::make_unique<Scene>(width, height, createEffect);
        if (way == Way::tileByTile) {
            scene->effect = std::make_unique<DepthTestedEffect>(scene.get());
            scene->effect->init();
        }
        currentEffect->drawsTilePairs = way != Way::tileByTile;
        scene->setRenderScale(way == Way::renderScale ? renderScaleRequest : 1.0f);
    }
    ~WayScene() {
        scene.reset();
        destroyOffscreenGL(gl);
    }
};

void drawAt(Scene& scene, double seconds) {
    setManualCount(std::int64_t(seconds * 1e9));
    lastSymmetrySwitch = float(seconds);
    symmetryTransition.active = false;
    scene.selectSymmetry(heldSymmetry, false);
    scene.draw(mirrorsRequested);
    glFinish();
}

struct Run {
    double framesPerSecond;
    double processorMsPerFrame;  // median of the frames
    double cores;                // processor time over wall time
    float renderScale;           // the scene's
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The same frames, at the same scene times, for every way.
Run runWay(Way way, int width, int height, bool paced, int frames) {
    WayScene made(way, width, height);
    Scene& scene = *made.scene;
    for (int k = 0; k < 3; ++k) {
        drawAt(scene, firstSceneSeconds - 0.5 + k * 0.1);  // first uses of its state: not counted
    }
    std::vector<double> processorMs;
    const double wallStart = wallSeconds();
    const double processorStart = processorSeconds();
    double now = wallStart;
    for (int frame = 1; frame <= frames; ++frame) {
        if (paced) {
            // The next vertical blank after the last frame, as a waiting swap would give it.
            const double due =
                wallStart + std::ceil((now - wallStart) / frameSeconds + 1e-9) * frameSeconds;
            std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
        }
        const double before = processorSeconds();
        drawAt(scene, firstSceneSeconds + frame * tileCycleSeconds / frames);
        processorMs.push_back(1000.0 * (processorSeconds() - before));
        now = wallSeconds();
    }
    const double wall = now - wallStart;
    const double processor = processorSeconds() - processorStart;
    return {double(frames) / wall, median(processorMs), processor / wall, scene.renderScale};
}

std::vector<std::uint8_t> frameAt(Scene& scene, double seconds) {
    drawAt(scene, seconds);
    std::vector<std::uint8_t> rgb(std::size_t(scene.viewWidth) * std::size_t(scene.viewHeight) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, scene.viewWidth, scene.viewHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// Mean over the compared frames of the mean absolute difference per channel, 0 to 255.
double imageDifference(Way way, int width, int height) {
    double total = 0.0;
    for (double seconds : imageSeconds) {
        std::vector<std::uint8_t> images[2];
        for (int k = 0; k < 2; ++k) {
            WayScene made(k == 0 ? Way::tileByTile : way, width, height);
            images[k] = frameAt(*made.scene, seconds);
        }
        double sum = 0.0;
        for (std::size_t k = 0; k < images[0].size(); ++k) {
            sum += std::abs(double(images[1][k]) - double(images[0][k]));
        }
        total += sum / double(images[0].size());
    }
    return total / double(std::size(imageSeconds));
}

const char* threadLabel() {
    const char* threads = std::getenv("LP_NUM_THREADS");
    return threads != nullptr ? threads : "all";
}

void runSize(int width, int height) {
    // Two seconds of frames at 60 Hz, fewer where a frame of the first drawing costs more.
    const double pixels = double(width) * double(height);
    const int frames = std::max(fewestFrames, int(120.0 * std::min(1.0, 5e5 / pixels)));
    double differences[3] = {};
    for (Way way : {Way::onePass, Way::renderScale}) {
        differences[int(way)] = imageDifference(way, width, height);
    }
    for (bool paced : {true, false}) {
        Run first = {};
        for (Way way : {Way::tileByTile, Way::onePass, Way::renderScale}) {
            Run run = runWay(way, width, height, paced, frames);
            if (way == Way::tileByTile) {
                first = run;
            }
            std::printf("| %d x %d | %s | %s | %s | %.2f | %.1f | %.2f | %.2f | %.3f | %.2f |\n",
                        width, height, threadLabel(), paced ? "60 Hz" : "unpaced",
                        wayNames[int(way)], run.renderScale, run.framesPerSecond,
                        run.processorMsPerFrame, run.cores,
                        run.processorMsPerFrame / first.processorMsPerFrame, differences[int(way)]);
            std::fflush(stdout);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    struct Size {
        int width;
        int height;
    };
    std::vector<Size> sizes = {{632, 576}, {1024, 768}, {1920, 1080}, {3840, 2160}};
    if (argc >= 3) {
        sizes = {{std::atoi(argv[1]), std::atoi(argv[2])}};
    }
    if (argc >= 4) {
        renderScaleRequest = float(std::atof(argv[3]));
    }
    for (const Size& size : sizes) {
        runSize(size.width, size.height);
    }
    return 0;
}
