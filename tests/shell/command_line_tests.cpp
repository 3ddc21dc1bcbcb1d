// The command line: what each option sets, spelled with one dash or two, which of two conflicting
// options wins, and the refusal of a wrong option or value.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "scene/render_scale.h"
#include "shell/command_line.h"
#include "shell/software_threads.h"

namespace {

// A command line as main() receives it, with the program's name first.
struct Arguments {
    explicit Arguments(const std::vector<std::string>& words) : storage(words) {
        storage.insert(storage.begin(), "glimmerdale");
        for (std::string& word : storage) {
            pointers.push_back(word.data());
        }
        pointers.push_back(nullptr);
    }
    int count() const { return int(storage.size()); }
    char** values() { return pointers.data(); }
    std::vector<std::string> storage;
    std::vector<char*> pointers;
};

struct Parse {
    bool accepted = false;
    CommandLine line;
    std::string errors;  // what the parser wrote to standard error
};

Parse parse(const std::vector<std::string>& words) {
    Arguments arguments(words);
    Parse result;
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* errors = open_memstream(&text, &size);
    result.accepted = parseCommandLine(arguments.count(), arguments.values(), result.line, errors);
    std::fclose(errors);
    result.errors.assign(text, size);
    std::free(text);
    return result;
}

std::string printed(void (*print)(std::FILE*)) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    print(out);
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

// A directory made for one test and removed after it.
class ScratchDirectory {
  public:
    ScratchDirectory() {
        char pattern[] = "/tmp/command_line_test_XXXXXX";
        path = mkdtemp(pattern);
    }
    ~ScratchDirectory() { std::filesystem::remove_all(path); }
    std::string path;
};

TEST(CommandLine, WithoutArgumentsEveryChoiceKeepsItsDefault) {
    Parse result = parse({});
    ASSERT_TRUE(result.accepted);
    EXPECT_TRUE(result.errors.empty());
    const RunOptions& options = result.line.options;
    const RunOptions defaults;
    EXPECT_EQ(options.startMode, StartMode::Ask);
    EXPECT_EQ(options.monitorIndex, defaults.monitorIndex);
    EXPECT_EQ(options.displayName, "");
    EXPECT_EQ(options.maxFramesPerSecond, defaults.maxFramesPerSecond);
    EXPECT_EQ(options.snapshotDirectory, defaults.snapshotDirectory);
    EXPECT_EQ(options.photoOrder, PhotoOrder::Shuffle);
    EXPECT_FALSE(options.wedgeOnce) << "every copy drawn unless asked";
    EXPECT_FALSE(result.line.helpWanted);
    EXPECT_FALSE(result.line.versionWanted);
}

struct StartCase {
    std::vector<std::string> words;  // the arguments after the program's name
    StartMode expected;              // the start mode they choose
};

void PrintTo(const StartCase& c, std::ostream* out) {
    for (const std::string& word : c.words) {
        *out << word << ' ';
    }
}

class StartModeChoice : public testing::TestWithParam<StartCase> {};

TEST_P(StartModeChoice, TheLastStartOptionWins) {
    Parse result = parse(GetParam().words);
    ASSERT_TRUE(result.accepted) << result.errors;
    EXPECT_EQ(result.line.options.startMode, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Words, StartModeChoice,
    testing::Values(StartCase{{"--fullscreen"}, StartMode::Fullscreen},
                    StartCase{{"--window"}, StartMode::Window},
                    StartCase{{"--desktop"}, StartMode::Desktop},
                    StartCase{{"-window"}, StartMode::Window},
                    StartCase{{"-desktop"}, StartMode::Desktop},
                    StartCase{{"--window", "--fullscreen"}, StartMode::Fullscreen},
                    StartCase{{"--fullscreen", "--window"}, StartMode::Window},
                    StartCase{{"--desktop", "--window", "-desktop"}, StartMode::Desktop},
                    StartCase{{"--wallpaper"}, StartMode::Wallpaper},
                    StartCase{{"--window", "-wallpaper"}, StartMode::Wallpaper},
                    StartCase{{"--wallpaper", "--desktop"}, StartMode::Desktop},
                    StartCase{{"--full"}, StartMode::Fullscreen}));  // an unambiguous prefix

TEST(CommandLine, ValuesAreTakenAsTheNextWordOrAfterAnEqualsSign) {
    Parse result = parse({"--monitor", "1", "-max-fps=20"});
    ASSERT_TRUE(result.accepted) << result.errors;
    EXPECT_EQ(result.line.options.monitorIndex, 1);
    EXPECT_EQ(result.line.options.maxFramesPerSecond, 20);

    result = parse({"--max-fps=1", "--max-fps", "1000", "--monitor=0", "-monitor", "7"});
    ASSERT_TRUE(result.accepted) << result.errors;
    EXPECT_EQ(result.line.options.maxFramesPerSecond, 1000);
    EXPECT_EQ(result.line.options.monitorIndex, 7);
}

// As X programs take it: the display to connect to, with one dash or two.
TEST(CommandLine, TheDisplayIsTheXDisplayToConnectTo) {
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"-display", ":0"}, {"--display", ":0"}, {"--display=:0"}}) {
        Parse result = parse(words);
        ASSERT_TRUE(result.accepted) << result.errors;
        EXPECT_EQ(result.line.options.displayName, ":0");
        EXPECT_EQ(result.line.options.monitorIndex, 0);
    }
    Parse remote = parse({"-display", "host.example:1.0", "--display", "localhost:12"});
    ASSERT_TRUE(remote.accepted) << remote.errors;
    EXPECT_EQ(remote.line.options.displayName, "localhost:12") << "the last one wins";
}

