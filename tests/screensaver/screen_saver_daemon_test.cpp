// The program as a module of the real XScreenSaver daemon, installed into a temporary prefix: the
// daemon blanks the screen with it and ends it, and the daemon's settings program reads its
// settings file. Both refuse to run modules as root, so as root they run as the user nobody.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/photo_fixtures.h"
#include "support/program_session.h"
#include "support/rgb_image.h"

namespace {

namespace fs = std::filesystem;

constexpr double startSeconds = 60.0;  // a loaded machine is slow to start a daemon and a module
constexpr double stepSeconds = 30.0;
constexpr uid_t saverUser = 65534;  // nobody: the daemon refuses to start modules as root
constexpr const char* systemSettingsFolder = "/usr/share/xscreensaver/config";

std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool runQuietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string shellQuoted(const std::string& text) {
    return "'" + text + "'";
}

// The command run as the daemon's user with that HOME: nobody when the test runs as root.
std::vector<std::string> asSaverUser(const std::string& home, std::vector<std::string> command) {
    std::vector<std::string> full;
    if (geteuid() == 0) {
        full = {"setpriv", "--reuid=" + std::to_string(saverUser),
                "--regid=" + std::to_string(saverUser), "--clear-groups"};
    }
    full.insert(full.end(), {"env", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config"});
    full.insert(full.end(), command.begin(), command.end());
    return full;
}

// Every process running the installed program, found by the file it runs.
std::vector<pid_t> processesRunning(const std::string& program) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::error_code unreadable;
        fs::path exe = fs::read_symlink(entry.path() / "exe", unreadable);
        if (!unreadable && fs::equivalent(exe, program, unreadable)) {
            found.push_back(pid_t(std::stol(name)));
        }
    }
    return found;
}

class ScreenSaverDaemon : public testing::Test {
  protected:
    void SetUp() override {
        std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '_');
        work = (fs::temp_directory_path() /
                ("glimmerdale_saver_" + std::to_string(getpid()) + "_" + test))
                   .string();
        fs::remove_all(work);
        fs::create_directories(work);
        home = work + "/home";
        fs::create_directories(home);
        // The daemon's user reads the installed tree and writes its HOME.
        fs::permissions(work, fs::perms(0755));
        if (geteuid() == 0) {
            ASSERT_EQ(chown(home.c_str(), saverUser, saverUser), 0);
        }
        prefix = work + "/prefix";
        ASSERT_TRUE(runQuietly(shellQuoted(GLIMMERDALE_CMAKE) + " --install " +
                               shellQuoted(GLIMMERDALE_BUILD_DIR) + " --prefix " +
                               shellQuoted(prefix)))
            << "cannot install into " << prefix;
        module = prefix + "/libexec/xscreensaver/glimmerdale";
        installedProgram = prefix + "/bin/glimmerdale";
        shareSanitizerSuppressions();
        ASSERT_TRUE(session.start(work)) << "no display server";
    }

    void TearDown() override {
        stopChild(daemon);
        for (pid_t left : processesRunning(installedProgram)) {
            kill(left, SIGKILL);
        }
        if (!HasFailure()) {
            fs::remove_all(work);
        }
    }

    // The sanitizer pass names a suppressions file inside the clone, which the daemon's user
    // may not be allowed to read; a copy beside the installed tree serves it.
    void shareSanitizerSuppressions() {
        const char* options = std::getenv("LSAN_OPTIONS");
        if (options == nullptr) {
            return;
        }
        const std::string key = "suppressions=";
        std::string shared;
        std::istringstream fields(options);
        for (std::string field; std::getline(fields, field, ':');) {
            if (field.rfind(key, 0) == 0) {
                const std::string copy = work + "/lsan_suppressions.txt";
                fs::copy_file(field.substr(key.size()), copy, fs::copy_options::overwrite_existing);
                fs::permissions(copy, fs::perms(0644));
                field = key + copy;
            }
            shared += (shared.empty() ? "" : ":") + field;
        }
        setenv("LSAN_OPTIONS", shared.c_str(), 1);
    }

    // The daemon's settings: this program alone, mode one, no lock, no fading, never blanking
    // on its own within a test.
    void writeDaemonSettings(const std::string& programLine) {
        std::ofstream out(home + "/.xscreensaver");
        out << "timeout: 1:00:00\n"
               "cycle: 0:00:00\n"
               "lock: False\n"
               "fade: False\n"
               "unfade: False\n"
               "splash: False\n"
               "dpmsEnabled: False\n"
               "grabDesktopImages: False\n"
               "mode: one\n"
               "selected: 0\n"
               "programs: \\\n"
               "  GL: "
            << programLine << " \\n\\\n\n";
        out.close();
        if (geteuid() == 0) {
            chown((home + "/.xscreensaver").c_str(), saverUser, saverUser);
        }
    }

