// The Windows programs, glimmerdale.exe and Glimmerdale.scr, cross-built by scripts/build-windows,
// run under Wine on a display server of their own as a Windows user runs them: the window, its
// keys and snapshots, the desktop's full screen, a folder of photographs, and the screen saver's
// three ways of being started. The Wine prefix is the run's own (WindowsPrefix.Make, ctest's
// fixture), named by GLIMMERDALE_WINE_PREFIX.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/photo_fixtures.h"
#include "support/png_file.h"
#include "support/program_session.h"
#include "support/rgb_image.h"

namespace {

constexpr double startSeconds = 60.0;  // generous: Wine's first window on a loaded machine
constexpr double stepSeconds = 30.0;   // for one window, file or exit to come
const std::string windowsBuild = GLIMMERDALE_WINDOWS_BUILD;

std::string readText(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Pixels of the picture that are clearly of one colour: that channel above 120 and above twice
// each other one.
int strongPixels(const RgbImage& image, int channel) {
    int count = 0;
    for (std::size_t at = 0; at + 2 < image.pixels.size(); at += 3) {
        const double value = image.pixels[at + std::size_t(channel)];
        bool strong = value > 120.0;
        for (int other = 0; other < 3; ++other) {
            if (other != channel && !(value > 2.0 * image.pixels[at + std::size_t(other)])) {
                strong = false;
            }
        }
        count += strong ? 1 : 0;
    }
    return count;
}

class WindowsPrograms : public testing::Test {
  protected:
    void SetUp() override {
        const char* prefix = std::getenv("GLIMMERDALE_WINE_PREFIX");
        ASSERT_NE(prefix, nullptr) << "no Wine prefix: run these through ctest";
        ASSERT_TRUE(std::filesystem::exists(windowsBuild + "/glimmerdale.exe"))
            << "no " << windowsBuild << "/glimmerdale.exe: run scripts/build-windows first";
        setenv("WINEPREFIX", prefix, 1);
        // A library preloaded into this process (a sanitizer run's GL driver) has no place in
        // Wine's, where it breaks the windows of later runs.
        unsetenv("LD_PRELOAD");
        setenv("WINEDEBUG", "-all", 1);
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        logDirectory = freshTempDirectory("wine_" + test);
        directory = logDirectory + "/run";
        std::filesystem::create_directories(directory);
        ASSERT_TRUE(session.start(logDirectory)) << "no display server";
    }
    void TearDown() override {
        stopChild(host);
        stopChild(program);
        if (!HasFailure()) {
            std::filesystem::remove_all(logDirectory);
        }
    }

    // Starts one of the Windows programs (glimmerdale.exe, Glimmerdale.scr) in the run's folder.
    bool start(ChildProcess& child, const std::string& file, const std::vector<std::string>& words,
               const std::string& log = "program.log") {
        std::vector<std::string> command = {"wine", windowsBuild + "/" + file};
        command.insert(command.end(), words.begin(), words.end());
        return startChild(child, command, directory, session.displayName, logDirectory + "/" + log);
    }
    std::string log(const std::string& name = "program.log") {
        return readText(logDirectory + "/" + name);
    }

    // Escape ends the program with status 0. Wine may hand a new window the focus a moment after
    // X does, and a key typed meanwhile is lost: the key is pressed again, on the focused window,
    // as a person would, a few times.
    bool endsOnEscape() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const Window window = session.findWindow("Glimmerdale");
            if (window != 0) {
                session.xdotool({"windowactivate", "--sync", std::to_string(window)});
            }
            if (!press("Escape")) {
                return false;
            }
            if (waitForExit(program, stepSeconds / 3)) {
                return program.exitStatus == 0;
            }
        }
        return false;
    }

    bool endsWithStatus(int status) {
        return waitForExit(program, stepSeconds) && program.exitStatus == status;
    }

    // The program's window, shown and focused, so that the keys typed go to it.
    Window showProgramWindow(const std::string& name = "Glimmerdale") {
        const Window window = session.waitForWindow(name, startSeconds);
        if (window == 0) {
            return 0;
        }
        session.xdotool({"windowactivate", "--sync", std::to_string(window)});
        waitUntil([&] { return session.hasFocus(window); }, stepSeconds);
        return window;
    }

