// --wedge-once end to end: the real program in its window, asked on the command line or in the
// settings file, draws the wedge once through a framebuffer object of its own and still snaps
// exactly the mirrored kaleidoscope on the screen; without it, and where the GL has no framebuffer
// objects and GLSL, it makes none and draws every copy as before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/png_file.h"
#include "support/probed_run.h"
#include "support/program_session.h"
#include "support/program_window.h"
#include "support/rgb_image.h"

namespace {

constexpr const char* settingsName = "wedge-once.conf";  // written into the test's folder

struct WedgeOnceCase {
    const char* name;
    std::vector<std::string> arguments;  // besides --window --max-fps 1
    const char* settings;                // the settings file's text; null: --no-config
    const char* glVersion;               // the GL version Mesa is told to report; null: its own
    int framebuffers;                    // framebuffer objects the run makes
};

void PrintTo(const WedgeOnceCase& c, std::ostream* out) {
    *out << c.name;
}

class ProgramWedgeOnce : public testing::TestWithParam<WedgeOnceCase> {
  protected:
    void SetUp() override {
        logDirectory = freshTempDirectory(std::string("wedge_once_") + GetParam().name);
    }
    void TearDown() override {
        probed.stop();
        unsetenv("MESA_GL_VERSION_OVERRIDE");
        if (!HasFailure()) {
            std::filesystem::remove_all(run.directory);
            std::filesystem::remove(run.log);
            std::filesystem::remove_all(logDirectory);
        }
    }

    std::string logDirectory;
    XSession session;
    ProbedRun probed;
    ProgramRun& run = probed.run;  // process, directory and log of the program
};

TEST_P(ProgramWedgeOnce, SnapsTheMirroredKaleidoscopeOnTheScreen) {
    const WedgeOnceCase& c = GetParam();
    ASSERT_TRUE(session.start(logDirectory)) << "no display server";
    std::vector<std::string> arguments = c.arguments;
    if (c.settings != nullptr) {
        const std::string path = logDirectory + "/" + settingsName;
        std::ofstream(path) << c.settings;
        arguments.insert(arguments.end(), {"--config", path});
    } else {
        arguments.push_back("--no-config");
    }
    arguments.insert(arguments.end(), {"--window", "--max-fps", "1"});
    if (c.glVersion != nullptr) {
        // Mesa reads it as the context is made, and reports that version to the program.
        setenv("MESA_GL_VERSION_OVERRIDE", c.glVersion, 1);
    }
    const ShownWindow shown = startAndShowWindow(session, probed, arguments, nullptr, {632, 576});
    ASSERT_NE(shown.window, 0u) << shown.failure;

    RgbImage snapshot;
    RgbImage screen;
    ASSERT_TRUE(
        snapshotBesideTheScreen(session, probed, shown.window, "632_x_576", snapshot, screen))
        << "a frame was shown between every key and its capture";
    ASSERT_EQ(snapshot.width, 632);
    ASSERT_EQ(snapshot.height, 576);
    EXPECT_EQ(meanDifference(snapshot, screen), 0.0) << "the snapshot is not the screen";
    const double aside = meanDifference(snapshot, screen, 12);
    EXPECT_GT(aside, 10.0) << "a picture without detail shows nothing";
    EXPECT_LT(mirrorDifference(boxBlur(snapshot, 1)), 0.1 * aside) << "not mirror-symmetric";
    // Drawn whole at 632 x 576, the frame of every copy needs no framebuffer object; the wedge
    // drawn once draws into one.
    EXPECT_EQ(probed.counters->framebuffersMade, c.framebuffers);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ProgramWedgeOnce,
    testing::Values(
        WedgeOnceCase{"plain", {}, nullptr, nullptr, 0},
        WedgeOnceCase{"option", {"--wedge-once"}, nullptr, nullptr, 1},
        WedgeOnceCase{"setting", {}, "wedge-once = yes\n", nullptr, 1},
        WedgeOnceCase{"setting_no", {}, "wedge-once = no\n", nullptr, 0},
        // OpenGL 2.1 has no framebuffer objects in its core: the scene draws every copy.
        WedgeOnceCase{"without_framebuffers", {"--wedge-once"}, nullptr, "2.1", 0}),
    [](const testing::TestParamInfo<WedgeOnceCase>& info) { return info.param.name; });

}  // namespace
