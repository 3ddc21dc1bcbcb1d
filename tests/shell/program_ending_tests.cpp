// The real program end to end, ended in the hard ways: its full-screen window destroyed by
// another program, the process killed, termination signals during the start-up question and
// during full screen, and a window that cannot be made. Each run must end promptly with the
// status that says what happened, take its boxes with it and leave the desktop's mode as it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "support/program_session.h"
#include "support/program_window.h"

namespace {

constexpr double startSeconds = 60.0;  // generous: a loaded machine is slow to start
constexpr double stepSeconds = 30.0;   // for one window or box to come
// From the blow to the end of the process: a run that does not end hangs, and a loaded machine
// may take some seconds. A run forced to end after its grace says so in its log.
constexpr double endSeconds = 15.0;
constexpr int desktopWidth = 1920;  // the screen's own mode, pixels
constexpr int desktopHeight = 1080;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProgramEnd : public testing::Test {
  protected:
    void SetUp() override {
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        logDirectory = freshTempDirectory("end_" + test);
    }
    void TearDown() override {
        stopChild(run.process);
        if (!HasFailure()) {
            run.removeFiles();
            std::filesystem::remove_all(logDirectory);
        }
    }

    // A desktop larger than the program's full-screen mode, which is added to it, as on a PC
    // whose display lists 1024 x 768 among its modes.
    void startDesktopWithAddedMode() {
        ASSERT_TRUE(session.start(logDirectory, "1920x1080x24")) << "no display server";
        ASSERT_TRUE(session.addDisplayMode(1024, 768));
        ASSERT_TRUE(desktopModeShown());
    }

    bool desktopModeShown() {
        int width = 0;
        int height = 0;
        return session.displayMode(width, height) && width == desktopWidth &&
               height == desktopHeight;
    }

    bool programModeShown() {
        int width = 0;
        int height = 0;
        return session.displayMode(width, height) && width == 1024 && height == 768;
    }

    // Starts the program and answers Yes; gives the full-screen window once it covers the
    // changed screen and has the keyboard.
    Window startFullScreen() {
        EXPECT_TRUE(run.start(session, "end")) << "cannot start " << programPath();
        EXPECT_TRUE(run.answerStartQuestion(session, "Return")) << "no start-up question";
        WindowPlace place;
        const Window window = waitForProgramWindow(session, {1024, 768, true}, place, startSeconds);
        const bool shown =
            window != 0 && waitUntil([&] { return programModeShown(); }, startSeconds);
        EXPECT_TRUE(shown) << "no full-screen window in a 1024 x 768 mode";
        return shown ? window : 0;
    }

    // Whether the program ended within the time, and in how many seconds.
    bool endsWithin(double seconds, double& taken) {
        const auto start = std::chrono::steady_clock::now();
        const bool ended = waitForExit(run.process, seconds);
        taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return ended;
    }

    std::string logDirectory;
    XSession session;
    ProgramRun run;
};

TEST_F(ProgramEnd, AFullScreenWindowDestroyedFromOutsideEndsTheRunWithStatusOneAndTheModeBack) {
    startDesktopWithAddedMode();
    // The run that hangs does so only now and then; a few in a row show the end is certain.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        Window window = startFullScreen();
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(session.xdotool({"windowclose", std::to_string(window)}));
        double taken = 0.0;
        ASSERT_TRUE(endsWithin(endSeconds, taken)) << "still running " << endSeconds << " s on";
        EXPECT_EQ(run.process.exitStatus, 1);
        EXPECT_NE(readFile(run.log).find("the window is gone"), std::string::npos)
            << "no message: " << readFile(run.log);
        EXPECT_TRUE(waitUntil([&] { return desktopModeShown(); }, endSeconds))
            << "the screen stays in the program's mode";
    }
}

struct Kill {
    const char* name;
    bool wholeGroup;  // every process of the program's group, as timeout -s KILL does
};

void PrintTo(const Kill& kill, std::ostream* out) {
    *out << kill.name;
}

class ProgramKilled : public ProgramEnd, public testing::WithParamInterface<Kill> {};