TEST(CommandLine, TheRenderScaleIsAFractionOfTheViewFromAQuarterToTheWhole) {
    EXPECT_EQ(parse({}).line.options.renderScale, 0.0f) << "automatic without the option";
    const struct {
        const char* value;
        float scale;
    } cases[] = {{"0.25", 0.25f}, {"0.5", 0.5f}, {".75", 0.75f},
                 {"1", 1.0f},     {"1.0", 1.0f}, {"2.5e-1", 0.25f}};
    for (const auto& c : cases) {
        Parse result = parse({"--render-scale", c.value});
        ASSERT_TRUE(result.accepted) << c.value << ": " << result.errors;
        EXPECT_EQ(result.line.options.renderScale, c.scale) << c.value;
    }
    Parse last = parse({"-render-scale=0.5", "--render-scale", "0.3"});
    ASSERT_TRUE(last.accepted) << last.errors;
    EXPECT_FLOAT_EQ(last.line.options.renderScale, 0.3f);
}

TEST(CommandLine, TheWedgeIsDrawnOnceOnlyWhenAsked) {
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--wedge-once"},
          {"-wedge-once"},
          {"--wedge"},
          {"--window", "--wedge-once", "--render-scale", "1"}}) {
        Parse result = parse(words);
        ASSERT_TRUE(result.accepted) << words[0] << ": " << result.errors;
        EXPECT_TRUE(result.line.options.wedgeOnce) << words[0];
    }
    Parse other = parse({"--window", "--render-scale", "1"});
    ASSERT_TRUE(other.accepted) << other.errors;
    EXPECT_FALSE(other.line.options.wedgeOnce) << "set by another option";
}

TEST(CommandLine, SnapshotsGoIntoAnExistingWritableDirectory) {
    ScratchDirectory directory;
    Parse result = parse({"--snapshots", directory.path});
    ASSERT_TRUE(result.accepted) << result.errors;
    EXPECT_EQ(result.line.options.snapshotDirectory, directory.path);
}

TEST(CommandLine, TheWordsBesideTheOptionsArePhotographsAndFoldersInTheirOrder) {
    Parse result = parse({"holiday", "--window", "b.jpg", "--max-fps", "30", "-", "--", "--odd"});
    ASSERT_TRUE(result.accepted) << result.errors;
    EXPECT_EQ(result.line.options.startMode, StartMode::Window);
    EXPECT_EQ(result.line.options.maxFramesPerSecond, 30);
    EXPECT_EQ(result.line.options.picturePaths,
              (std::vector<std::string>{"holiday", "b.jpg", "-", "--odd"}));
    EXPECT_TRUE(parse({}).line.options.picturePaths.empty());
}