    bool press(const std::string& key) { return session.xdotool({"key", key}); }

    // Waits for the file the program writes into its folder, whole, and decodes it.
    bool waitForSnapshot(const std::string& name, RgbImage& image) {
        const std::string path = directory + "/" + name;
        return waitUntil([&] { return decodePng(path, image); }, stepSeconds);
    }

    // The PNG as the Linux program writes its snapshots: the chunks in their order, the title, the
    // author and the description.
    void expectSnapshotChunks(const std::string& name) {
        std::vector<PngChunk> chunks;
        ASSERT_TRUE(readPngChunks(directory + "/" + name, chunks)) << name;
        std::vector<std::string> kinds;
        for (const PngChunk& chunk : chunks) {
            EXPECT_TRUE(chunk.crcMatches) << name << " " << chunk.type;
            if (kinds.empty() || kinds.back() != chunk.type || chunk.type != "IDAT") {
                kinds.push_back(chunk.type);
            }
        }
        EXPECT_EQ(kinds, (std::vector<std::string>{"IHDR", "tEXt", "tEXt", "zTXt", "IDAT", "IEND"}))
            << name;
        ASSERT_GE(chunks.size(), 4u);
        const std::string expected[3][2] = {
            {"Title", name}, {"Author", "Tamsel"}, {"Description", "Kaleidoscope Snapshot"}};
        for (int i = 0; i < 3; ++i) {
            std::string keyword;
            std::string text;
            ASSERT_TRUE(textChunk(chunks[1 + i], keyword, text)) << name;
            EXPECT_EQ(keyword, expected[i][0]) << name;
            EXPECT_EQ(text, expected[i][1]) << name;
        }
    }

    // The window covers the whole screen, at its top-left corner.
    bool coversScreen(Window window) {
        WindowPlace place;
        return session.windowPlace(window, place) && place.x == 0 && place.y == 0 &&
               place.width == 1024 && place.height == 768;
    }

    // The settings file of the prefix's user, where the program and the screen saver look.
    static std::string settingsFile() {
        const char* user = std::getenv("USER");
        return std::string(std::getenv("GLIMMERDALE_WINE_PREFIX")) + "/drive_c/users/" +
               (user != nullptr ? user : "root") + "/AppData/Roaming/Glimmerdale/glimmerdale.conf";
    }

    XSession session;
    ChildProcess program;
    ChildProcess host;
    std::string logDirectory;
    std::string directory;  // the programs' current folder
};

TEST_F(WindowsPrograms, WindowDrawsInMirrorSymmetryAndPWritesTheSnapshotsPng) {
    ASSERT_TRUE(start(program, "glimmerdale.exe", {"--window"}));
    const Window window = showProgramWindow();
    ASSERT_NE(window, 0u) << log();
    ASSERT_TRUE(session.drawingGoesOn(window, stepSeconds)) << "the picture does not move";
    RgbImage shown;
    ASSERT_TRUE(session.capture(window, shown));
    const RgbImage soft = boxBlur(shown, 1);
    EXPECT_GT(contrast(shown), 10.0) << "a window without a picture";
    EXPECT_LT(mirrorDifference(soft), 0.1 * meanDifference(soft, soft, 12)) << "not symmetric";

    ASSERT_TRUE(press("p"));
    RgbImage snapshot;
    const std::string name =
        "snap_" + std::to_string(shown.width) + "_x_" + std::to_string(shown.height) + "_1.png";
    ASSERT_TRUE(waitForSnapshot(name, snapshot)) << log();
    EXPECT_GT(contrast(snapshot), 10.0);
    EXPECT_TRUE(endsOnEscape()) << log();
    expectSnapshotChunks(name);
}

// Without options the program asks, in a Windows message box; No gives a window.
TEST_F(WindowsPrograms, AsksWhetherToRunFullScreen) {
    ASSERT_TRUE(start(program, "glimmerdale.exe", {}));
    ASSERT_TRUE(session.answerBox("Start FullScreen?", "Escape", startSeconds)) << log();
    const Window window = showProgramWindow();
    ASSERT_NE(window, 0u) << log();
    EXPECT_FALSE(coversScreen(window));
    EXPECT_TRUE(endsOnEscape()) << log();
}

