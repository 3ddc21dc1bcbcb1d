// Frame benchmark: frames through the real Scene::draw in an offscreen context, beside the fill
// floor that no kaleidoscope can beat (the same visible tiles drawn once each over the whole view,
// with the same textures, blending, filtering and projection, unclipped and uncopied), and the
// time to build a scene (four decodes and their mipmapped textures).
//
// Prints Markdown table rows for the llvmpipe thread count this process was started with; run it
// through bench/run, which starts it once with LP_NUM_THREADS=1 and once with all threads.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "effects/create_effect.h"
#include "effects/photo_zoom_effect.h"
#include "scene/scene.h"
#include "scene/symmetry.h"
#include "support/manual_clock.h"
#include "support/offscreen_gl.h"

namespace {

constexpr int warmupFrames = 20;          // not counted: first texture uses, caches
constexpr int measuredFrames = 300;       // per case and per kind of frame
constexpr double frameStepSeconds = 0.4;  // scene time between frames: one tile cycle per case
constexpr int constructionRuns = 9;       // scenes built, each in a fresh context

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct Size {
    int width;   // pixels
    int height;  // pixels
};

enum class CaseKind { fixed10, fixed22, change };

struct BenchCase {
    const char* name;  // shown in the table
    CaseKind kind;
};

struct Percentiles {
    double median;  // ms
    double p95;     // ms
    double p99;     // ms
    double fps;     // frames / total time
};

Percentiles percentiles(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    auto at = [&](double q) {
        std::size_t i = std::size_t(q * double(times.size() - 1) + 0.5);
        return times[std::min(i, times.size() - 1)];
    };
    double total = 0.0;
    for (double t : times) {
        total += t;
    }
    return {at(0.5), at(0.95), at(0.99), 1000.0 * double(times.size()) / total};
}

// Puts the scene on the frame's symmetry before it is drawn: the automatic change is held off so
// that it cannot switch the symmetry in the middle of a case.
void prepareFrame(Scene& scene, CaseKind kind, int frame, double sceneTime) {
    setManualCount(std::int64_t(sceneTime * 1e9));
    lastSymmetrySwitch = float(sceneTime);
    switch (kind) {
        case CaseKind::fixed10:
            symmetryTransition.active = false;
            scene.selectSymmetry(0, false);
            break;
        case CaseKind::fixed22:
            symmetryTransition.active = false;
            scene.selectSymmetry(6, false);
            break;
        case CaseKind::change: {
            // Sweeps the whole glide from 10 to 22 copies, 50 points of it, over and over.
            double x = (double(frame % 50) + 0.5) / 50.0;
            scene.selectSymmetry(6, false);
            symmetryTransition.active = true;
            symmetryTransition.fromAngle = scene.symmetries[0].wedgeAngle;
            symmetryTransition.toAngle = scene.symmetries[6].wedgeAngle;
            symmetryTransition.duration = 2.0f;
            symmetryTransition.startTime = float(sceneTime - x * 2.0);
            break;
        }
    }
}

// The floor: what the frame shows, less the kaleidoscope. Same clear, camera, clock and tiles; the
// effect's own drawing once, over the whole view.
void drawFloor(Scene& scene) {
    glDrawBuffer(GL_BACK);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 5.5, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    scene.update();
    scene.effect->beginRender();
    scene.effect->render();
    scene.effect->endRender();
    glFlush();
}

struct CaseResult {
    Percentiles frame;         // the kaleidoscope
    Percentiles floor;         // the fill floor
    double frameSubmitMedian;  // ms in Scene::draw before the wait for the rasterizer
    double floorSubmitMedian;  // the same for the floor
};

// Kaleidoscope and floor frames alternate at the same scene times, so that both see the same
// tiles and any drift of the machine falls on both alike.
CaseResult runCase(Scene& scene, CaseKind kind, double& sceneTime) {
    std::vector<double> frameTimes;
    std::vector<double> floorTimes;
    std::vector<double> frameSubmits;
    std::vector<double> floorSubmits;
    frameTimes.reserve(measuredFrames);
    floorTimes.reserve(measuredFrames);
    for (int frame = -warmupFrames; frame < measuredFrames; ++frame) {
        sceneTime += frameStepSeconds;
        prepareFrame(scene, kind, frame + warmupFrames, sceneTime);
        glFinish();
        double start = nowMs();
        scene.draw(mirrorsRequested);
        // llvmpipe bins every primitive on this thread and starts its rasterizer threads at the
        // flush that ends the frame: up to here is the serial part of the frame.
        double submitted = nowMs();
        glFinish();
        double drawn = nowMs();
        prepareFrame(scene, kind, frame + warmupFrames, sceneTime);
        glFinish();
        double floorStart = nowMs();
        drawFloor(scene);
        double floorSubmitted = nowMs();
        glFinish();
        double floorDrawn = nowMs();
        if (frame >= 0) {
            frameTimes.push_back(drawn - start);
            floorTimes.push_back(floorDrawn - floorStart);
            frameSubmits.push_back(submitted - start);
            floorSubmits.push_back(floorSubmitted - floorStart);
        }
    }
    return {percentiles(frameTimes), percentiles(floorTimes), percentiles(frameSubmits).median,
            percentiles(floorSubmits).median};
}

const char* threadLabel() {
    const char* threads = std::getenv("LP_NUM_THREADS");
    return threads != nullptr && std::strcmp(threads, "1") == 0 ? "1" : "all";
}

bool runFrames(double& sceneTime) {
    const Size sizes[] = {{1024, 768}, {632, 576}};
    const BenchCase cases[] = {{"10 copies", CaseKind::fixed10},
                               {"22 copies", CaseKind::fixed22},
                               {"change 10 to 22", CaseKind::change}};
    for (const Size& size : sizes) {
        OffscreenGL gl;
        if (!createOffscreenGL(gl, size.width, size.height)) {
            std::fprintf(stderr, "frame_bench: no offscreen OpenGL context\n");
            return false;
        }
        {
            Scene scene(size.width, size.height, createEffect);
            for (const BenchCase& benchCase : cases) {
                CaseResult r = runCase(scene, benchCase.kind, sceneTime);
                std::printf(
                    "| %d x %d | %s | %s | %.0f | %.2f | %.2f | %.2f | %.2f | %.3f | %.2f / "
                    "%.2f |\n",
                    size.width, size.height, benchCase.name, threadLabel(), r.frame.fps,
                    r.frame.median, r.frame.p95, r.frame.p99, r.floor.median,
                    r.frame.median / r.floor.median, r.frameSubmitMedian, r.floorSubmitMedian);
                std::fflush(stdout);
            }
        }
        destroyOffscreenGL(gl);
    }
    return true;
}

// Scene construction alone, in a fresh context each time: the context itself is not counted.
bool runConstruction() {
    std::vector<double> times;
    for (int run = 0; run < constructionRuns; ++run) {
        OffscreenGL gl;
        if (!createOffscreenGL(gl, 1024, 768)) {
            return false;
        }
        glFinish();
        double start = nowMs();
        {
            Scene scene(1024, 768, createEffect);
            glFinish();
            times.push_back(nowMs() - start);
        }
        destroyOffscreenGL(gl);
    }
    Percentiles p = percentiles(times);
    std::printf("| scene construction, 1024 x 768 | %s | %.1f | %.1f |\n", threadLabel(), p.median,
                *std::max_element(times.begin(), times.end()));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool construction = argc > 1 && std::strcmp(argv[1], "construction") == 0;
    if (construction) {
        return runConstruction() ? 0 : 1;
    }
    // The scene clock's counter, in nanoseconds, stands at each frame's scene time.
    useManualClock(1000000000);
    double sceneTime = 0.0;
    return runFrames(sceneTime) ? 0 : 1;
}
