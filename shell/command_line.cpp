#include "shell/command_line.h"

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "scene/render_scale.h"
#include "shell/software_threads.h"

#ifndef GLIMMERDALE_VERSION
#error "GLIMMERDALE_VERSION must name the project's version"
#endif

namespace {

constexpr const char* programName = "glimmerdale";
constexpr int firstLongOnlyCode = 256;  // getopt codes of options without a one-letter form
constexpr int maxFramesPerSecondLimit = 1000;
constexpr unsigned long largestWindowId = 0x1fffffff;  // X11 ids have 29 bits
constexpr int usageWidth = 79;                         // columns of the usage's prose

// A whole decimal number from low to high, nothing before or after it.
bool readNumber(const char* text, long low, long high, long& number) {
    if (text == nullptr || *text == '\0' || *text == ' ' || *text == '+') {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) {
        return false;
    }
    number = value;
    return true;
}

std::string chooseStart(CommandLine& line, StartMode mode) {
    line.options.startMode = mode;
    return {};
}

std::string applyHelp(CommandLine& line, const char*) {
    line.helpWanted = true;
    return {};
}

std::string applyVersion(CommandLine& line, const char*) {
    line.versionWanted = true;
    return {};
}

std::string applyFullscreen(CommandLine& line, const char*) {
    return chooseStart(line, StartMode::Fullscreen);
}

std::string applyWindow(CommandLine& line, const char*) {
    return chooseStart(line, StartMode::Window);
}

std::string applyDesktop(CommandLine& line, const char*) {
    return chooseStart(line, StartMode::Desktop);
}

// Whether the display exists can be known only once the video system runs; the shell checks it
// before any window or box opens.
std::string applyDisplay(CommandLine& line, const char* value) {
    long index = 0;
    if (!readNumber(value, 0, INT_MAX, index)) {
        return "a display index is a whole number from 0";
    }
    line.options.displayIndex = int(index);
    return {};
}

std::string applyMaxFps(CommandLine& line, const char* value) {
    long rate = 0;
    if (!readNumber(value, 1, maxFramesPerSecondLimit, rate)) {
        return "frames per second are a whole number from 1 to 1000";
    }
    line.options.maxFramesPerSecond = int(rate);
    return {};
}

// Checked now rather than at the first P, when the user may no longer be watching the terminal.
std::string applySnapshots(CommandLine& line, const char* value) {
    struct stat status;
    if (*value == '\0' || stat(value, &status) != 0) {
        return std::string("no such directory: ") + (*value == '\0' ? "(empty)" : value);
    }
    if (!S_ISDIR(status.st_mode)) {
        return std::string("not a directory: ") + value;
    }
    if (access(value, W_OK | X_OK) != 0) {
        return std::string("cannot write into ") + value + ": " + std::strerror(errno);
    }
    line.options.snapshotDirectory = value;
    return {};
}

std::string applyRenderScale(CommandLine& line, const char* value) {
    errno = 0;
    char* end = nullptr;
    const double scale = std::strtod(value, &end);
    // Refuses "", " 0.5", "nan", "0.5x" and anything outside the range alike.
    if (*value == '\0' || *value == ' ' || errno != 0 || *end != '\0' || !(scale >= 0.25) ||
        !(scale <= 1.0)) {
        return "a render scale is a number from 0.25 to 1";
    }
    line.options.renderScale = float(scale);
    return {};
}

// An X11 window id: decimal, or hexadecimal after 0x as the daemons write it; never 0, which
// names no window, and within the 29 bits the X protocol gives an id.
bool readWindowId(const char* text, unsigned long& id) {
    if (text == nullptr) {
        return false;
    }
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = hex ? text + 2 : text;
    if (*digits == '\0' ||
        std::strspn(digits, hex ? "0123456789abcdefABCDEF" : "0123456789") != std::strlen(digits)) {
        return false;
    }
    errno = 0;
    unsigned long value = std::strtoul(digits, nullptr, hex ? 16 : 10);
    if (errno != 0 || value == 0 || value > largestWindowId) {
        return false;
    }
    id = value;
    return true;
}

// The daemon names its window in XSCREENSAVER_WINDOW; without it the root window is drawn on.
std::string applyRoot(CommandLine& line, const char*) {
    unsigned long id = 0;
    const char* daemonWindow = std::getenv("XSCREENSAVER_WINDOW");
    if (daemonWindow != nullptr && *daemonWindow != '\0' && !readWindowId(daemonWindow, id)) {
        return std::string("XSCREENSAVER_WINDOW is not a window id: ") + daemonWindow;
    }
    line.options.drawIntoForeignWindow = true;
    line.options.foreignWindowId = id;
    return {};
}

std::string applyWindowId(CommandLine& line, const char* value) {
    unsigned long id = 0;
    if (!readWindowId(value, id)) {
        return "a window id is a number from 1, decimal or 0x hexadecimal";
    }
    line.options.drawIntoForeignWindow = true;
    line.options.foreignWindowId = id;
    return {};
}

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

const CommandLineOption commandLineOptions[] = {
    {"help", 'h', nullptr, "show this help and exit", applyHelp},
    {"version", 0, nullptr, "show the version and exit", applyVersion},
    {"fullscreen", 0, nullptr, "start full screen at 1024 x 768 without asking", applyFullscreen},
    {"window", 0, nullptr, "start in a window without asking", applyWindow},
    {"desktop", 0, nullptr, "start full screen at the desktop's size, no mode change",
     applyDesktop},
    {"display", 0, "N", "show every window on monitor N (0 is the first)", applyDisplay},
    {"max-fps", 0, "N", "draw at most N frames a second (1 to 1000)", applyMaxFps},
    {"snapshots", 0, "DIR", "write the snapshots of P into DIR (default: here)", applySnapshots},
    {"render-scale", 0, "F", "draw at F (0.25 to 1) of the view's size, then stretch",
     applyRenderScale},
    {"root", 0, nullptr, "draw in the screen saver's window, else the root window", applyRoot},
    {"window-id", 0, "ID", "draw in the X window ID (decimal or 0x hex) as its guest",
     applyWindowId},
};
const int commandLineOptionCount = int(sizeof commandLineOptions / sizeof commandLineOptions[0]);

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
        std::string refusal = commandLineOptions[index].apply(line, optarg);
        if (!refusal.empty()) {
            reportMisuse(errors, "--" + std::string(commandLineOptions[index].name) + " " +
                                     (optarg != nullptr ? optarg : "") + ": " + refusal);
            return false;
        }
    }
    // The words left, wherever they stood among the options, are photographs and folders.
    for (int i = optind; i < argc; ++i) {
        line.options.picturePaths.emplace_back(argv[i]);
    }
    return true;
}

