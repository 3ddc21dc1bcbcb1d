#include "shell/software_threads.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "scene/render_scale.h"

int softwareRendererThreads(int viewWidth, int viewHeight, float renderScaleRequest, bool wedgeOnce,
                            int cores) {
    const float scale = chooseRenderScale(renderScaleRequest, true, viewWidth, viewHeight);
    const double viewPixels = double(std::max(viewWidth, 1)) * double(std::max(viewHeight, 1));
    double work = double(scaledSide(std::max(viewWidth, 1), scale)) *
                  double(scaledSide(std::max(viewHeight, 1), scale));
    if (scale < 1.0f) {
        work += stretchCostPerPixel * viewPixels;
    } else if (wedgeOnce) {
        // The scene draws the wedge once wherever that is the cheaper of the two.
        work = std::min(work, wedgeOnceCost(viewWidth, viewHeight));
    }
    const int wanted = int(std::ceil(work / pixelsPerSoftwareThread));
    return std::clamp(wanted, 1, std::max(cores, 1));
}

bool chooseSoftwareRendererThreads(int viewWidth, int viewHeight, float renderScaleRequest,
                                   bool wedgeOnce) {
    if (std::getenv("LP_NUM_THREADS") != nullptr) {
        return false;
    }
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    char threads[16];
    std::snprintf(threads, sizeof threads, "%d",
                  softwareRendererThreads(viewWidth, viewHeight, renderScaleRequest, wedgeOnce,
                                          cores > 0 ? int(cores) : 1));
    return setenv("LP_NUM_THREADS", threads, 0) == 0;
}
