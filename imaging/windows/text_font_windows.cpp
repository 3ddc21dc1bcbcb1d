// The font of the text overlay on Windows: a sans-serif font every Windows has, from the Fonts
// folder, and DejaVu Sans where a Wine on Linux reaches its host's fonts through drive Z:.
#include <windows.h>

#include <cstdlib>

#include "imaging/text_image.h"

std::string textFontPath() {
    const char* windows = std::getenv("WINDIR");
    const std::string fonts =
        std::string(windows != nullptr ? windows : "C:\\Windows") + "\\Fonts\\";
    const std::string places[] = {
        fonts + "segoeui.ttf",
        fonts + "arial.ttf",
        fonts + "tahoma.ttf",
        "Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf",
    };
    for (const std::string& place : places) {
        if (GetFileAttributesA(place.c_str()) != INVALID_FILE_ATTRIBUTES) {
            return place;
        }
    }
    return "";
}
