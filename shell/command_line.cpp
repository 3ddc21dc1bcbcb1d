#include "shell/command_line.h"

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "scene/render_scale.h"
#include "shell/software_threads.h"
#include "shell/user_folders.h"

#ifndef GLIMMERDALE_VERSION
#error "GLIMMERDALE_VERSION must name the project's version"
#endif

namespace {

constexpr const char* programName = "glimmerdale";
constexpr int firstLongOnlyCode = 256;  // getopt codes of options without a one-letter form
constexpr int maxFramesPerSecondLimit = 1000;
constexpr unsigned long largestWindowId = 0x1fffffff;  // X11 ids have 29 bits
constexpr int usageWidth = 79;                         // columns of the usage's prose
constexpr const char* rangeMark = "{range}";           // where an option's help names its range

// The rows of the table, one maker for each kind.

constexpr CommandLineOption flag(const char* name, char shortName, const char* help,
                                 OptionAction action) {
    CommandLineOption option{name};
    option.shortName = shortName;
    option.help = help;
    option.action = action;
    return option;
}

constexpr CommandLineOption wholeNumber(const char* name, const char* valueName, int low, int high,
                                        const char* valueIs, int RunOptions::*field,
                                        const char* help) {
    CommandLineOption option{name};
    option.kind = OptionKind::WholeNumber;
    option.valueName = valueName;
    option.low = low;
    option.high = high;
    option.valueIs = valueIs;
    option.wholeNumber = field;
    option.help = help;
    return option;
}

constexpr CommandLineOption fraction(const char* name, const char* valueName, double low,
                                     double high, const char* valueIs, float RunOptions::*field,
                                     const char* help) {
    CommandLineOption option{name};
    option.kind = OptionKind::Fraction;
    option.valueName = valueName;
    option.low = low;
    option.high = high;
    option.valueIs = valueIs;
    option.fraction = field;
    option.help = help;
    return option;
}

constexpr CommandLineOption folder(const char* name, const char* valueName,
                                   std::string RunOptions::*field, const char* help) {
    CommandLineOption option{name};
    option.kind = OptionKind::Folder;
    option.valueName = valueName;
    option.folder = field;
    option.help = help;
    return option;
}

constexpr CommandLineOption windowId(const char* name, const char* valueName, const char* valueIs,
                                     unsigned long RunOptions::*field, const char* help) {
    CommandLineOption option{name};
    option.kind = OptionKind::WindowId;
    option.valueName = valueName;
    option.low = 1;  // 0 names no window
    option.high = double(largestWindowId);
    option.valueIs = valueIs;
    option.windowId = field;
    option.help = help;
    return option;
}

constexpr CommandLineOption displayName(const char* name, const char* valueName,
                                        const char* valueIs, std::string RunOptions::*field,
                                        const char* help) {
    CommandLineOption option{name};
    option.kind = OptionKind::DisplayName;
    option.valueName = valueName;
    option.valueIs = valueIs;
    option.displayName = field;
    option.help = help;
    return option;
}

constexpr CommandLineOption settingsFile(const char* name, const char* valueName,
                                         const char* help) {
    CommandLineOption option{name};
    option.kind = OptionKind::SettingsFile;
    option.valueName = valueName;
    option.help = help;
    return option;
}

constexpr CommandLineOption photoOrder(const char* name, const char* valueName, const char* valueIs,
                                       PhotoOrder RunOptions::*field, const char* help) {
    CommandLineOption option{name};
    option.kind = OptionKind::PhotoOrder;
    option.valueName = valueName;
    option.valueIs = valueIs;
    option.photoOrder = field;
    option.help = help;
    return option;
}

constexpr CommandLineOption outputFile(const char* name, const char* valueName,
                                       std::string RunOptions::*field, const char* help) {
    CommandLineOption option{name};
    option.kind = OptionKind::OutputFile;
    option.valueName = valueName;
    option.outputFile = field;
    option.help = help;
    return option;
}

constexpr CommandLineOption frameSize(const char* name, const char* valueName, int low, int high,
                                      const char* valueIs, FrameSize RunOptions::*field,
                                      const char* help) {
    CommandLineOption option{name};
    option.kind = OptionKind::FrameSize;
    option.valueName = valueName;
    option.low = low;
    option.high = high;
    option.valueIs = valueIs;
    option.frameSize = field;
    option.help = help;
    return option;
}

// The words after the options. Its help is the usage's paragraph on them.
constexpr CommandLineOption paths(const char* valueName,
                                  std::vector<std::string> RunOptions::*field, const char* help) {
    CommandLineOption option{nullptr};
    option.kind = OptionKind::Path;
    option.valueName = valueName;
    option.paths = field;
    option.help = help;
    return option;
}

// The values, as each kind reads them: the whole text or nothing.

bool allOf(const char* text, const char* characters) {
    return *text != '\0' && std::strspn(text, characters) == std::strlen(text);
}

// Decimal digits after an optional minus, so that a space, a plus or a unit is refused.
bool readWholeNumber(const char* text, long low, long high, long& number) {
    if (!allOf(text[0] == '-' ? text + 1 : text, "0123456789")) {
        return false;
    }
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    if (errno != 0 || value < low || value > high) {
        return false;
    }
    number = value;
    return true;
}

// Decimal only: strtod would take "nan", "inf", " 0.5" and the hexadecimal "0x0.8" too.
bool readFraction(const char* text, double low, double high, double& number) {
    if (!allOf(text, "0123456789.eE+-")) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (errno != 0 || *end != '\0' || !(value >= low) || !(value <= high)) {
        return false;
    }
    number = value;
    return true;
}

// "1920x1080": two even whole numbers in the range with an x between; video's chroma planes have
// half the sides.
bool readFrameSize(const char* text, long low, long high, FrameSize& size) {
    const char* cross = std::strchr(text, 'x');
    if (cross == nullptr) {
        return false;
    }
    const std::string width(text, cross);
    long sides[2] = {};
    if (!readWholeNumber(width.c_str(), low, high, sides[0]) ||
        !readWholeNumber(cross + 1, low, high, sides[1]) || sides[0] % 2 != 0 ||
        sides[1] % 2 != 0 || width[0] == '-' || cross[1] == '-') {
        return false;
    }
    size = {int(sides[0]), int(sides[1])};
    return true;
}

// An X11 window id: decimal, or hexadecimal after 0x as the daemons write it.
bool readWindowId(const char* text, unsigned long low, unsigned long high, unsigned long& id) {
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = hex ? text + 2 : text;
    if (!allOf(digits, hex ? "0123456789abcdefABCDEF" : "0123456789")) {
        return false;
    }
    errno = 0;
    const unsigned long value = std::strtoul(digits, nullptr, hex ? 16 : 10);
    if (errno != 0 || value < low || value > high) {
        return false;
    }
    id = value;
    return true;
}

// The flags' actions.

std::string askForHelp(CommandLine& line) {
    line.helpWanted = true;
    return {};
}

std::string askForVersion(CommandLine& line) {
    line.versionWanted = true;
    return {};
}

std::string readNoSettings(CommandLine& line) {
    line.settingsRefused = true;
    return {};
}

std::string showPicturesFolder(CommandLine& line) {
    line.options.picturePaths.push_back(picturesFolder());
    return {};
}

std::string startFullscreen(CommandLine& line) {
    line.options.startMode = StartMode::Fullscreen;
    return {};
}

std::string startInWindow(CommandLine& line) {
    line.options.startMode = StartMode::Window;
    return {};
}

std::string startOnDesktop(CommandLine& line) {
    line.options.startMode = StartMode::Desktop;
    return {};
}

std::string startAsWallpaper(CommandLine& line) {
    line.options.startMode = StartMode::Wallpaper;
    return {};
}

std::string drawWedgeOnce(CommandLine& line) {
    line.options.wedgeOnce = true;
    return {};
}

// The daemon names its window in XSCREENSAVER_WINDOW; without it the root window is drawn on.
std::string drawInDaemonWindow(CommandLine& line) {
    unsigned long id = 0;
    const char* daemonWindow = std::getenv("XSCREENSAVER_WINDOW");
    if (daemonWindow != nullptr && *daemonWindow != '\0' &&
        !readWindowId(daemonWindow, 1, largestWindowId, id)) {
        return std::string("XSCREENSAVER_WINDOW is not a window id: ") + daemonWindow;
    }
    line.options.drawIntoForeignWindow = true;
    line.options.foreignWindowId = id;
    return {};
}

// Checked now rather than at the first P, when the user may no longer be watching the terminal.
std::string folderRefusal(const char* path) {
    struct stat status;
    if (*path == '\0' || stat(path, &status) != 0) {
        return std::string("no such directory: ") + (*path == '\0' ? "(empty)" : path);
    }
    if (!S_ISDIR(status.st_mode)) {
        return std::string("not a directory: ") + path;
    }
    if (access(path, W_OK | X_OK) != 0) {
        return std::string("cannot write into ") + path + ": " + std::strerror(errno);
    }
    return {};
}

// Checks the value by the option's kind and stores it. Returns an empty text, or why the value
// is refused.
std::string takeOption(const CommandLineOption& option, const char* value, CommandLine& line) {
    RunOptions& options = line.options;
    switch (option.kind) {
        case OptionKind::Flag:
            return option.action(line);
        case OptionKind::WholeNumber: {
            long number = 0;
            if (!readWholeNumber(value, long(option.low), long(option.high), number)) {
                return optionRefusal(option);
            }
            options.*option.wholeNumber = int(number);
            return {};
        }
        case OptionKind::Fraction: {
            double number = 0.0;
            if (!readFraction(value, option.low, option.high, number)) {
                return optionRefusal(option);
            }
            options.*option.fraction = float(number);
            return {};
        }
        case OptionKind::Folder: {
            std::string refusal = folderRefusal(value);
            if (refusal.empty()) {
                options.*option.folder = value;
            }
            return refusal;
        }
        case OptionKind::WindowId: {
            unsigned long id = 0;
            if (!readWindowId(value, (unsigned long)option.low, (unsigned long)option.high, id)) {
                return optionRefusal(option);
            }
            options.drawIntoForeignWindow = true;
            options.*option.windowId = id;
            return {};
        }
        case OptionKind::DisplayName:
            // Whether the display answers is known only when the run connects to it.
            if (*value == '\0' || std::strpbrk(value, " \t\n\r") != nullptr) {
                return optionRefusal(option);
            }
            options.*option.displayName = value;
            return {};
        case OptionKind::SettingsFile:
            if (*value == '\0') {
                return "a settings file is a path";
            }
            line.settingsFile = value;
            return {};
        case OptionKind::PhotoOrder:
            for (std::size_t i = 0; i < std::size(photoOrderWords); ++i) {
                if (std::strcmp(value, photoOrderWords[i]) == 0) {
                    options.*option.photoOrder = ::PhotoOrder(i);
                    return {};
                }
            }
            return optionRefusal(option);
        case OptionKind::OutputFile:
            if (*value == '\0') {
                return "a recording is a file name";
            }
            options.*option.outputFile = value;
            return {};
        case OptionKind::FrameSize: {
            FrameSize size = {};
            if (!readFrameSize(value, long(option.low), long(option.high), size)) {
                return optionRefusal(option);
            }
            options.*option.frameSize = size;
            return {};
        }
        case OptionKind::Path:
            (options.*option.paths).emplace_back(value);
            return {};
    }
    return {};
}

}  // namespace

