#include "scene/render_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

bool isSoftwareRenderer(const char* renderer) {
    return renderer != nullptr && (std::strstr(renderer, "llvmpipe") != nullptr ||
                                   std::strstr(renderer, "softpipe") != nullptr);
}

namespace {

// Stretching the reduced frame over the view on llvmpipe's 8-bit path, for each pixel of the
// view, in drawn pixels: 2.1 ns against 19.4 ns a drawn pixel on one thread at 1920 x 1080
// (bench/README.md), its least share; on more threads it weighs more.
constexpr double stretchCostPerViewPixel = 0.11;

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
    return std::numbers::pi * squaredRadius / 10.0 +
           wedgeCopyCostPerPixel * viewPixels(viewWidth, viewHeight);
}

double onePassCost(int viewWidth, int viewHeight, float scale) {
    const double drawn = double(scaledSide(std::max(viewWidth, 0), scale)) *
                         scaledSide(std::max(viewHeight, 0), scale);
    const double stretch =
        scale < 1.0f ? stretchCostPerViewPixel * viewPixels(viewWidth, viewHeight) : 0.0;
    return drawn + stretch;
}

float chooseRenderScale(float requested, bool softwareRenderer, int viewWidth, int viewHeight) {
    if (requested > 0.0f) {
        return std::clamp(requested, smallestRenderScale, 1.0f);
    }
    return reducedFrameScale(softwareRenderer, viewWidth, viewHeight);
}

int scaledSide(int side, float scale) {
    if (scale >= 1.0f) {
        return side;
    }
    return std::max(1, int(double(side) * double(scale) + 0.5));
}