// 3 gives fourteen wedges, which repeat every seventh of a turn; 1 gives ten, every fifth.
TEST_F(WindowsPrograms, DigitKeysPickTheSymmetry) {
    ASSERT_TRUE(start(program, "glimmerdale.exe", {"--window"}));
    const Window window = showProgramWindow();
    ASSERT_NE(window, 0u) << log();
    RgbImage shown;
    ASSERT_TRUE(session.capture(window, shown));
    const std::string size = std::to_string(shown.width) + "_x_" + std::to_string(shown.height);
    struct Choice {
        const char* key;
        double repeat;  // degrees of the turn the picture repeats after
        double other;   // degrees of a turn it does not repeat after
    };
    int snapshots = 0;
    for (const Choice& choice :
         {Choice{"3", 360.0 / 7, 360.0 / 5}, Choice{"1", 360.0 / 5, 360.0 / 7}}) {
        ASSERT_TRUE(press(choice.key));
        // The change glides for two seconds; snapshots are taken until one shows it done.
        const bool picked = waitUntil(
            [&] {
                RgbImage image;
                const std::string name =
                    "snap_" + size + "_" + std::to_string(++snapshots) + ".png";
                if (!press("p") || !waitForSnapshot(name, image)) {
                    return false;
                }
                const RgbImage soft = boxBlur(image, 2);
                return rotationDifference(soft, choice.repeat) <
                       0.4 * rotationDifference(soft, choice.other);
            },
            startSeconds);
        EXPECT_TRUE(picked) << "key " << choice.key << " did not pick its symmetry; " << log();
    }
    EXPECT_TRUE(endsOnEscape()) << log();
}

// Full screen at 1024 x 768 through a mode change, as on Linux; F1 gives a window and back.
TEST_F(WindowsPrograms, FullScreenAndF1SwitchesToAWindowAndBack) {
    ASSERT_TRUE(start(program, "glimmerdale.exe", {"--fullscreen"}));
    Window window = showProgramWindow();
    ASSERT_NE(window, 0u) << log();
    EXPECT_TRUE(waitUntil([&] { return coversScreen(window); }, stepSeconds)) << "not full screen";
    struct Switch {
        bool fullScreen;  // what F1 gives
    };
    for (const Switch next : {Switch{false}, Switch{true}}) {
        ASSERT_TRUE(press("F1"));
        // A new window each time, as on Linux.
        EXPECT_TRUE(waitUntil(
            [&] {
                const Window shown = session.findWindow("Glimmerdale");
                return shown != 0 && shown != window && coversScreen(shown) == next.fullScreen;
            },
            startSeconds))
            << "F1 gave no " << (next.fullScreen ? "full-screen window" : "window") << "; "
            << log();
        window = showProgramWindow();
        ASSERT_NE(window, 0u);
    }
    EXPECT_TRUE(endsOnEscape()) << log();
}

TEST_F(WindowsPrograms, DesktopFillsTheScreen) {
    ASSERT_TRUE(start(program, "glimmerdale.exe", {"--desktop"}));
    const Window window = showProgramWindow();
    ASSERT_NE(window, 0u) << log();
    EXPECT_TRUE(waitUntil([&] { return coversScreen(window); }, stepSeconds));
    // The first frames may not be drawn yet when the window covers the screen.
    double shown = 0.0;
    EXPECT_TRUE(waitUntil(
        [&] {
            RgbImage screen;
            shown = session.captureScreen(0, 0, 1024, 768, screen) ? contrast(screen) : 0.0;
            return shown > 10.0;
        },
        stepSeconds))
        << "the screen shows no picture: contrast " << shown;
    EXPECT_TRUE(endsOnEscape()) << log();
}

