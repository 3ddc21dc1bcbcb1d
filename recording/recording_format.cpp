#include "recording/recording_format.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr RecordingFormat mp4Format = {RecordingContainer::Mp4, "mp4", "libx264", "h264", 17, 51};
constexpr RecordingFormat matroskaFormat = {
    RecordingContainer::Matroska, "matroska", "libx264", "h264", 17, 51};
// AV1 rather than VP9: SVT-AV1 at its fast presets encodes faster than libvpx's VP9 in its
// real-time mode, to files half the size at the same PSNR (figures in bench/README.md).
constexpr RecordingFormat webmFormat = {
    RecordingContainer::WebM, "webm", "libsvtav1", "av1", 30, 63};
constexpr RecordingFormat pngFormat = {RecordingContainer::PngFrames, nullptr, "png", "png", 0, 0};

std::string lowered(const std::string& text) {
    std::string result = text;
    for (char& c : result) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

bool endsWith(const std::string& text, const char* end) {
    const std::size_t length = std::strlen(end);
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

// Where the one conversion of a pattern stands: a '%', an optional '0' and width, then 'd'; every
// other '%' doubled. False when there is not exactly one such conversion.
bool findConversion(const std::string& name) {
    int conversions = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '%') {
            continue;
        }
        if (i + 1 < name.size() && name[i + 1] == '%') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < name.size() && std::isdigit(static_cast<unsigned char>(name[j])) && j - i <= 2) {
            ++j;
        }
        if (j >= name.size() || name[j] != 'd') {
            return false;
        }
        ++conversions;
        i = j;
    }
    return conversions == 1;
}

}  // namespace

std::string chooseRecordingFormat(const std::string& path, RecordingFormat& format) {
    const std::string name = lowered(path);
    const std::size_t slash = name.rfind('/');
    const std::string fileName = slash == std::string::npos ? name : name.substr(slash + 1);
    if (fileName.empty() || fileName == "." || fileName == "..") {
        return "a recording is a file: " + path;
    }
    if (path.find('%') != std::string::npos || endsWith(name, ".png")) {
        const bool inFolder = slash != std::string::npos && path.find('%') < slash;
        if (!endsWith(name, ".png") || !findConversion(fileName) || inFolder) {
            return "a recording of PNG frames is a pattern such as frames/%05d.png: " + path;
        }
        format = pngFormat;
        return {};
    }
    if (endsWith(name, ".mp4")) {
        format = mp4Format;
    } else if (endsWith(name, ".mkv")) {
        format = matroskaFormat;
    } else if (endsWith(name, ".webm")) {
        format = webmFormat;
    } else {
        return "cannot tell what to record from the name " + path +
               ": it ends in .mp4, .mkv, .webm, or is a pattern such as frames/%05d.png";
    }
    return {};
}

std::string frameFileName(const std::string& pattern, long frame) {
    // The pattern holds one %d conversion, checked by chooseRecordingFormat; a pattern that
    // refers to a folder keeps it.
    std::string result;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            result += pattern[i];
            continue;
        }
        if (pattern[i + 1] == '%') {
            result += '%';
            ++i;
            continue;
        }
        const std::size_t end = pattern.find('d', i);
        const std::string conversion = pattern.substr(i, end - i) + "ld";
        char number[32];
        std::snprintf(number, sizeof number, conversion.c_str(), frame);
        result += number;
        i = end;
    }
    return result;
}