const CommandLineOption commandLineOptions[] = {
    flag("help", 'h', "show this help and exit", askForHelp),
    flag("version", 0, "show the version and exit", askForVersion),
    flag("fullscreen", 0, "start full screen at 1024 x 768 without asking", startFullscreen),
    flag("window", 0, "start in a window without asking", startInWindow),
    flag("desktop", 0, "start full screen at the desktop's size, no mode change", startOnDesktop),
    flag("wallpaper", 0, "draw behind the desktop's windows on every monitor", startAsWallpaper),
    // Whether the display exists can be known only once the video system runs; the shell checks
    // it before any window or box opens.
    wholeNumber("monitor", "N", 0, INT_MAX, "a monitor is", &RunOptions::monitorIndex,
                "show every window on monitor N (0 is the first)"),
    // As every X program takes it: -display :0 reaches that display, whatever DISPLAY says.
    displayName("display", "NAME", "a display name is", &RunOptions::displayName,
                "connect to the X display NAME (default: $DISPLAY)"),
    wholeNumber("max-fps", "N", 1, maxFramesPerSecondLimit, "frames per second are",
                &RunOptions::maxFramesPerSecond, "draw at most N frames a second ({range})"),
    folder("snapshots", "DIR", &RunOptions::snapshotDirectory,
           "write the snapshots of P into DIR (default: here)"),
    fraction("render-scale", "F", smallestRenderScale, 1.0, "a render scale is",
             &RunOptions::renderScale, "draw at F ({range}) of the view's size, then stretch"),
    flag("wedge-once", 0, "draw the one wedge once and copy it round (see below)", drawWedgeOnce),
    flag("root", 0, "draw in the screen saver's window, else the root window", drawInDaemonWindow),
    windowId("window-id", "ID", "a window id is", &RunOptions::foreignWindowId,
             "draw in the X window ID (decimal or 0x hex) as its guest"),
    flag("pictures", 0, "show the photographs in your Pictures folder", showPicturesFolder),
    photoOrder("order", "ORDER", "an order is", &RunOptions::photoOrder,
               "show the photographs in ORDER: shuffle, name or date"),
    outputFile("record", "FILE", &RunOptions::recordPath,
               "record to FILE: .mp4 .mkv .webm or dir/%05d.png"),
    frameSize("size", "WxH", 64, 8192, "a recording's size is", &RunOptions::recordSize,
              "a recording's frame, pixels (default: 1920x1080)"),
    wholeNumber("fps", "N", 1, 240, "a recording's frame rate is",
                &RunOptions::recordFramesPerSecond, "a recording's frames a second ({range}; 30)"),
    wholeNumber("seconds", "S", 1, 86400, "a recording's length is", &RunOptions::recordSeconds,
                "a recording's seconds of video ({range}; 60)"),
    wholeNumber("quality", "N", 0, 63, "a quality is", &RunOptions::recordQuality,
                "a recording's CRF, 0 best ({range}; H.264 17, AV1 30)"),
    wholeNumber("seed", "N", 0, INT_MAX, "a seed is", &RunOptions::seed,
                "seed the run with N, the same run every time"),
    settingsFile("config", "FILE", "read the settings from FILE instead of the usual file"),
    flag("no-config", 0, "read no settings file", readNoSettings),
};
const int commandLineOptionCount = int(sizeof commandLineOptions / sizeof commandLineOptions[0]);