TEST(CommandLine, TheOrderIsOneOfItsWordsTheLastOneWinning) {
    const struct {
        std::vector<std::string> words;
        PhotoOrder expected;
    } cases[] = {
        {{"--order", "name"}, PhotoOrder::Name},
        {{"--order=date"}, PhotoOrder::Date},
        {{"-order", "shuffle"}, PhotoOrder::Shuffle},
        {{"--order", "date", "--order", "name"}, PhotoOrder::Name},
        {{"--order", "name", "--order", "shuffle"}, PhotoOrder::Shuffle},
        {{"--order", "name", "photos"}, PhotoOrder::Name},
    };
    for (const auto& c : cases) {
        Parse result = parse(c.words);
        ASSERT_TRUE(result.accepted) << c.words[0] << ": " << result.errors;
        EXPECT_EQ(result.line.options.photoOrder, c.expected) << c.words.back();
    }
}

TEST(CommandLine, HelpAndVersionAreAskedWithoutARun) {
    EXPECT_TRUE(parse({"--help"}).line.helpWanted);
    EXPECT_TRUE(parse({"-h"}).line.helpWanted);
    EXPECT_TRUE(parse({"-help"}).line.helpWanted);
    Parse version = parse({"--version"});
    EXPECT_TRUE(version.line.versionWanted);
    EXPECT_FALSE(version.line.helpWanted);
}

