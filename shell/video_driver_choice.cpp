#include "shell/video_driver_choice.h"

#include <string_view>

namespace {

bool offered(const char* value) {
    return value != nullptr && *value != '\0';
}

// SDL reads SDL_VIDEODRIVER as a list of names separated by commas, tried in turn; the first of
// them that the program runs on is the one asked for.
bool askedFirst(const char* asked, VideoDriver& driver) {
    if (!offered(asked)) {
        return false;
    }
    std::string_view rest(asked);
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        if (name == "x11") {
            driver = VideoDriver::x11;
            return true;
        }
        if (name == "wayland") {
            driver = VideoDriver::wayland;
            return true;
        }
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return false;
}

}  // namespace

VideoDriver chooseVideoDriver(const SessionDisplays& session, bool needsX11) {
    if (needsX11 && offered(session.x11Display)) {
        return VideoDriver::x11;
    }
    VideoDriver asked = VideoDriver::x11;
    if (!needsX11 && askedFirst(session.askedDriver, asked)) {
        return asked;
    }
    if (!offered(session.x11Display) && offered(session.waylandDisplay)) {
        return VideoDriver::wayland;
    }
    return VideoDriver::x11;
}

const char* videoDriverName(VideoDriver driver) {
    return driver == VideoDriver::wayland ? "wayland" : "x11";
}