TEST_P(ProgramKilled, TheDesktopModeComesBack) {
    startDesktopWithAddedMode();
    ASSERT_NE(startFullScreen(), 0u);
    // Nothing of the program itself can act on this signal.
    kill(GetParam().wholeGroup ? -run.process.pid : run.process.pid, SIGKILL);
    ASSERT_TRUE(waitForExit(run.process, stepSeconds));
    EXPECT_TRUE(waitUntil([&] { return desktopModeShown(); }, endSeconds))
        << "the screen stays in the program's mode";
}

const Kill kills[] = {{"TheProcess", false}, {"ItsWholeProcessGroup", true}};

INSTANTIATE_TEST_SUITE_P(Ways, ProgramKilled, testing::ValuesIn(kills),
                         [](const testing::TestParamInfo<Kill>& info) { return info.param.name; });

// Two of one kind may reach the program as one; two kinds always come as two.
struct SignalPair {
    const char* name;
    int first;
    int second;
    bool secondToTheGroup;  // as timeout does: the program first, then its process group
};

void PrintTo(const SignalPair& pair, std::ostream* out) {
    *out << pair.name;
}

class ProgramSignalledTwice : public ProgramEnd, public testing::WithParamInterface<SignalPair> {};

// The second signal comes while the orderly end of the first is under way, well within its grace:
// the end goes on as it would have, with no forced end and no message.
TEST_P(ProgramSignalledTwice, EndsTheRunWithStatusZeroAndSaysNothing) {
    ASSERT_TRUE(session.start(logDirectory));
    const SignalPair pair = GetParam();
    ASSERT_TRUE(run.start(session, "end", {"--window"}));
    WindowPlace place;
    ASSERT_NE(waitForProgramWindow(session, {632, 576, false}, place, startSeconds), 0u);
    kill(run.process.pid, pair.first);
    kill(pair.secondToTheGroup ? -run.process.pid : run.process.pid, pair.second);
    double taken = 0.0;
    ASSERT_TRUE(endsWithin(stepSeconds, taken)) << "still running after the signals";
    EXPECT_EQ(run.process.exitStatus, 0) << readFile(run.log);
    EXPECT_EQ(readFile(run.log).find("did not end"), std::string::npos) << readFile(run.log);
}

const SignalPair signalPairs[] = {
    {"SigtermThenSigtermToTheGroup", SIGTERM, SIGTERM, true},
    {"SigintThenSigterm", SIGINT, SIGTERM, false},
    {"SighupThenSigtermToTheGroup", SIGHUP, SIGTERM, true},
};

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignalledTwice, testing::ValuesIn(signalPairs),
                         [](const testing::TestParamInfo<SignalPair>& info) {
                             return info.param.name;
                         });

struct Blow {
    const char* name;
    int signal;
    bool duringQuestion;  // else during full screen
};

void PrintTo(const Blow& blow, std::ostream* out) {
    *out << blow.name;
}

class ProgramSignalled : public ProgramEnd, public testing::WithParamInterface<Blow> {};

// A termination signal is a close request: status 0, the box or the window gone, the mode back.
TEST_P(ProgramSignalled, EndsTheRunWithStatusZeroLeavingNothingBehind) {
    startDesktopWithAddedMode();
    const Blow blow = GetParam();
    if (blow.duringQuestion) {
        ASSERT_TRUE(run.start(session, "end"));
        ASSERT_NE(session.waitForWindow("Start FullScreen?", startSeconds), 0u);
    } else {
        ASSERT_NE(startFullScreen(), 0u);
    }
    kill(run.process.pid, blow.signal);
    double taken = 0.0;
    ASSERT_TRUE(endsWithin(stepSeconds, taken)) << "still running after the signal";
    EXPECT_EQ(run.process.exitStatus, 0) << "-1: ended by the signal itself";
    EXPECT_TRUE(waitUntil([&] { return session.findWindow("Start FullScreen?") == 0; }, endSeconds))
        << "the start-up question outlives the program";
    EXPECT_EQ(session.findWindow("Glimmerdale"), 0u);
    EXPECT_TRUE(waitUntil([&] { return desktopModeShown(); }, endSeconds))
        << "the screen stays in the program's mode";
}