namespace {

const CommandLineOption pictureWords =
    paths("PATH", &RunOptions::picturePaths,
          "Each PATH is a JPEG, PNG, WebP, HEIC, AVIF or JPEG XL photograph or a folder of them, "
          "searched with its subfolders; they are shown in a shuffled order, or with --order name "
          "in the natural order of their paths (img2 before img10) or with --order date by when "
          "they were taken (their Exif date, else the file's time). Without a PATH "
          "the kaleidoscope shows its own four pictures.");

int optionCode(int index) {
    const CommandLineOption& option = commandLineOptions[index];
    return option.shortName != 0 ? option.shortName : firstLongOnlyCode + index;
}

int optionIndexForCode(int code) {
    for (int i = 0; i < commandLineOptionCount; ++i) {
        if (optionCode(i) == code) {
            return i;
        }
    }
    return -1;
}

// The option as the user will recognise it: its long name, or the one letter that was typed.
std::string spelledOption(int code) {
    int index = optionIndexForCode(code);
    if (index >= 0) {
        return std::string("--") + commandLineOptions[index].name;
    }
    return std::string("-") + char(code);
}

void reportMisuse(std::FILE* errors, const std::string& what) {
    std::fprintf(errors, "%s: %s\nTry '%s --help' for the options.\n", programName, what.c_str(),
                 programName);
}

// The word getopt refused: the argument it stopped at, without any "=value".
std::string refusedWord(int argc, char** argv) {
    int at = optind - 1;
    if (at < 1 || at >= argc) {
        return "?";
    }
    std::string word = argv[at];
    std::size_t equals = word.find('=');
    return equals == std::string::npos ? word : word.substr(0, equals);
}

std::string formatted(const char* format, double number) {
    char text[32];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

// "1 to 1000" as the help and the refusals name a range.
std::string rangeText(const CommandLineOption& option) {
    switch (option.kind) {
        case OptionKind::WholeNumber:
            return formatted("%.0f", option.low) + " to " + formatted("%.0f", option.high);
        case OptionKind::Fraction:
            return formatted("%g", option.low) + " to " + formatted("%g", option.high);
        case OptionKind::FrameSize:
            return formatted("%.0f", option.low) + " to " + formatted("%.0f", option.high);
        case OptionKind::WindowId: {
            // The largest in hexadecimal, as window ids are written.
            char largest[32];
            std::snprintf(largest, sizeof largest, "0x%lx", (unsigned long)option.high);
            return formatted("%.0f", option.low) + " to " + largest;
        }
        default:
            return {};
    }
}

// Breaks text into lines of at most width columns at its spaces. A word that begins with a dash
// never begins a line, where it would read as an option of the list.
std::string wrapped(const std::string& text, std::size_t width) {
    std::vector<std::string> lines(1);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        std::string& line = lines.back();
        if (line.empty() || line.size() + 1 + word.size() <= width) {
            line += (line.empty() ? "" : " ") + word;
            continue;
        }
        std::size_t lastSpace = line.rfind(' ');
        if (word[0] == '-' && lastSpace != std::string::npos) {
            std::string carried = line.substr(lastSpace + 1);
            line.erase(lastSpace);
            lines.push_back(carried + " " + word);
        } else {
            lines.push_back(word);
        }
    }
    std::string result;
    for (const std::string& line : lines) {
        result += line + "\n";
    }
    return result;
}

void printParagraph(std::FILE* out, const std::string& text) {
    std::fputs(wrapped(text, usageWidth).c_str(), out);
}

// What a software renderer does without --render-scale, from the figures the program uses.
std::string softwareRendererParagraph() {
    return "Without --render-scale, a software renderer (Mesa's llvmpipe or softpipe) draws a "
           "view of more than " +
           formatted("%.0f", softwareViewBudget) + " pixels at " +
           formatted("%.0f", softwareReducedPixels) + " pixels (never below " +
           formatted("%g", smallestAutomaticRenderScale) +
           " of its width) and stretches it over the view with linear filtering; a GPU draws "
           "every view whole, as does --render-scale 1. Unless LP_NUM_THREADS is set, the "
           "software renderer draws with one thread for each " +
           formatted("%.0f", pixelsPerSoftwareThread) +
           " pixels drawn at the first window's size, each pixel it stretches weighing " +
           formatted("%g", stretchCostPerPixel) +
           " of a drawn one, and with at most one thread a core.";
}

}  // namespace

