#include "scene/render_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

bool isSoftwareRenderer(const char* renderer) {
    return renderer != nullptr && (std::strstr(renderer, "llvmpipe") != nullptr ||
                                   std::strstr(renderer, "softpipe") != nullptr);
}

float chooseRenderScale(float requested, bool softwareRenderer, int viewWidth, int viewHeight) {
    if (requested > 0.0f) {
        return std::clamp(requested, smallestRenderScale, 1.0f);
    }
    const double pixels = double(std::max(viewWidth, 0)) * double(std::max(viewHeight, 0));
    if (!softwareRenderer || pixels <= softwareViewBudget) {
        return 1.0f;
    }
    return float(
        std::max(std::sqrt(softwareReducedPixels / pixels), double(smallestAutomaticRenderScale)));
}

int scaledSide(int side, float scale) {
    if (scale >= 1.0f) {
        return side;
    }
    return std::max(1, int(double(side) * double(scale) + 0.5));
}