    // Starts the daemon as its user and has it blank the screen now. Why not, or "".
    std::string startDaemonAndBlank(const std::string& log) {
        if (!startChild(daemon, asSaverUser(home, {"xscreensaver", "-no-splash", "-verbose"}), home,
                        session.displayName, log)) {
            return "cannot start the daemon";
        }
        if (!waitUntil([&] { return command("-version"); }, startSeconds)) {
            return "the daemon does not answer\n" + readText(log);
        }
        return command("-activate") ? "" : "the daemon does not take -activate";
    }

    bool command(const std::string& what) {
        return runCommand(asSaverUser(home, {"xscreensaver-command", what}), session.displayName);
    }

    std::string work;              // this test's own folder
    std::string home;              // HOME of the daemon's user
    std::string prefix;            // the install
    std::string module;            // the module link the daemon runs
    std::string installedProgram;  // what the link names
    XSession session;
    ChildProcess daemon;
};

TEST_F(ScreenSaverDaemon, BlanksTheScreenWithTheKaleidoscopeAndEndsItWithStatus0) {
    // Whatever the daemon's helpers leave behind comes to this process, which can then read the
    // module's exit status: the daemon's graphics helper kills the module and exits at once.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    writeDaemonSettings(module + " -root");
    const std::string log = work + "/daemon.log";
    ASSERT_EQ(startDaemonAndBlank(log), "");

    // The daemon names the module's process and the window it gave it:
    //     forked "MODULE --root" in pid N on window 0x...
    const std::string forked = "forked \"" + module + " ";
    const std::string inPid = "\" in pid ";
    std::string text;
    std::size_t pidAt = std::string::npos;
    ASSERT_TRUE(waitUntil(
        [&] {
            text = readText(log);
            std::size_t at = text.find(forked);
            pidAt = at == std::string::npos ? at : text.find(inPid, at);
            return pidAt != std::string::npos &&
                   text.find(" on window", pidAt) != std::string::npos;
        },
        startSeconds))
        << "the daemon started no module\n"
        << text;
    const std::string arguments =
        text.substr(text.find(forked) + forked.size(), pidAt - text.find(forked) - forked.size());
    EXPECT_TRUE(arguments == "-root" || arguments == "--root") << arguments;
    const pid_t modulePid = pid_t(std::stol(text.substr(pidAt + inPid.size())));

    // The first pictures are grey; colour comes with the next ones a few seconds later.
    RgbImage screen;
    const bool coloured = waitUntil(
        [&] { return session.captureScreen(0, 0, 1024, 768, screen) && saturation(screen) > 12.0; },
        startSeconds);
    EXPECT_TRUE(coloured) << "the screen shows no colour: saturation " << saturation(screen) << "\n"
                          << readText(log);
    EXPECT_GT(contrast(screen), 20.0) << "blank screen";
    // The kaleidoscope fills the screen: every quarter of it shows the pattern.
    for (int quarter = 0; quarter < 4; ++quarter) {
        RgbImage part;
        ASSERT_TRUE(session.captureScreen(quarter % 2 * 512, quarter / 2 * 384, 512, 384, part));
        EXPECT_GT(contrast(part), 10.0) << "quarter " << quarter << " is blank";
    }
    const RgbImage soft = boxBlur(screen, 1);
    EXPECT_LT(mirrorDifference(soft), 0.1 * meanDifference(soft, soft, 12)) << "not mirrored";

    ASSERT_TRUE(command("-deactivate"));
    int status = 0;
    const bool collected =
        waitUntil([&] { return waitpid(modulePid, &status, WNOHANG) == modulePid; }, stepSeconds);
    ASSERT_TRUE(collected) << "the module did not end\n" << readText(log);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << readText(log);
    EXPECT_TRUE(processesRunning(installedProgram).empty()) << "a module process is left";
}

