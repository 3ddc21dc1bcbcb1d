// The order the user's photographs are shown in: shuffled once per run (the default), by their
// paths in natural order, or by when they were taken.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class PhotoOrder { Shuffle, Name, Date };

// The words that name the orders, as --order and the settings file take them, in the enum's order.
constexpr const char* photoOrderWords[] = {"shuffle", "name", "date"};

// Whether path a comes before path b in natural order: letters without regard to case, and runs
// of digits by their value, so that img2 comes before img10. Paths the same but for case or
// leading zeros fall back to their bytes, so the order is total.
bool naturalPathBefore(const std::string& a, const std::string& b);

// When the photograph was taken, in seconds since the epoch: the Exif DateTimeOriginal (a local
// time) of a JPEG, a HEIF, a PNG, a WebP or a JPEG XL file when it has one, else the file's
// modification time; 0 when neither can be had.
std::int64_t photoTakenTime(const std::string& path);

// Puts the files in that order: shuffled with the draws of nextRandom (each 0 to 32767), by
// natural path order, or oldest first with ties in natural path order.
void orderPhotoFiles(std::vector<std::string>& files, PhotoOrder order, int (*nextRandom)());