const Blow blows[] = {
    {"SigtermDuringTheQuestion", SIGTERM, true}, {"SigintDuringTheQuestion", SIGINT, true},
    {"SighupDuringTheQuestion", SIGHUP, true},   {"SigtermInFullScreen", SIGTERM, false},
    {"SigintInFullScreen", SIGINT, false},       {"SighupInFullScreen", SIGHUP, false},
};

// A display server without GLX offers no visual for an OpenGL window.
TEST_F(ProgramEnd, AWindowThatCannotBeMadeEndsTheRunWithStatusOne) {
    ASSERT_TRUE(session.start(logDirectory, "1024x768x24", {"-extension", "GLX"}));
    ASSERT_TRUE(run.start(session, "end"));
    ASSERT_TRUE(run.answerStartQuestion(session, "Escape"));
    ASSERT_TRUE(session.answerBox("Error", "Return", stepSeconds)) << "no error box";
    ASSERT_TRUE(waitForExit(run.process, stepSeconds));
    EXPECT_EQ(run.process.exitStatus, 1);
}

TEST_F(ProgramEnd, ASignalDuringAnErrorBoxEndsTheRunWithoutWaitingForAnAnswer) {
    ASSERT_TRUE(session.start(logDirectory, "1024x768x24", {"-extension", "GLX"}));
    ASSERT_TRUE(run.start(session, "end"));
    ASSERT_TRUE(run.answerStartQuestion(session, "Escape"));
    ASSERT_NE(session.waitForWindow("Error", stepSeconds), 0u) << "no error box";
    kill(run.process.pid, SIGTERM);
    double taken = 0.0;
    ASSERT_TRUE(endsWithin(endSeconds, taken)) << "the box still waits for its answer";
    EXPECT_EQ(run.process.exitStatus, 1) << "the status of the run that could not make a window";
    EXPECT_EQ(readFile(run.log).find("did not end after the signal"), std::string::npos)
        << "the run was forced to end: " << readFile(run.log);
    EXPECT_TRUE(waitUntil([&] { return session.findWindow("Error") == 0; }, endSeconds))
        << "the error box outlives the program";
}

class ProgramAskedForDriver : public ProgramEnd, public testing::WithParamInterface<const char*> {
  protected:
    bool startWithDriver(const std::string& display) {
        run.directory = logDirectory;
        run.log = logDirectory + "/program.log";
        return startChild(run.process,
                          {"env", std::string("SDL_VIDEODRIVER=") + GetParam(), programPath()},
                          run.directory, display, run.log);
    }
};

// A driver that shows nothing would leave a run drawing unseen and deaf to keys until killed.
TEST_P(ProgramAskedForDriver, WithoutAnXDisplayEndsWithStatus255) {
    ASSERT_TRUE(startWithDriver(""));
    EXPECT_TRUE(waitForExit(run.process, stepSeconds)) << "running unseen";
    EXPECT_EQ(run.process.exitStatus, 255);
}

TEST_P(ProgramAskedForDriver, OnAnXDisplayShowsItsWindowThere) {
    ASSERT_TRUE(session.start(logDirectory));
    ASSERT_TRUE(startWithDriver(session.displayName));
    ASSERT_TRUE(run.answerStartQuestion(session, "Escape"));
    const Window window = session.waitForWindow("Glimmerdale", startSeconds);
    ASSERT_NE(window, 0u);
    // A key typed before the window has the keyboard is lost on a loaded machine.
    ASSERT_TRUE(waitUntil([&] { return session.hasFocus(window); }, startSeconds));
    ASSERT_TRUE(session.xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitForExit(run.process, stepSeconds));
    EXPECT_EQ(run.process.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ProgramAskedForDriver, testing::Values("offscreen", "dummy"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignalled, testing::ValuesIn(blows),
                         [](const testing::TestParamInfo<Blow>& info) { return info.param.name; });

}  // namespace
