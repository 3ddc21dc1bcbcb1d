// Measures on a read-back frame (top row first, 3 bytes per pixel) about the view's centre.
#pragma once

#include <cstdint>
#include <vector>

// The frame smoothed by a box filter, so that the measures below see the pattern rather than how
// its finest lines fell on the pixel grid.
struct FrameImage {
    std::vector<float> rgb;  // top row first, 3 channels per pixel, 0 to 255
    int width;               // pixels
    int height;              // pixels
};

// blurRadius: the box is 2 x blurRadius + 1 pixels wide; 0 keeps the frame as it is.
FrameImage smoothedFrame(const std::vector<std::uint8_t>& rgb, int width, int height,
                         int blurRadius);

// The ring of pixels measured: from this radius (pixels) out to the largest circle in the view,
// less a margin, leaving out every pixel within seamPixels of a ray at 270 + k x wedgeDegrees.
struct Ring {
    double innerRadius;   // pixels
    double wedgeDegrees;  // seams every this many degrees, starting straight down
    double seamPixels;    // distance to a seam below which a pixel is left out
};

// Mean absolute difference, per channel, between each measured pixel and the point it maps to by
// the mirror across the ray at axisDegrees (sampled bilinearly).
double mirrorDifference(const FrameImage& image, const Ring& ring, double axisDegrees);
// The same for the turn about the centre by turnDegrees.
double turnDifference(const FrameImage& image, const Ring& ring, double turnDegrees);
// Mean absolute difference, per channel, between two frames of one size over the measured pixels
// whose direction lies between the two angles (counter-clockwise from fromDegrees).
double sectorDifference(const FrameImage& a, const FrameImage& b, const Ring& ring,
                        double fromDegrees, double toDegrees);
// Mean of the three channels over the measured pixels whose direction lies between the two angles.
double meanBrightness(const FrameImage& image, const Ring& ring, double fromDegrees,
                      double toDegrees);