struct RefusalCase {
    std::vector<std::string> words;  // the arguments after the program's name
    std::string named;               // what the first line of the message must name
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    for (const std::string& word : c.words) {
        *out << word << ' ';
    }
}

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, OneLineNamesTheFaultAndTheNextGivesTheHint) {
    Parse result = parse(GetParam().words);
    EXPECT_FALSE(result.accepted);
    std::size_t end = result.errors.find('\n');
    ASSERT_NE(end, std::string::npos) << result.errors;
    const std::string first = result.errors.substr(0, end);
    EXPECT_EQ(first.rfind("glimmerdale: ", 0), 0u) << first;
    EXPECT_NE(first.find(GetParam().named), std::string::npos) << first;
    EXPECT_EQ(result.errors.substr(end + 1), "Try 'glimmerdale --help' for the options.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Words, Refusal,
    testing::Values(RefusalCase{{"--frobnicate"}, "'--frobnicate'"}, RefusalCase{{"-x"}, "'-x'"},
                    RefusalCase{{"--window", "--colour=red"}, "'--colour'"},
                    RefusalCase{{"--d"}, "'--d'"},  // desktop or display
                    RefusalCase{{"--display"}, "'--display' needs a value"},
                    RefusalCase{{"--monitor"}, "'--monitor' needs a value"},
                    RefusalCase{{"--max-fps"}, "'--max-fps' needs a value"},
                    RefusalCase{{"--snapshots"}, "'--snapshots' needs a value"},
                    RefusalCase{{"--help=yes"}, "'--help' takes no value"},
                    RefusalCase{{"--window=1"}, "'--window' takes no value"},
                    RefusalCase{{"--monitor", "-1"}, "--monitor -1"},
                    RefusalCase{{"--monitor", "one"}, "--monitor one"},
                    RefusalCase{{"--monitor", "1.5"}, "--monitor 1.5"},
                    RefusalCase{{"--monitor", "99999999999"}, "--monitor 99999999999"},
                    RefusalCase{{"--display="}, "--display "},
                    RefusalCase{{"--display", ":0 :1"}, "--display :0 :1"},
                    RefusalCase{{"--max-fps", "0"}, "--max-fps 0"},
                    RefusalCase{{"--max-fps", "1001"}, "--max-fps 1001"},
                    RefusalCase{{"--max-fps", "20fps"}, "--max-fps 20fps"},
                    RefusalCase{{"--max-fps="}, "--max-fps "},
                    RefusalCase{{"--max-fps", " 20"}, "--max-fps  20"},
                    RefusalCase{{"--render-scale"}, "'--render-scale' needs a value"},
                    RefusalCase{{"--render-scale", "0"}, "--render-scale 0"},
                    RefusalCase{{"--render-scale", "0.2"}, "--render-scale 0.2"},
                    RefusalCase{{"--render-scale", "1.01"}, "--render-scale 1.01"},
                    RefusalCase{{"--render-scale", "nan"}, "--render-scale nan"},
                    RefusalCase{{"--render-scale", "half"}, "--render-scale half"},
                    RefusalCase{{"--render-scale", "0.5x"}, "--render-scale 0.5x"},
                    RefusalCase{{"--render-scale", " 0.5"}, "--render-scale  0.5"},
                    RefusalCase{{"--render-scale="}, "--render-scale "},
                    RefusalCase{{"--wedge-once=yes"}, "'--wedge-once' takes no value"},
                    RefusalCase{{"--snapshots", "/nonexistent/folder"}, "/nonexistent/folder"},
                    RefusalCase{{"--snapshots", "/etc/hostname"}, "not a directory"},
                    RefusalCase{{"--snapshots="}, "--snapshots"},
                    RefusalCase{{"--window-id"}, "'--window-id' needs a value"},
                    RefusalCase{{"--root=yes"}, "'--root' takes no value"},
                    RefusalCase{{"--window-id", "banana"}, "--window-id banana"},
                    RefusalCase{{"--window-id", "0"}, "--window-id 0"},
                    RefusalCase{{"--window-id", "0x"}, "--window-id 0x"},
                    RefusalCase{{"--window-id", "-5"}, "--window-id -5"},
                    RefusalCase{{"--window-id", "+5"}, "--window-id +5"},
                    RefusalCase{{"--window-id", "0x40000g"}, "--window-id 0x40000g"},
                    RefusalCase{{"--window-id", "4194305 "}, "--window-id 4194305 "},
                    RefusalCase{{"--window-id", "0x20000000"}, "--window-id 0x20000000"},
                    RefusalCase{{"--window-id", "99999999999999999999999"},
                                "99999999999999999999999"}));

struct ForeignWindowCase {
    std::vector<std::string> words;  // the arguments after the program's name
    const char* daemonWindow;        // XSCREENSAVER_WINDOW; null: unset
    unsigned long expected;          // the window drawn into; 0: the root window
};

void PrintTo(const ForeignWindowCase& c, std::ostream* out) {
    for (const std::string& word : c.words) {
        *out << word << ' ';
    }
    *out << "XSCREENSAVER_WINDOW=" << (c.daemonWindow != nullptr ? c.daemonWindow : "(unset)");
}

class ForeignWindowChoice : public testing::TestWithParam<ForeignWindowCase> {
  protected:
    void TearDown() override { unsetenv("XSCREENSAVER_WINDOW"); }
};

TEST_P(ForeignWindowChoice, NamesTheWindowToDrawIn) {
    const ForeignWindowCase& test = GetParam();
    if (test.daemonWindow != nullptr) {
        setenv("XSCREENSAVER_WINDOW", test.daemonWindow, 1);
    } else {
        unsetenv("XSCREENSAVER_WINDOW");
    }
    Parse result = parse(test.words);
    ASSERT_TRUE(result.accepted) << result.errors;
    EXPECT_TRUE(result.line.options.drawIntoForeignWindow);
    EXPECT_EQ(result.line.options.foreignWindowId, test.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Words, ForeignWindowChoice,
    testing::Values(ForeignWindowCase{{"--window-id", "0x400001"}, nullptr, 0x400001},
                    ForeignWindowCase{{"-window-id", "4194305"}, nullptr, 0x400001},
                    ForeignWindowCase{{"--window-id=0X1fffffff"}, nullptr, 0x1fffffff},
                    ForeignWindowCase{{"--window-id", "0x400001"}, "0x600008", 0x400001},
                    ForeignWindowCase{{"--root"}, nullptr, 0}, ForeignWindowCase{{"-root"}, "", 0},
                    ForeignWindowCase{{"-root"}, "0x600008", 0x600008},
                    ForeignWindowCase{{"--root"}, "6291464", 0x600008},
                    // The last one wins, as with every other pair.
                    ForeignWindowCase{{"--window-id", "0x400001", "--root"}, nullptr, 0},
                    ForeignWindowCase{{"--root", "--window-id", "0x400001"}, "0x600008", 0x400001},
                    ForeignWindowCase{{"--window", "--root"}, nullptr, 0}));

TEST(CommandLine, AForeignWindowIsNotChosenWithoutAsking) {
    unsetenv("XSCREENSAVER_WINDOW");
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{}, {"--window"}, {"--fullscreen"}, {"--max-fps", "20"}}) {
        Parse result = parse(words);
        ASSERT_TRUE(result.accepted) << result.errors;
        EXPECT_FALSE(result.line.options.drawIntoForeignWindow);
    }
}

