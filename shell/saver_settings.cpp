/*
 * Carries the saver's two choices between a run's options and the text of the settings file. No
 * file is opened here: withSaverSettings takes the whole old text and returns the whole new one,
 * using settingName to tell which lines are its own.
 */
#include "shell/saver_settings.h"

#include <sstream>
#include <vector>

#include "shell/run_options.h"

namespace {

// The setting's name on a "name = value" line; empty for a comment, a blank or another line.
std::string settingName(const std::string& line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
        return "";
    }
    const char* blanks = " \t\r";
    const std::string name = line.substr(0, equals);
    const std::size_t first = name.find_first_not_of(blanks);
    // A line such as "# photos = x" gets no name, so it is kept as it stands instead of being
    // replaced.
    if (first == std::string::npos || name[first] == '#') {
        return "";
    }
    // The search from the end cannot fail, as a character that is not blank was found above. For "
    // photos " first is 1, the last is 6, and the length is 6.
    return name.substr(first, name.find_last_not_of(blanks) - first + 1);
}

}  // namespace

SaverSettings saverSettingsOf(const RunOptions& options) {
    SaverSettings settings;
    if (!options.picturePaths.empty()) {
        settings.photoFolder = options.picturePaths.front();
    }
    settings.maxFramesPerSecond = options.maxFramesPerSecond;
    return settings;
}

std::string withSaverSettings(const std::string& text, const SaverSettings& settings) {
    const std::string photosLine =
        settings.photoFolder.empty() ? "" : "photos = " + settings.photoFolder;
    const std::string rateLine = settings.maxFramesPerSecond <= 0
                                     ? ""
                                     : "max-fps = " + std::to_string(settings.maxFramesPerSecond);
    std::vector<std::string> lines;
    bool photosPlaced = false;
    bool ratePlaced = false;
    std::istringstream input(text);
    for (std::string line; std::getline(input, line);) {
        const std::string name = settingName(line);
        if (name == "photos" || name == "max-fps") {
            bool& placed = name == "photos" ? photosPlaced : ratePlaced;
            const std::string& replacement = name == "photos" ? photosLine : rateLine;
            if (!placed && !replacement.empty()) {
                lines.push_back(replacement);
            }
            // Set even when no line was written, so that later duplicates go too. With folder "c"
            // and no frame cap, the lines "photos = a", "x = 1", "photos = b" become "photos = c",
            // "x = 1".
            placed = true;
            continue;
        }
        lines.push_back(line);
    }
    if (!photosPlaced && !photosLine.empty()) {
        lines.push_back(photosLine);
    }
    if (!ratePlaced && !rateLine.empty()) {
        lines.push_back(rateLine);
    }
    std::string result;
    for (const std::string& line : lines) {
        // Every line gets a newline, so a last line that had none gains one.
        result += line + "\n";
    }
    return result;
}