// The settings file of the daemon's user names a folder of photographs: the module the daemon
// starts shows them, with nothing about them in the daemon's list.
TEST_F(ScreenSaverDaemon, TheModuleShowsThePhotographsTheSettingsFileNames) {
    const std::string photos = work + "/photos";
    fs::create_directories(photos);
    const Rgba red = {230, 20, 20, 255};
    ASSERT_TRUE(writeFileBytes(
        photos + "/red.jpg",
        encodePhotoJpeg(quarteredPicture(256, 256, {red, red, red, red}), JpegOptions{})));
    fs::permissions(photos + "/red.jpg", fs::perms(0644));
    fs::permissions(photos, fs::perms(0755));
    const std::string settings = home + "/.config/glimmerdale";
    fs::create_directories(settings);
    std::ofstream(settings + "/glimmerdale.conf") << "photos = " << photos << "\n";
    if (geteuid() == 0) {
        ASSERT_EQ(chown((home + "/.config").c_str(), saverUser, saverUser), 0);
        ASSERT_EQ(chown(settings.c_str(), saverUser, saverUser), 0);
    }
    writeDaemonSettings(module + " -root");
    const std::string log = work + "/daemon.log";
    ASSERT_EQ(startDaemonAndBlank(log), "");
    // Every tile shows the one red photograph: the screen is red where the pattern is.
    RgbImage screen;
    double reds = 0.0;
    double others = 0.0;
    const bool shown = waitUntil(
        [&] {
            if (!session.captureScreen(0, 0, 1024, 768, screen)) {
                return false;
            }
            reds = others = 0.0;
            for (std::size_t i = 0; i < screen.pixels.size(); i += 3) {
                reds += screen.pixels[i];
                others += 0.5 * (screen.pixels[i + 1] + screen.pixels[i + 2]);
            }
            return reds > 4.0 * others && reds > 50.0 * double(screen.pixels.size() / 3);
        },
        startSeconds);
    EXPECT_TRUE(shown) << "the screen is not the red photograph's: red " << reds << ", others "
                       << others << "\n"
                       << readText(log);
    ASSERT_TRUE(command("-deactivate"));
}

