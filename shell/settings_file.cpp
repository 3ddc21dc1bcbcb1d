#include "shell/settings_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "shell/user_folders.h"

namespace {

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// What the command line asks of the process rather than of the run: no setting.
bool commandLineOnly(const std::string& name) {
    // A recording in the settings file would make every start a recording.
    return name == "help" || name == "version" || name == "config" || name == "no-config" ||
           name == "record";
}

std::string takeStart(const std::string& value, CommandLine& line) {
    struct Start {
        const char* word;
        StartMode mode;
    };
    for (Start start : {Start{"ask", StartMode::Ask}, Start{"fullscreen", StartMode::Fullscreen},
                        Start{"window", StartMode::Window}, Start{"desktop", StartMode::Desktop},
                        Start{"wallpaper", StartMode::Wallpaper}}) {
        if (value == start.word) {
            line.options.startMode = start.mode;
            return {};
        }
    }
    return "'start' is ask, fullscreen, window, desktop or wallpaper";
}

// One setting, as the option of its name takes it. An empty text, or why it is not taken.
std::string takeSetting(const std::string& name, const std::string& value, CommandLine& line) {
    if (name == "start") {
        return takeStart(value, line);
    }
    if (name == "photos") {
        line.options.picturePaths.push_back(fromHomeFolder(value));
        return {};
    }
    const CommandLineOption* option = commandLineOnly(name) ? nullptr : findOption(name);
    if (option == nullptr) {
        return "unknown setting '" + name + "'";
    }
    if (option->kind == OptionKind::Flag) {
        if (value == "yes") {
            return option->action(line);
        }
        return value == "no" ? std::string() : "'" + name + "' is yes or no";
    }
    const std::string path = option->kind == OptionKind::Folder ? fromHomeFolder(value) : value;
    const std::string refusal = takeOptionValue(*option, path.c_str(), line);
    return refusal.empty() ? refusal : "'" + name + " = " + value + "': " + refusal;
}

}  // namespace

bool readSettingsFile(const std::string& path, CommandLine& line, std::FILE* errors) {
    std::ifstream file(path);
    if (!file) {
        return false;
    }
    int number = 0;
    for (std::string text; std::getline(file, text);) {
        ++number;
        const std::string setting = trimmed(text);
        if (setting.empty() || setting[0] == '#') {
            continue;
        }
        const std::size_t equals = setting.find('=');
        const std::string name =
            equals == std::string::npos ? "" : trimmed(setting.substr(0, equals));
        std::string refusal = "not a 'name = value' setting";
        if (!name.empty()) {
            refusal = takeSetting(name, trimmed(setting.substr(equals + 1)), line);
        }
        if (!refusal.empty()) {
            std::fprintf(errors, "glimmerdale: %s:%d: %s; the run goes on without it\n",
                         path.c_str(), number, refusal.c_str());
        }
    }
    return true;
}

bool readRunChoices(int argc, char** argv, CommandLine& line, std::FILE* errors) {
    CommandLine given;
    if (!parseCommandLine(argc, argv, given, errors)) {
        return false;
    }
    if (given.helpWanted || given.versionWanted || given.settingsRefused) {
        line = given;
        return true;
    }
    line = CommandLine{};
    const bool named = !given.settingsFile.empty();
    const std::string path = named ? fromHomeFolder(given.settingsFile) : usualSettingsFile();
    if (!readSettingsFile(path, line, errors) && named) {
        std::fprintf(errors,
                     "glimmerdale: --config %s: cannot read it: %s\nTry 'glimmerdale --help' "
                     "for the options.\n",
                     given.settingsFile.c_str(), std::strerror(errno));
        return false;
    }
    if (!given.options.picturePaths.empty()) {
        line.options.picturePaths.clear();
    }
    // The same words again, over the settings: they were taken once already.
    return parseCommandLine(argc, argv, line, errors);
}
