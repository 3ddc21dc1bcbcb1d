// The font of the text overlay where Linux distributions install DejaVu Sans.
#include <unistd.h>

#include "imaging/text_image.h"

namespace {

constexpr const char* fontPlaces[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};

}  // namespace

std::string textFontPath() {
    for (const char* place : fontPlaces) {
        if (access(place, R_OK) == 0) {
            return place;
        }
    }
    return "";
}