// The line README gives for the daemon's list, as a user copies it into ~/.xscreensaver: what
// stands between "GL: " and the list's line end, as `  GL: "Name" glimmerdale --root  \n\`.
std::string readmeProgramLine() {
    const std::string readme = readText(std::string(GLIMMERDALE_SOURCE_DIR) + "/README.md");
    const std::string start = "add the line `";
    const std::size_t at = readme.find(start);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t end = readme.find('`', at + start.size());
    std::string line = readme.substr(at + start.size(), end - at - start.size());
    const std::string kind = "GL: ";
    const std::string lineEnd = "\\n\\";
    const std::size_t command = line.find(kind);
    const std::size_t close = line.rfind(lineEnd);
    if (command == std::string::npos || close == std::string::npos || close < command) {
        return {};
    }
    line = line.substr(command + kind.size(), close - command - kind.size());
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

// The titles of the settings program's dialogs for the module selected in its list, which carry
// the name the list shows it by.
std::set<std::string> settingsDialogTitles(const std::string& display) {
    std::set<std::string> titles;
    FILE* pipe = popen(("DISPLAY=" + display +
                        " xdotool search --name '^XScreenSaver: .* Settings$' getwindowname %@ "
                        "2>/dev/null")
                           .c_str(),
                       "r");
    if (pipe == nullptr) {
        return titles;
    }
    std::array<char, 512> line;
    while (std::fgets(line.data(), int(line.size()), pipe) != nullptr) {
        std::string title(line.data());
        title.erase(title.find_last_not_of('\n') + 1);
        titles.insert(title);
    }
    pclose(pipe);
    return titles;
}

TEST_F(ScreenSaverDaemon, TheReadmesLineShowsTheModuleAsGlimmerdaleInTheSettingsProgram) {
    const std::string line = readmeProgramLine();
    ASSERT_FALSE(line.empty()) << "README.md gives no `  GL: ... \\n\\` line for the list";
    EXPECT_NE(line.find("glimmerdale --root"), std::string::npos) << line;
    writeDaemonSettings(line);
    const std::string log = work + "/settings.log";
    ChildProcess program;
    ASSERT_TRUE(startChild(program, asSaverUser(home, {"xscreensaver-settings"}), home,
                           session.displayName, log));
    std::set<std::string> titles;
    const bool named = waitUntil(
        [&] {
            titles = settingsDialogTitles(session.displayName);
            return !titles.empty();
        },
        startSeconds);
    stopChild(program);
    ASSERT_TRUE(named) << "the settings program named no dialog\n" << readText(log);
    EXPECT_EQ(titles, std::set<std::string>{"XScreenSaver: Glimmerdale Settings"}) << line;
}

struct SettingsCase {
    const char* what;
    const char* arguments;  // the module's arguments in the daemon's list
    const char* fileFrom;   // text of the installed settings file replaced by fileTo
    const char* fileTo;     //
    const char* complaint;  // what the settings program must say; null: nothing
};

void PrintTo(const SettingsCase& test, std::ostream* out) {
    *out << test.what << ": " << test.arguments;
}

// The settings program shows the installed settings file in place of the system's folder, in a
// mount namespace of its own, and its diagnostics are read: each option the file offers matches
// a switch, and the two faults it would show in a broken file or list are shown.
class SettingsProgram : public ScreenSaverDaemon,
                        public testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsProgram, ReadsTheSettingsFile) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "showing the settings program another folder needs root";
    }
    const SettingsCase& test = GetParam();
    const std::string folder = work + "/config";
    fs::create_directories(folder);
    std::string file = readText(prefix + "/share/xscreensaver/config/glimmerdale.xml");
    ASSERT_NE(file.find("<command arg=\"-root\"/>"), std::string::npos);
    if (test.fileFrom != nullptr) {
        ASSERT_NE(file.find(test.fileFrom), std::string::npos) << test.fileFrom;
        file.replace(file.find(test.fileFrom), std::string(test.fileFrom).size(), test.fileTo);
    }
    std::ofstream(folder + "/glimmerdale.xml") << file;
    fs::permissions(folder + "/glimmerdale.xml", fs::perms(0644));
    writeDaemonSettings(std::string("glimmerdale ") + test.arguments);

    std::vector<std::string> settings = {
        "unshare",
        "--mount",
        "sh",
        "-c",
        "mount --bind \"$0\" " + std::string(systemSettingsFolder) + " && exec \"$@\"",
        folder};
    for (const std::string& part : asSaverUser(home, {"xscreensaver-settings", "--debug"})) {
        settings.push_back(part);
    }
    const std::string log = work + "/settings.log";
    ChildProcess program;
    ASSERT_TRUE(startChild(program, settings, home, session.displayName, log));
    const std::string reading = "reading " + std::string(systemSettingsFolder) + "/glimmerdale.xml";
    // It reads the file when it selects the module in its list, and says so after.
    const bool read = waitUntil(
        [&] {
            std::string text = readText(log);
            return text.find(reading) != std::string::npos &&
                   text.find("select list elt", text.find(reading)) != std::string::npos;
        },
        startSeconds);
    stopChild(program);
    const std::string text = readText(log);
    ASSERT_TRUE(read) << "the settings program did not read the file\n" << text;

    std::vector<std::string> complaints;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        for (const char* sign : {"WARNING", "is required", "not a valid option", "must be",
                                 "unparsable", "does not exist", "duplicate switch",
                                 "does not begin with hyphen", "more than one menu"}) {
            if (line.find(sign) != std::string::npos) {
                complaints.push_back(line);
                break;
            }
        }
    }
    if (test.complaint == nullptr) {
        EXPECT_TRUE(complaints.empty()) << complaints.front();
    } else {
        ASSERT_FALSE(complaints.empty()) << "no complaint about " << test.complaint << "\n" << text;
        for (const std::string& complaint : complaints) {
            EXPECT_NE(complaint.find(test.complaint), std::string::npos) << complaint;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsProgram,
    testing::Values(
        SettingsCase{"plain", "-root", nullptr, nullptr, nullptr},
        SettingsCase{"at30", "-root -max-fps 30", nullptr, nullptr, nullptr},
        SettingsCase{"at10", "-root -max-fps 10", nullptr, nullptr, nullptr},
        SettingsCase{"photos", "-root -- /home/someone/Pictures", nullptr, nullptr, nullptr},
        SettingsCase{"at20WithPhotos", "-root -max-fps 20 -- /srv/holiday", nullptr, nullptr,
                     nullptr},
        SettingsCase{"photosWithoutTheirMark", "-root /home/someone/Pictures", nullptr, nullptr,
                     "no match for -root /home/someone/Pictures"},
        SettingsCase{"unknownOption", "-root -max-fps 25", nullptr, nullptr, "max-fps 25"},
        SettingsCase{"brokenFile", "-root", "arg-set=\"-max-fps 20\"", "arg-set=\"max-fps 20\"",
                     "does not begin with hyphen"}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return info.param.what; });

}  // namespace