TEST(CommandLine, ADaemonWindowThatIsNoIdIsRefused) {
    setenv("XSCREENSAVER_WINDOW", "window", 1);
    Parse result = parse({"--root"});
    unsetenv("XSCREENSAVER_WINDOW");
    EXPECT_FALSE(result.accepted);
    EXPECT_NE(result.errors.find("XSCREENSAVER_WINDOW is not a window id: window"),
              std::string::npos)
        << result.errors;
}

// Permissions do not bind the superuser, so where the tests run as root the parse runs in a
// child that has become nobody first and reports by its exit status.
TEST(CommandLine, ADirectoryThatCannotBeWrittenIsRefused) {
    ScratchDirectory directory;
    ASSERT_EQ(chmod(directory.path.c_str(), 0555), 0);
    const std::string expected = "cannot write into " + directory.path;
    if (geteuid() != 0) {
        Parse result = parse({"--snapshots", directory.path});
        EXPECT_FALSE(result.accepted);
        EXPECT_NE(result.errors.find(expected), std::string::npos) << result.errors;
        return;
    }
    constexpr uid_t nobody = 65534;
    enum Outcome { refused = 0, notNobody = 3, accepted = 4, otherWords = 5 };
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (setgid(nobody) != 0 || setuid(nobody) != 0) {
            _exit(notNobody);
        }
        Parse result = parse({"--snapshots", directory.path});
        _exit(result.accepted                                     ? accepted
              : result.errors.find(expected) == std::string::npos ? otherWords
                                                                  : refused);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), refused)
        << "3: could not become nobody, 4: accepted, 5: refused in other words";
}

TEST(CommandLine, APassFromTheStartAfterARefusalReadsItsOwnWords) {
    ASSERT_FALSE(parse({"--max-fps"}).accepted);
    Parse result = parse({"--window"});
    EXPECT_TRUE(result.accepted) << result.errors;
    EXPECT_EQ(result.line.options.startMode, StartMode::Window);
}

TEST(CommandLine, TheUsageHasOneLineForEveryOptionOfTheTable) {
    const std::string usage = printed(printUsage);
    ASSERT_EQ(usage.rfind("Usage: glimmerdale [OPTIONS] [PATH...]\n", 0), 0u) << usage;
    for (int i = 0; i < commandLineOptionCount; ++i) {
        const CommandLineOption& option = commandLineOptions[i];
        std::string names = std::string("--") + option.name;
        if (option.valueName != nullptr) {
            names += std::string(" ") + option.valueName;
        }
        std::size_t at = usage.find(names + " ");
        ASSERT_NE(at, std::string::npos) << names;
        std::size_t lineStart = usage.rfind('\n', at) + 1;
        std::size_t lineEnd = usage.find('\n', at);
        const std::string line = usage.substr(lineStart, lineEnd - lineStart);
        EXPECT_NE(line.find(optionHelp(option)), std::string::npos) << line;
        EXPECT_LE(line.size(), 80u) << line;
        if (option.shortName != 0) {
            EXPECT_NE(line.find(std::string("-") + option.shortName + ","), std::string::npos)
                << line;
        }
    }
}

struct ExactRefusalCase {
    std::vector<std::string> words;  // the arguments after the program's name
    std::string line;                // the whole first line of the message
};

void PrintTo(const ExactRefusalCase& c, std::ostream* out) {
    for (const std::string& word : c.words) {
        *out << word << ' ';
    }
}

class ExactRefusal : public testing::TestWithParam<ExactRefusalCase> {};

