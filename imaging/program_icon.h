// The program's icon as pixels, for the windows it makes: the same frame of its own kaleidoscope
// as the installed icons, stored in the program so that no file is read for it.
#pragma once

#include <cstdint>

constexpr int programIconSide = 64;  // pixels; window managers scale it to what they show

struct ProgramIcon {
    std::uint8_t pixels[programIconSide * programIconSide * 4];  // RGBA, rows from the top
};

// Decodes the stored icon. False when it is missing or damaged, leaving the pixels undefined.
bool decodeProgramIcon(ProgramIcon& icon);