// The built-in pictures are grey: a red PNG and a green JPEG can only come from the folder.
TEST_F(WindowsPrograms, AFolderOfJpegAndPngPhotosShowsThem) {
    // Named in UTF-8, as the program takes every path.
    const std::string photos = logDirectory + "/Fotos f\xc3\xbcr \xce\xb1";
    std::filesystem::create_directories(photos);
    const Rgba red = {220, 30, 30, 255};
    const Rgba green = {30, 200, 40, 255};
    ASSERT_TRUE(writeFileBytes(
        photos + "/red.png",
        encodePhotoPng(quarteredPicture(256, 256, {red, red, red, red}), {PNG_COLOR_TYPE_RGB, 8})));
    ASSERT_TRUE(writeFileBytes(
        photos + "/green.jpg",
        encodePhotoJpeg(quarteredPicture(256, 256, {green, green, green, green}), {})));
    ASSERT_TRUE(start(program, "glimmerdale.exe", {"--window", "Z:" + photos}));
    const Window window = showProgramWindow();
    ASSERT_NE(window, 0u) << log();
    int reds = 0;
    int greens = 0;
    // N brings the next photograph; the screen is looked at until both have been seen.
    EXPECT_TRUE(waitUntil(
        [&] {
            RgbImage image;
            if (!session.capture(window, image)) {
                return false;
            }
            reds += strongPixels(image, 0);
            greens += strongPixels(image, 1);
            const bool both = reds > 1000 && greens > 1000;
            if (!both) {
                press("n");
            }
            return both;
        },
        startSeconds))
        << reds << " red and " << greens << " green pixels seen; " << log();
    EXPECT_TRUE(endsOnEscape()) << log();
}

// I lays the photographs' names and the keys over the picture, in a font Windows has: over a red
// photograph, the overlay's box and letters take a part of the window.
TEST_F(WindowsPrograms, IShowsTheNamesAndKeysInAFontOfWindows) {
    const std::string photos = logDirectory + "/photos";
    std::filesystem::create_directories(photos);
    const Rgba red = {220, 30, 30, 255};
    ASSERT_TRUE(writeFileBytes(
        photos + "/red.png",
        encodePhotoPng(quarteredPicture(256, 256, {red, red, red, red}), {PNG_COLOR_TYPE_RGB, 8})));
    ASSERT_TRUE(start(program, "glimmerdale.exe", {"--window", "Z:" + photos}));
    const Window window = showProgramWindow();
    ASSERT_NE(window, 0u) << log();
    double share = 0.0;  // of the window's pixels that are red
    const auto redShare = [&] {
        RgbImage image;
        share = session.capture(window, image) && image.width > 0
                    ? double(strongPixels(image, 0)) / (double(image.width) * image.height)
                    : 0.0;
        return share;
    };
    ASSERT_TRUE(waitUntil([&] { return redShare() > 0.95; }, startSeconds))
        << share << " of the window red; " << log();
    ASSERT_TRUE(press("i"));
    EXPECT_TRUE(waitUntil([&] { return redShare() < 0.9; }, stepSeconds))
        << "no overlay: " << share << " of the window still red; " << log();
    EXPECT_TRUE(endsOnEscape()) << log();
}

TEST_F(WindowsPrograms, RootIsRefusedWithOneLine) {
    ASSERT_TRUE(start(program, "glimmerdale.exe", {"--root"}));
    EXPECT_TRUE(endsWithStatus(2));
    const std::string said = log();
    EXPECT_NE(said.find("glimmerdale: --root draws in an X11 screen saver's window"),
              std::string::npos)
        << said;
}

TEST_F(WindowsPrograms, HelpIsAskedTheWindowsWayToo) {
    struct Asked {
        const char* file;
        const char* word;
        const char* begins;  // the help's first words
    };
    for (const Asked& asked : {Asked{"glimmerdale.exe", "/?", "Usage: glimmerdale [OPTIONS]"},
                               Asked{"glimmerdale.exe", "--help", "Usage: glimmerdale [OPTIONS]"},
                               Asked{"Glimmerdale.scr", "/?", "Usage: Glimmerdale.scr [/s"}}) {
        const std::string name = std::string("help_") + asked.file + ".log";
        ChildProcess child;
        ASSERT_TRUE(start(child, asked.file, {asked.word}, name));
        EXPECT_TRUE(waitForExit(child, stepSeconds) && child.exitStatus == 0) << asked.file;
        EXPECT_EQ(log(name).rfind(asked.begins, 0), 0u)
            << asked.file << " " << asked.word << ": " << log(name);
    }
}