// The words of each kind's refusal, which its row's range makes.
TEST_P(ExactRefusal, TheKindAndRangeOfTheOptionWordTheRefusal) {
    Parse result = parse(GetParam().words);
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.errors, GetParam().line + "\nTry 'glimmerdale --help' for the options.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Words, ExactRefusal,
    testing::Values(
        ExactRefusalCase{{"--monitor", "-1"},
                         "glimmerdale: --monitor -1: a monitor is a whole number from 0"},
        ExactRefusalCase{{"--monitor", "\t1"},
                         "glimmerdale: --monitor \t1: a monitor is a whole number from 0"},
        ExactRefusalCase{{"--display", "\t:0"},
                         "glimmerdale: --display \t:0: a display name is a word such as :0 or "
                         "host:1.0"},
        ExactRefusalCase{
            {"--max-fps", "+20"},
            "glimmerdale: --max-fps +20: frames per second are a whole number from 1 to 1000"},
        ExactRefusalCase{
            {"-max-fps=1001"},
            "glimmerdale: --max-fps 1001: frames per second are a whole number from 1 to 1000"},
        ExactRefusalCase{{"--render-scale", "0.24"},
                         "glimmerdale: --render-scale 0.24: a render scale is a number from 0.25 "
                         "to 1"},
        ExactRefusalCase{{"--render-scale", "0x0.8"},  // hexadecimal, which strtod would take
                         "glimmerdale: --render-scale 0x0.8: a render scale is a number from "
                         "0.25 to 1"},
        ExactRefusalCase{{"--render-scale", "inf"},
                         "glimmerdale: --render-scale inf: a render scale is a number from 0.25 "
                         "to 1"},
        ExactRefusalCase{{"--window-id", "0x20000000"},
                         "glimmerdale: --window-id 0x20000000: a window id is a number from 1 to "
                         "0x1fffffff, decimal or 0x hexadecimal"},
        ExactRefusalCase{{"--order", "random"},
                         "glimmerdale: --order random: an order is shuffle, name or date"},
        ExactRefusalCase{{"--order", "Name"},
                         "glimmerdale: --order Name: an order is shuffle, name or date"},
        ExactRefusalCase{{"--order="}, "glimmerdale: --order : an order is shuffle, name or date"},
        ExactRefusalCase{{"--order"}, "glimmerdale: option '--order' needs a value"},
        ExactRefusalCase{{"--window-id", "0x0"},
                         "glimmerdale: --window-id 0x0: a window id is a number from 1 to "
                         "0x1fffffff, decimal or 0x hexadecimal"},
        ExactRefusalCase{{"--snapshots", "/nonexistent/folder"},
                         "glimmerdale: --snapshots /nonexistent/folder: no such directory: "
                         "/nonexistent/folder"},
        ExactRefusalCase{{"--snapshots", "/etc/hostname"},
                         "glimmerdale: --snapshots /etc/hostname: not a directory: /etc/hostname"},
        ExactRefusalCase{{"--snapshots="}, "glimmerdale: --snapshots : no such directory: (empty)"},
        ExactRefusalCase{{"--max-fps"}, "glimmerdale: option '--max-fps' needs a value"},
        ExactRefusalCase{{"--desktop=1"}, "glimmerdale: option '--desktop' takes no value"}));

TEST(CommandLine, AFlagsRefusalNamesTheFlagAlone) {
    setenv("XSCREENSAVER_WINDOW", "0", 1);
    Parse result = parse({"--root"});
    unsetenv("XSCREENSAVER_WINDOW");
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.errors,
              "glimmerdale: --root: XSCREENSAVER_WINDOW is not a window id: 0\n"
              "Try 'glimmerdale --help' for the options.\n");
}