void printUsage(std::FILE* out) {
    std::fprintf(out, "Usage: %s [OPTIONS] [PATH...]\n", programName);
    printParagraph(out,
                   "Shows a kaleidoscope of turning, zooming photographs. Without options it asks "
                   "whether to run full screen.");
    printParagraph(out,
                   "Each PATH is a JPEG or PNG photograph or a folder of them, searched with its "
                   "subfolders; they are shown in a shuffled order. Without a PATH the "
                   "kaleidoscope shows its own four pictures.");
    std::fputs("\n", out);
    for (int i = 0; i < commandLineOptionCount; ++i) {
        const CommandLineOption& entry = commandLineOptions[i];
        std::string names =
            entry.shortName != 0 ? std::string("-") + entry.shortName + ", " : std::string("    ");
        names += std::string("--") + entry.name;
        if (entry.valueName != nullptr) {
            names += std::string(" ") + entry.valueName;
        }
        std::fprintf(out, "  %-21s %s\n", names.c_str(), entry.help);
    }
    std::fputs("\n", out);
    printParagraph(out,
                   "Options may be given with one dash too (-window). Of two that conflict, the "
                   "last one wins.");
    printParagraph(out, softwareRendererParagraph());
    printParagraph(out,
                   "Keys: 1 to 7 pick a symmetry, P saves a snapshot, F1 switches between full "
                   "screen and window, Escape quits.");
}

void printVersion(std::FILE* out) {
    std::fprintf(out, "%s %s\n", programName, GLIMMERDALE_VERSION);
}
