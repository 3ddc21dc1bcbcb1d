#include "image_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

double pixelDifference(const std::uint8_t* a, const std::uint8_t* b) {
    return (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2])) / 3.0;
}

}  // namespace

RgbImage boxBlur(const RgbImage& image, int radius) {
    RgbImage across = image;
    RgbImage result = image;
    const int w = image.width;
    const int h = image.height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                int count = 0;
                for (int i = std::max(0, x - radius); i <= std::min(w - 1, x + radius); ++i) {
                    sum += image.at(i, y)[c];
                    ++count;
                }
                across.pixels[(std::size_t(y) * w + x) * 3 + c] = std::uint8_t(sum / count);
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                int count = 0;
                for (int j = std::max(0, y - radius); j <= std::min(h - 1, y + radius); ++j) {
                    sum += across.at(x, j)[c];
                    ++count;
                }
                result.pixels[(std::size_t(y) * w + x) * 3 + c] = std::uint8_t(sum / count);
            }
        }
    }
    return result;
}

double contrast(const RgbImage& image) {
    double mean[3] = {0, 0, 0};
    const std::size_t count = std::size_t(image.width) * image.height;
    for (std::size_t i = 0; i < count; ++i) {
        for (int c = 0; c < 3; ++c) {
            mean[c] += image.pixels[i * 3 + c];
        }
    }
    double spread = 0;
    for (std::size_t i = 0; i < count; ++i) {
        for (int c = 0; c < 3; ++c) {
            spread += std::abs(image.pixels[i * 3 + c] - mean[c] / double(count));
        }
    }
    return spread / double(count * 3);
}

double meanDifference(const RgbImage& a, const RgbImage& b, int dx) {
    double sum = 0;
    long count = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = std::max(0, dx); x < std::min(a.width, a.width + dx); ++x) {
            sum += pixelDifference(a.at(x, y), b.at(x - dx, y));
            ++count;
        }
    }
    return count > 0 ? sum / double(count) : 255.0;
}

double mirrorDifference(const RgbImage& image) {
    double sum = 0;
    long count = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            sum += pixelDifference(image.at(x, y), image.at(image.width - 1 - x, y));
            ++count;
        }
    }
    return sum / double(count);
}

double rotationDifference(const RgbImage& image, double degrees) {
    const double cx = image.width / 2.0 - 0.5;
    const double cy = image.height / 2.0 - 0.5;
    const double radius = 0.45 * std::min(image.width, image.height);
    const double turn = degrees * M_PI / 180.0;
    const double cosine = std::cos(turn);
    const double sine = std::sin(turn);
    double sum = 0;
    long count = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double px = x - cx;
            const double py = y - cy;
            if (px * px + py * py > radius * radius) {
                continue;
            }
            const int tx = int(std::lround(cx + px * cosine - py * sine));
            const int ty = int(std::lround(cy + px * sine + py * cosine));
            sum += pixelDifference(image.at(x, y), image.at(tx, ty));
            ++count;
        }
    }
    return sum / double(count);
}
