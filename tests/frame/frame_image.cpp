#include "frame_image.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double radiansPerDegree = M_PI / 180.0;

double channel(const FrameImage& image, int column, int row, int c) {
    column = std::clamp(column, 0, image.width - 1);
    row = std::clamp(row, 0, image.height - 1);
    return image.rgb[(std::size_t(row) * std::size_t(image.width) + std::size_t(column)) * 3 +
                     std::size_t(c)];
}

// Bilinear sample at a point given relative to the centre, y up, in pixels.
double sample(const FrameImage& image, double x, double y, int c) {
    double column = x + image.width / 2.0 - 0.5;
    double row = image.height / 2.0 - y - 0.5;
    int left = int(std::floor(column));
    int top = int(std::floor(row));
    double fx = column - left;
    double fy = row - top;
    double upper = channel(image, left, top, c) * (1 - fx) + channel(image, left + 1, top, c) * fx;
    double lower =
        channel(image, left, top + 1, c) * (1 - fx) + channel(image, left + 1, top + 1, c) * fx;
    return upper * (1 - fy) + lower * fy;
}

// One pass of a box filter along rows (stride 3) or columns (stride 3 x width), edges clamped.
void boxPass(const std::vector<float>& in, std::vector<float>& out, int width, int height,
             int radius, bool alongRows) {
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            for (int c = 0; c < 3; ++c) {
                float total = 0.0f;
                for (int d = -radius; d <= radius; ++d) {
                    int x = alongRows ? std::clamp(column + d, 0, width - 1) : column;
                    int y = alongRows ? row : std::clamp(row + d, 0, height - 1);
                    total += in[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3 +
                                std::size_t(c)];
                }
                out[(std::size_t(row) * std::size_t(width) + std::size_t(column)) * 3 +
                    std::size_t(c)] = total / float(2 * radius + 1);
            }
        }
    }
}

double outerRadius(const FrameImage& image) {
    return std::min(image.width, image.height) / 2.0 - 2.0;
}

bool nearSeam(const Ring& ring, double x, double y) {
    double radius = std::hypot(x, y);
    double direction = std::atan2(y, x) / radiansPerDegree - 270.0;
    double offset = std::remainder(direction, ring.wedgeDegrees);
    return radius * std::sin(std::abs(offset) * radiansPerDegree) < ring.seamPixels;
}

// Calls visit(x, y, column, row) for every measured pixel, its centre relative to the view's.
template <typename Visit>
void forRing(const FrameImage& image, const Ring& ring, Visit visit) {
    const double outer = outerRadius(image);
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            double x = column + 0.5 - image.width / 2.0;
            double y = image.height / 2.0 - row - 0.5;
            double radius = std::hypot(x, y);
            if (radius < ring.innerRadius || radius > outer || nearSeam(ring, x, y)) {
                continue;
            }
            visit(x, y, column, row);
        }
    }
}

// Mean difference between each pixel and the sample at map(x, y).
template <typename Map>
double mappedDifference(const FrameImage& image, const Ring& ring, Map map) {
    double total = 0.0;
    long count = 0;
    forRing(image, ring, [&](double x, double y, int column, int row) {
        double mx = 0.0;
        double my = 0.0;
        map(x, y, mx, my);
        for (int c = 0; c < 3; ++c) {
            total += std::abs(channel(image, column, row, c) - sample(image, mx, my, c));
        }
        ++count;
    });
    return count == 0 ? 0.0 : total / (3.0 * double(count));
}

}  // namespace

FrameImage smoothedFrame(const std::vector<std::uint8_t>& rgb, int width, int height,
                         int blurRadius) {
    FrameImage image = {std::vector<float>(rgb.begin(), rgb.end()), width, height};
    if (blurRadius > 0) {
        std::vector<float> pass(image.rgb.size());
        boxPass(image.rgb, pass, width, height, blurRadius, true);
        boxPass(pass, image.rgb, width, height, blurRadius, false);
    }
    return image;
}

double mirrorDifference(const FrameImage& image, const Ring& ring, double axisDegrees) {
    const double dx = std::cos(axisDegrees * radiansPerDegree);
    const double dy = std::sin(axisDegrees * radiansPerDegree);
    return mappedDifference(image, ring, [&](double x, double y, double& mx, double& my) {
        double along = x * dx + y * dy;
        mx = 2.0 * along * dx - x;
        my = 2.0 * along * dy - y;
    });
}

double turnDifference(const FrameImage& image, const Ring& ring, double turnDegrees) {
    const double c = std::cos(turnDegrees * radiansPerDegree);
    const double s = std::sin(turnDegrees * radiansPerDegree);
    return mappedDifference(image, ring, [&](double x, double y, double& mx, double& my) {
        mx = x * c - y * s;
        my = x * s + y * c;
    });
}

namespace {

// Calls visit(column, row) for every measured pixel whose direction lies in the sector.
template <typename Visit>
void forSector(const FrameImage& image, const Ring& ring, double fromDegrees, double toDegrees,
               Visit visit) {
    forRing(image, ring, [&](double x, double y, int column, int row) {
        double direction = std::atan2(y, x) / radiansPerDegree;
        double past = std::fmod(direction - fromDegrees + 720.0, 360.0);
        if (past <= toDegrees - fromDegrees) {
            visit(column, row);
        }
    });
}

}  // namespace

double sectorDifference(const FrameImage& a, const FrameImage& b, const Ring& ring,
                        double fromDegrees, double toDegrees) {
    double total = 0.0;
    long count = 0;
    forSector(a, ring, fromDegrees, toDegrees, [&](int column, int row) {
        for (int c = 0; c < 3; ++c) {
            total += std::abs(channel(a, column, row, c) - channel(b, column, row, c));
        }
        ++count;
    });
    return count == 0 ? 0.0 : total / (3.0 * double(count));
}

double meanBrightness(const FrameImage& image, const Ring& ring, double fromDegrees,
                      double toDegrees) {
    double total = 0.0;
    long count = 0;
    forSector(image, ring, fromDegrees, toDegrees, [&](int column, int row) {
        for (int c = 0; c < 3; ++c) {
            total += channel(image, column, row, c);
        }
        ++count;
    });
    return count == 0 ? 0.0 : total / (3.0 * double(count));
}