std::string optionHelp(const CommandLineOption& option) {
    std::string help = option.help;
    std::size_t mark = help.find(rangeMark);
    if (mark != std::string::npos) {
        help.replace(mark, std::strlen(rangeMark), rangeText(option));
    }
    return help;
}

std::string optionRefusal(const CommandLineOption& option) {
    const std::string subject = option.valueIs != nullptr ? option.valueIs : "the value is";
    switch (option.kind) {
        case OptionKind::WholeNumber:
            if (option.high >= double(INT_MAX)) {
                return subject + " a whole number from " + formatted("%.0f", option.low);
            }
            return subject + " a whole number from " + rangeText(option);
        case OptionKind::Fraction:
            return subject + " a number from " + rangeText(option);
        case OptionKind::WindowId:
            return subject + " a number from " + rangeText(option) + ", decimal or 0x hexadecimal";
        case OptionKind::DisplayName:
            return subject + " a word such as :0 or host:1.0";
        case OptionKind::PhotoOrder:
            return subject + " shuffle, name or date";
        case OptionKind::FrameSize:
            return subject + " WIDTHxHEIGHT, even numbers from " + rangeText(option);
        default:
            return {};
    }
}

std::string takeOptionValue(const CommandLineOption& option, const char* value, CommandLine& line) {
    return takeOption(option, value, line);
}