struct SaverEnding {
    const char* what;
    std::vector<std::vector<std::string>> input;  // xdotool commands, in their order
};

void PrintTo(const SaverEnding& ending, std::ostream* out) {
    *out << ending.what;
}

class SaverShown : public WindowsPrograms, public testing::WithParamInterface<SaverEnding> {};

TEST_P(SaverShown, FillsTheScreenAndEndsAsTheUserComesBack) {
    ASSERT_TRUE(session.xdotool({"mousemove", "500", "400"}));
    ASSERT_TRUE(start(program, "Glimmerdale.scr", {"/s"}));
    const Window window = showProgramWindow();
    ASSERT_NE(window, 0u) << log();
    EXPECT_TRUE(waitUntil([&] { return coversScreen(window); }, stepSeconds));
    ASSERT_TRUE(session.drawingGoesOn(window, stepSeconds)) << "the picture does not move";
    EXPECT_TRUE(session.cursorHidden());
    // A nudge of a few pixels is not the user coming back.
    ASSERT_TRUE(session.xdotool({"mousemove", "503", "402"}));
    EXPECT_FALSE(waitForExit(program, 2.0)) << "a nudge of three pixels ended it";
    for (const std::vector<std::string>& command : GetParam().input) {
        ASSERT_TRUE(session.xdotool(command));
    }
    EXPECT_TRUE(endsWithStatus(0)) << GetParam().what << ": " << log();
}

INSTANTIATE_TEST_SUITE_P(Endings, SaverShown,
                         testing::Values(SaverEnding{"a key", {{"key", "a"}}},
                                         SaverEnding{"a movement",
                                                     {{"mousemove", "520", "400"},
                                                      {"mousemove", "560", "420"}}},
                                         SaverEnding{"a click", {{"click", "1"}}}),
                         [](const testing::TestParamInfo<SaverEnding>& info) {
                             std::string name = info.param.what;
                             for (char& c : name) {
                                 c = c == ' ' ? '_' : c;
                             }
                             return name;
                         });

// The photo folder the settings dialog keeps is the one /s shows: a red PNG, where the built-in
// pictures are grey.
TEST_F(WindowsPrograms, ScreenSaverShowsThePhotoFolderOfTheSettings) {
    const std::string photos = logDirectory + "/photos";
    std::filesystem::create_directories(photos);
    const Rgba red = {220, 30, 30, 255};
    ASSERT_TRUE(writeFileBytes(
        photos + "/red.png",
        encodePhotoPng(quarteredPicture(256, 256, {red, red, red, red}), {PNG_COLOR_TYPE_RGB, 8})));
    std::filesystem::create_directories(std::filesystem::path(settingsFile()).parent_path());
    std::ofstream(settingsFile()) << "photos = Z:" << photos << "\nmax-fps = 20\n";
    ASSERT_TRUE(start(program, "Glimmerdale.scr", {"/s"}));
    const Window window = showProgramWindow();
    ASSERT_NE(window, 0u) << log();
    int reds = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            RgbImage screen;
            reds = session.captureScreen(0, 0, 1024, 768, screen) ? strongPixels(screen, 0) : 0;
            return reds > 10000;
        },
        startSeconds))
        << reds << " red pixels; " << log();
    std::filesystem::remove(settingsFile());
    ASSERT_TRUE(press("a"));
    EXPECT_TRUE(endsWithStatus(0)) << log();
}