// Every row of a number's kind, so that a row added to the table is held to its range as well.
TEST(CommandLine, EveryNumberTakesBothEndsOfItsRangeAndRefusesPastThem) {
    for (int i = 0; i < commandLineOptionCount; ++i) {
        const CommandLineOption& option = commandLineOptions[i];
        const std::string name = std::string("--") + option.name;
        SCOPED_TRACE(name);
        char low[32], high[32], belowLow[32], aboveHigh[32];
        switch (option.kind) {
            case OptionKind::WholeNumber:
            case OptionKind::WindowId:
                std::snprintf(low, sizeof low, "%.0f", option.low);
                std::snprintf(high, sizeof high, "%.0f", option.high);
                std::snprintf(belowLow, sizeof belowLow, "%.0f", option.low - 1);
                std::snprintf(aboveHigh, sizeof aboveHigh, "%.0f", option.high + 1);
                break;
            case OptionKind::Fraction:
                std::snprintf(low, sizeof low, "%g", option.low);
                std::snprintf(high, sizeof high, "%g", option.high);
                std::snprintf(belowLow, sizeof belowLow, "%g", option.low - 0.001);
                std::snprintf(aboveHigh, sizeof aboveHigh, "%g", option.high + 0.001);
                break;
            default:
                continue;
        }
        for (const char* end : {low, high}) {
            Parse result = parse({name, end});
            ASSERT_TRUE(result.accepted) << end << ": " << result.errors;
            const RunOptions& options = result.line.options;
            if (option.kind == OptionKind::WholeNumber) {
                EXPECT_EQ(options.*option.wholeNumber, std::atoi(end));
            } else if (option.kind == OptionKind::Fraction) {
                EXPECT_FLOAT_EQ(options.*option.fraction, float(std::atof(end)));
            } else {
                EXPECT_TRUE(options.drawIntoForeignWindow);
                EXPECT_EQ(options.*option.windowId, std::strtoul(end, nullptr, 10));
            }
        }
        for (const char* past : {belowLow, aboveHigh}) {
            Parse result = parse({name, past});
            EXPECT_FALSE(result.accepted) << past;
            EXPECT_EQ(result.errors.substr(0, result.errors.find('\n')),
                      "glimmerdale: " + name + " " + past + ": " + optionRefusal(option));
        }
    }
}

TEST(CommandLine, EachOptionsLineOfTheUsageNamesItsValueAndRange) {
    const std::string usage = printed(printUsage);
    for (const char* line :
         {"  -h, --help            show this help and exit\n",
          "      --monitor N       show every window on monitor N (0 is the first)\n",
          "      --display NAME    connect to the X display NAME (default: $DISPLAY)\n",
          "      --max-fps N       draw at most N frames a second (1 to 1000)\n",
          "      --snapshots DIR   write the snapshots of P into DIR (default: here)\n",
          "      --render-scale F  draw at F (0.25 to 1) of the view's size, then stretch\n",
          "      --wedge-once      draw the one wedge once and copy it round (see below)\n",
          "      --window-id ID    draw in the X window ID (decimal or 0x hex) as its guest\n",
          "      --order ORDER     show the photographs in ORDER: shuffle, name or date\n"}) {
        EXPECT_NE(usage.find(line), std::string::npos) << line << "is not in\n" << usage;
    }
}

// The manual's test reads every line that begins with a dash as an option of the list.
TEST(CommandLine, TheUsageFitsEightyColumnsAndOnlyItsOptionsBeginWithADash) {
    const std::string usage = printed(printUsage);
    std::size_t start = 0;
    int optionLines = 0;
    while (start < usage.size()) {
        const std::size_t end = usage.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the usage ends within a line";
        const std::string line = usage.substr(start, end - start);
        start = end + 1;
        EXPECT_LE(line.size(), 80u) << line;
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && line[first] == '-') {
            EXPECT_GE(first, 2u) << "the option list is indented: " << line;
            ++optionLines;
        }
    }
    EXPECT_EQ(optionLines, commandLineOptionCount) << usage;
}

std::string withoutLineBreaks(std::string text) {
    for (char& c : text) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return text;
}

std::string figure(const char* format, double number) {
    char text[32];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

// The figures come from the render scale's and the threads' own constants, so that --help says
// what the program does when they are tuned again.
TEST(CommandLine, TheUsageTellsTheSoftwareRenderersFiguresFromTheirConstants) {
    const std::string usage = withoutLineBreaks(printed(printUsage));
    for (const std::string& phrase :
         {"more than " + figure("%.0f", softwareViewBudget) + " pixels at " +
              figure("%.0f", softwareReducedPixels) + " pixels",
          "never below " + figure("%g", smallestAutomaticRenderScale) + " of its width",
          "one thread for each " + figure("%.0f", pixelsPerSoftwareThread) + " pixels drawn",
          "each pixel it stretches weighing " + figure("%g", stretchCostPerPixel) +
              " of a drawn one",
          std::string("at most one thread a core")}) {
        EXPECT_NE(usage.find(phrase), std::string::npos) << phrase << " is not in\n" << usage;
    }
}

TEST(CommandLine, TheVersionIsTheProjectsOwn) {
    EXPECT_EQ(printed(printVersion), std::string("glimmerdale ") + GLIMMERDALE_VERSION + "\n");
}

}  // namespace