const CommandLineOption* findOption(const std::string& name) {
    for (int i = 0; i < commandLineOptionCount; ++i) {
        if (name == commandLineOptions[i].name) {
            return &commandLineOptions[i];
        }
    }
    return nullptr;
}

bool parseCommandLine(int argc, char** argv, CommandLine& line, std::FILE* errors) {
    std::vector<option> longOptions;
    // ':' first: a missing value is told apart from an unknown option.
    std::string shortOptions = ":";
    for (int i = 0; i < commandLineOptionCount; ++i) {
        const CommandLineOption& entry = commandLineOptions[i];
        int hasValue = entry.valueName != nullptr ? required_argument : no_argument;
        longOptions.push_back({entry.name, hasValue, nullptr, optionCode(i)});
        if (entry.shortName != 0) {
            shortOptions += entry.shortName;
            if (hasValue == required_argument) {
                shortOptions += ':';
            }
        }
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // getopt keeps its place in globals: 0 starts it afresh, also for a second parse.
    optind = 0;
    opterr = 0;
    for (;;) {
        int code = getopt_long_only(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr);
        if (code == -1) {
            break;
        }
        if (code == ':') {
            reportMisuse(errors, "option '" + spelledOption(optopt) + "' needs a value");
            return false;
        }
        if (code == '?') {
            if (optopt != 0 && optionIndexForCode(optopt) >= 0) {
                reportMisuse(errors, "option '" + spelledOption(optopt) + "' takes no value");
            } else if (optopt != 0) {
                reportMisuse(errors, "unknown option '-" + std::string(1, char(optopt)) + "'");
            } else {
                reportMisuse(errors, "unknown option '" + refusedWord(argc, argv) + "'");
            }
            return false;
        }
        int index = optionIndexForCode(code);
        if (index < 0) {
            reportMisuse(errors, "unknown option '" + refusedWord(argc, argv) + "'");
            return false;
        }
        const CommandLineOption& option = commandLineOptions[index];
        std::string refusal = takeOption(option, optarg, line);
        if (!refusal.empty()) {
            std::string given = std::string("--") + option.name;
            if (optarg != nullptr) {
                given += std::string(" ") + optarg;
            }
            reportMisuse(errors, given + ": " + refusal);
            return false;
        }
    }
    // The words left, wherever they stood among the options, are photographs and folders.
    for (int i = optind; i < argc; ++i) {
        takeOption(pictureWords, argv[i], line);
    }
    return true;
}

void printUsage(std::FILE* out) {
    std::fprintf(out, "Usage: %s [OPTIONS] [%s...]\n", programName, pictureWords.valueName);
    printParagraph(out,
                   "Shows a kaleidoscope of turning, zooming photographs. Without options it asks "
                   "whether to run full screen.");
    printParagraph(out, pictureWords.help);
    std::fputs("\n", out);
    for (int i = 0; i < commandLineOptionCount; ++i) {
        const CommandLineOption& entry = commandLineOptions[i];
        std::string names =
            entry.shortName != 0 ? std::string("-") + entry.shortName + ", " : std::string("    ");
        names += std::string("--") + entry.name;
        if (entry.valueName != nullptr) {
            names += std::string(" ") + entry.valueName;
        }
        std::fprintf(out, "  %-21s %s\n", names.c_str(), optionHelp(entry).c_str());
    }
    std::fputs("\n", out);
    printParagraph(out,
                   "Options may be given with one dash too (-window). Of two that conflict, the "
                   "last one wins.");
    printParagraph(out, softwareRendererParagraph());
    printParagraph(out,
                   "With --wedge-once the one unique wedge is drawn once and copied around the "
                   "centre wherever the view is drawn whole and the GL has framebuffer objects "
                   "and GLSL: about half the processor time, with slightly softer fine detail, "
                   "and the software renderer's threads are chosen for what the wedge and its "
                   "copies cost. Elsewhere, and without it, every copy is drawn.");
    printParagraph(out,
                   "Keys: 1 to 7 pick a symmetry, P saves a snapshot, F1 (or F11, f, a "
                   "double-click) switches between full screen and window, Space pauses and "
                   "resumes, N (or Right) shows the next photograph, I shows the photographs' "
                   "names and the keys, Escape quits.");
}

void printVersion(std::FILE* out) {
    std::fprintf(out, "%s %s\n", programName, GLIMMERDALE_VERSION);
}
