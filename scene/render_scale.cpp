#include "scene/render_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

bool isSoftwareRenderer(const char* renderer) {
    return renderer != nullptr && (std::strstr(renderer, "llvmpipe") != nullptr ||
                                   std::strstr(renderer, "softpipe") != nullptr);
}

namespace {

// Stretching the reduced frame over the view, for each pixel of the view, in drawn pixels, as the
// thread choice weighs it.
constexpr double stretchCostPerViewPixel = 0.25;

double viewPixels(int viewWidth, int viewHeight) {
    return double(std::max(viewWidth, 0)) * double(std::max(viewHeight, 0));
}

float reducedFrameScale(bool softwareRenderer, int viewWidth, int viewHeight) {
    const double pixels = viewPixels(viewWidth, viewHeight);
    if (!softwareRenderer || pixels <= softwareViewBudget) {
        return 1.0f;
    }
    return float(
        std::max(std::sqrt(softwareReducedPixels / pixels), double(smallestAutomaticRenderScale)));
}

}  // namespace

double wedgeOnceCost(int viewWidth, int viewHeight) {
    // The widest wedge is a tenth of the circle through the view's corners.
    const double squaredRadius =
        0.25 * (double(viewWidth) * viewWidth + double(viewHeight) * viewHeight);
    return M_PI * squaredRadius / 10.0 + wedgeCopyCostPerPixel * viewPixels(viewWidth, viewHeight);
}

double onePassCost(int viewWidth, int viewHeight, float scale) {
    const double drawn = double(scaledSide(std::max(viewWidth, 0), scale)) *
                         scaledSide(std::max(viewHeight, 0), scale);
    const double stretch =
        scale < 1.0f ? stretchCostPerViewPixel * viewPixels(viewWidth, viewHeight) : 0.0;
    return drawn + stretch;
}

float chooseRenderScale(float requested, bool softwareRenderer, int viewWidth, int viewHeight,
                        bool wedgeOnce) {
    if (requested > 0.0f) {
        return std::clamp(requested, smallestRenderScale, 1.0f);
    }
    const float reduced = reducedFrameScale(softwareRenderer, viewWidth, viewHeight);
    if (!wedgeOnce || reduced >= 1.0f) {
        return reduced;
    }
    const double whole = wedgeOnceCost(viewWidth, viewHeight);
    if (whole <= softwareFramePixelBudget || whole <= onePassCost(viewWidth, viewHeight, reduced)) {
        return 1.0f;
    }
    return reduced;
}

int scaledSide(int side, float scale) {
    if (scale >= 1.0f) {
        return side;
    }
    return std::max(1, int(double(side) * double(scale) + 0.5));
}
