#include "shell/user_folders.h"

#include <cstdlib>
#include <fstream>

namespace {

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

// The folder the user's own configuration lives in.
std::string configFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return config;
    }
    return homeFolder() + "/.config";
}

// A value of user-dirs.dirs: "$HOME/Pictures" or "/absolute/path", quoted. Empty when it is
// neither, as xdg-user-dirs itself takes it.
std::string userDirsValue(const std::string& quoted) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') {
        return "";
    }
    const std::string value = quoted.substr(1, quoted.size() - 2);
    const std::string homeMark = "$HOME";
    if (value.compare(0, homeMark.size(), homeMark) == 0) {
        return homeFolder() + value.substr(homeMark.size());
    }
    return !value.empty() && value[0] == '/' ? value : "";
}

}  // namespace

std::string usualSettingsFile() {
    return configFolder() + "/glimmerdale/glimmerdale.conf";
}

std::string picturesFolder() {
    std::ifstream dirs(configFolder() + "/user-dirs.dirs");
    const std::string key = "XDG_PICTURES_DIR=";
    for (std::string line; std::getline(dirs, line);) {
        if (line.compare(0, key.size(), key) == 0) {
            const std::string folder = userDirsValue(line.substr(key.size()));
            if (!folder.empty()) {
                return folder;
            }
        }
    }
    return homeFolder() + "/Pictures";
}

std::string fromHomeFolder(const std::string& path) {
    if (path == "~" || path.compare(0, 2, "~/") == 0) {
        return homeFolder() + path.substr(1);
    }
    return path;
}
