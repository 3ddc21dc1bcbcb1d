// Reading the run's choices from the command line. One table lists every option with the kind and
// range of its value; a row makes the option's check, its refusal, its line of help and the field
// it sets, and the table drives the parser, --help and the tests of the manual.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "shell/run_options.h"

// What the command line asks of the process besides the run's choices.
struct CommandLine {
    RunOptions options;            // the run's choices, defaults where no option is given
    bool helpWanted = false;       // --help: print the usage and end
    bool versionWanted = false;    // --version: print the version and end
    std::string settingsFile;      // --config FILE: the settings file to read; empty: the usual one
    bool settingsRefused = false;  // --no-config: read no settings file
};

// What an option's value is. The kind reads and checks the value, words its refusal and stores
// it into the row's field of that kind.
enum class OptionKind {
    Flag,          // no value: the row's action runs
    WholeNumber,   // decimal digits, low to high
    Fraction,      // a decimal number, low to high
    Folder,        // an existing directory that the program may write into
    WindowId,      // an X11 window to draw in, decimal or hexadecimal after 0x, low to high
    DisplayName,   // an X display to connect to, as $DISPLAY names one: ":0", "host:1.0"
    SettingsFile,  // the settings file to read in place of the usual one
    PhotoOrder,    // one of the words of photoOrderWords
    OutputFile,    // a file to make, any word but an empty one
    FrameSize,     // WIDTHxHEIGHT, each an even whole number, low to high
    Path,          // any word: the photographs and folders that follow the options
};

// An action returns an empty text, or why the option cannot be taken.
using OptionAction = std::string (*)(CommandLine& line);

// One option of the table. Options are given with one dash or two (-window, --window).
struct CommandLineOption {
    const char* name;    // long name without dashes: "max-fps"
    char shortName = 0;  // one-letter form, or 0 when there is none
    OptionKind kind = OptionKind::Flag;
    const char* valueName = nullptr;  // the value's placeholder in the help, "N"; null for a flag
    const char* help = nullptr;       // its line of the usage; "{range}" stands for the range
    double low = 0.0;                 // the smallest number taken
    double high = 0.0;                // the largest; a whole number's INT_MAX: none of its own
    const char* valueIs = nullptr;    // the refusal's subject and verb: "a render scale is"
    // Where the option goes: the one of these that its kind names, the others null.
    OptionAction action = nullptr;                          // a flag's
    int RunOptions::*wholeNumber = nullptr;                 // a whole number's field
    float RunOptions::*fraction = nullptr;                  // a fraction's field
    std::string RunOptions::*folder = nullptr;              // a folder's field
    unsigned long RunOptions::*windowId = nullptr;          // sets drawIntoForeignWindow as well
    std::string RunOptions::*displayName = nullptr;         // a display name's field
    PhotoOrder RunOptions::*photoOrder = nullptr;           // a photograph order's field
    std::string RunOptions::*outputFile = nullptr;          // an output file's field
    FrameSize RunOptions::*frameSize = nullptr;             // a frame size's field
    std::vector<std::string> RunOptions::*paths = nullptr;  // every word left, in its order
};

extern const CommandLineOption commandLineOptions[];
extern const int commandLineOptionCount;

// Exit statuses of the command line itself.
constexpr int commandLineMisused = 2;  // a wrong option or value

// Parses the arguments into line. On a wrong option or value it writes one line naming it and
// the usage hint to errors and returns false. Options conflict by the last one winning.
bool parseCommandLine(int argc, char** argv, CommandLine& line, std::FILE* errors);

// Checks a value of the option by its kind and stores it, as the command line does. An empty
// text, or why the value is refused.
std::string takeOptionValue(const CommandLineOption& option, const char* value, CommandLine& line);
// The row of the long option so named, or null.
const CommandLineOption* findOption(const std::string& name);

// The option's help as the usage prints it, its range filled in.
std::string optionHelp(const CommandLineOption& option);
// Why a value of the option's kind and range is refused: "frames per second are a whole number
// from 1 to 1000". A folder is refused for its own reason instead.
std::string optionRefusal(const CommandLineOption& option);

// The usage and every option, one line each.
void printUsage(std::FILE* out);
// "glimmerdale VERSION".
void printVersion(std::FILE* out);
