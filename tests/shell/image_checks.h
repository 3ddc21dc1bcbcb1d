// Measures of how alike pictures are, for checking the kaleidoscope's symmetries on screen
// and in snapshot files. Differences are mean absolute differences per channel, 0 to 255.
#pragma once

#include "support/png_reader.h"

// Each pixel the average of the square of side 2 * radius + 1 around it, for comparing
// pictures that differ by rasterisation and by a few milliseconds of motion.
RgbImage boxBlur(const RgbImage& image, int radius);
// How far the pixels stray from the mean colour: near 0 for a blank picture.
double contrast(const RgbImage& image);
// Two pictures of one size; dx moves b to the right before comparing the overlap.
double meanDifference(const RgbImage& a, const RgbImage& b, int dx = 0);
// The picture against its own mirror image about the vertical line through its centre.
double mirrorDifference(const RgbImage& image);
// The picture against itself turned by degrees about its centre, inside the largest circle
// that stays within the picture.
double rotationDifference(const RgbImage& image, double degrees);