// Wine shows the pane grey on the screen whatever is drawn in it; the preview's own snapshot,
// asked for with P through the host, is what it drew.
TEST_F(WindowsPrograms, PreviewDrawsIntoTheHostsWindowAndEndsWithIt) {
    const std::string cue = logDirectory + "/cue";
    ASSERT_TRUE(start(host, "preview_host.exe", {"152", "112", "Z:" + cue}, "host.log"));
    // The handle, on the host's first line, once the line is whole.
    std::string handle;
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::string said = log("host.log");
            const std::size_t end = said.find('\n');
            handle = said.substr(0, end == std::string::npos ? 0 : end);
            if (!handle.empty() && handle.back() == '\r') {
                handle.pop_back();
            }
            return !handle.empty() && handle.find_first_not_of("0123456789") == std::string::npos;
        },
        startSeconds))
        << log("host.log");
    ASSERT_TRUE(start(program, "Glimmerdale.scr", {"/p", handle}));
    RgbImage snapshot;
    const bool drew = waitUntil(
        [&] {
            std::ofstream(cue + ".key").put('\n');
            return waitUntil(
                [&] { return decodePng(directory + "/snap_152_x_112_1.png", snapshot); }, 2.0);
        },
        startSeconds);
    ASSERT_TRUE(drew) << log();
    EXPECT_GT(contrast(snapshot), 10.0) << "the preview drew no picture";
    EXPECT_LT(mirrorDifference(boxBlur(snapshot, 1)), 0.1 * meanDifference(snapshot, snapshot, 6));
    EXPECT_FALSE(waitForExit(program, 1.0)) << "the preview ended while its pane was there";
    std::ofstream(cue + ".close").put('\n');
    EXPECT_TRUE(endsWithStatus(0)) << log();
    EXPECT_TRUE(waitForExit(host, stepSeconds));
}

// A wrong argument is told in a message box, and on standard error, with the arguments' help.
TEST_F(WindowsPrograms, ScreenSaverRefusesAWrongArgumentInABox) {
    ASSERT_TRUE(start(program, "Glimmerdale.scr", {"/x"}));
    ASSERT_TRUE(session.answerBox("Glimmerdale", "Return", startSeconds)) << log();
    EXPECT_TRUE(endsWithStatus(2)) << log();
    EXPECT_NE(log().find("Glimmerdale.scr: unknown argument '/x'"), std::string::npos) << log();
}

TEST_F(WindowsPrograms, PreviewOfAWindowThatIsNotThereEndsAtOnce) {
    ASSERT_TRUE(start(program, "Glimmerdale.scr", {"/p:987654"}));
    EXPECT_TRUE(endsWithStatus(1));
    EXPECT_NE(log().find("there is no window 987654"), std::string::npos) << log();
}

// The dialog keeps the choices in the settings file the program reads, and /s reads them.
TEST_F(WindowsPrograms, SettingsDialogKeepsThePhotoFolderAndTheFrameRate) {
    const std::string settings =
        std::string(std::getenv("GLIMMERDALE_WINE_PREFIX")) + "/drive_c/users/" +
        std::string(std::getenv("USER") != nullptr ? std::getenv("USER") : "root") +
        "/AppData/Roaming/Glimmerdale/glimmerdale.conf";
    std::filesystem::remove(settings);
    ASSERT_TRUE(start(program, "Glimmerdale.scr", {"/c"}));
    const Window dialog = showProgramWindow("Glimmerdale Settings");
    ASSERT_NE(dialog, 0u) << log();
    // The folder's field has the focus first; Tab passes Browse to the frame rate.
    ASSERT_TRUE(session.xdotool({"type", "--delay", "20", "C:\\photos"}));
    ASSERT_TRUE(press("Tab"));
    ASSERT_TRUE(press("Tab"));
    ASSERT_TRUE(session.xdotool({"type", "--delay", "20", "24"}));
    ASSERT_TRUE(press("Return"));
    EXPECT_TRUE(endsWithStatus(0)) << log();
    const std::string kept = readText(settings);
    EXPECT_NE(kept.find("photos = C:\\photos\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("max-fps = 24\n"), std::string::npos) << kept;
    std::filesystem::remove(settings);
}

TEST_F(WindowsPrograms, NoArgumentOpensTheSettingsToo) {
    ASSERT_TRUE(start(program, "Glimmerdale.scr", {}));
    const Window dialog = showProgramWindow("Glimmerdale Settings");
    ASSERT_NE(dialog, 0u) << log();
    EXPECT_TRUE(endsOnEscape()) << log();
}

}  // namespace
