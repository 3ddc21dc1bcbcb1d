// The desktop install: `cmake --install` into a temporary prefix and the Debian package from
// `cpack -G DEB`, each checked file by file, its menu entry and AppStream file validated, its
// manual page rendered and compared with --help, its icons decoded, the package linted, and the
// installed program run under Xvfb until it draws and ends with status 0 on Escape.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/png_file.h"
#include "support/probed_run.h"
#include "support/rgb_image.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* appId = "io.glimmerdale.Glimmerdale";
constexpr double startSeconds = 60.0;  // a loaded 2-core machine is slow to start
constexpr double stepSeconds = 30.0;

struct CommandResult {
    int status;          // exit status; -1 when it could not run or was killed
    std::string output;  // standard output and error together
};

CommandResult runShell(const std::string& command) {
    CommandResult result = {-1, ""};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> buffer;
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        result.output.append(buffer.data(), got);
    }
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string shellQuoted(const std::string& text) {
    return "'" + text + "'";
}

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The lines of a validator's or linter's report that begin with the tag, as "E: " or "W: ".
std::vector<std::string> taggedLines(const std::string& report, const std::string& tag) {
    std::vector<std::string> lines;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(tag, 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The options a usage or a rendered manual lists, each with its value's placeholder: every line
// whose first word is an option ("-h, --help", "--monitor N"), from the first such line on.
std::set<std::string> listedOptions(const std::string& text) {
    std::set<std::string> options;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line.compare(start, 1, "-") != 0) {
            continue;
        }
        std::istringstream words(line.substr(start));
        std::string word;
        std::string option;
        while (words >> word) {
            if (word.back() == ',') {
                option += word + " ";  // the one-letter form before the long one
                continue;
            }
            option += word;
            std::string value;
            if (words >> value && !value.empty() &&
                std::isupper(static_cast<unsigned char>(value[0]))) {
                option += " " + value;
            }
            break;
        }
        options.insert(option);
    }
    return options;
}

// One group's keys and values, the [Desktop Entry] group unless another is named.
std::map<std::string, std::string> desktopEntry(const std::string& path,
                                                const std::string& group = "Desktop Entry") {
    std::map<std::string, std::string> entry;
    std::ifstream in(path);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            inGroup = line == "[" + group + "]";
        } else if (inGroup && line.find('=') != std::string::npos) {
            entry[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        }
    }
    return entry;
}

class DesktopInstall : public testing::Test {
  protected:
    void SetUp() override {
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        work = freshTempDirectory("install_" + test);
    }

    void TearDown() override {
        if (!HasFailure()) {
            fs::remove_all(work);
        }
    }

    // The desktop's own index of the menu entries by type, made as a package's installation
    // makes it, offers the program for every photograph it reads and takes no folders away from
    // the file manager.
    void expectOfferedForPhotographs(const std::string& applications) {
        CommandResult index =
            runShell("update-desktop-database " + shellQuoted(applications) + " 2>&1");
        ASSERT_EQ(index.status, 0) << index.output;
        auto types = desktopEntry(applications + "/mimeinfo.cache", "MIME Cache");
        for (const char* type : {"image/jpeg", "image/png"}) {
            EXPECT_EQ(types[type], std::string(appId) + ".desktop;") << type;
        }
        EXPECT_EQ(types.count("inode/directory"), 0u) << "the entry would open folders";
        fs::remove(applications + "/mimeinfo.cache");
    }

    // Everything an installed tree under root (a prefix, or an unpacked package's /usr) must
    // hold, as a user's desktop will look for it.
    void expectDesktopTree(const std::string& root) {
        const std::string program = root + "/bin/glimmerdale";
        struct stat info;
        ASSERT_EQ(stat(program.c_str(), &info), 0) << program;
        EXPECT_TRUE(info.st_mode & S_IXOTH) << "the program is not executable for everyone";

        const std::string entryPath = root + "/share/applications/" + appId + ".desktop";
        ASSERT_TRUE(fs::exists(entryPath)) << entryPath;
        CommandResult validation =
            runShell(shellQuoted(GLIMMERDALE_DESKTOP_FILE_VALIDATE) + " " + shellQuoted(entryPath));
        EXPECT_EQ(validation.status, 0) << validation.output;
        EXPECT_EQ(validation.output, "") << "warnings or hints from desktop-file-validate";
        auto entry = desktopEntry(entryPath);
        EXPECT_EQ(entry["Type"], "Application");
        EXPECT_EQ(entry["Name"], "Glimmerdale");
        // The files or folders the file manager hands it follow the program's name, as PATHs.
        EXPECT_EQ(entry["Exec"], "glimmerdale %F") << "the entry starts the installed program";
        EXPECT_EQ(entry["Icon"], appId);
        EXPECT_EQ(entry["StartupWMClass"], appId) << "the class the program's windows carry";
        expectOfferedForPhotographs(root + "/share/applications");
        EXPECT_NE(entry["Categories"].find("Graphics;"), std::string::npos);
        EXPECT_EQ(entry["Actions"], "full-screen;window;");
        auto fullScreen = desktopEntry(entryPath, "Desktop Action full-screen");
        EXPECT_EQ(fullScreen["Name"], "Full Screen");
        EXPECT_EQ(fullScreen["Exec"], "glimmerdale --desktop");
        auto window = desktopEntry(entryPath, "Desktop Action window");
        EXPECT_EQ(window["Name"], "Window");
        EXPECT_EQ(window["Exec"], "glimmerdale --window");

        expectSoftwareCentreEntry(root);
        expectManualPage(root, program);

        // The screen-saver module: the link the daemon runs, and the savers' entry.
        const std::string module = root + "/libexec/xscreensaver/glimmerdale";
        ASSERT_TRUE(fs::is_symlink(module)) << module;
        EXPECT_TRUE(fs::equivalent(module, program)) << module << " is not the program";
        EXPECT_TRUE(fs::is_regular_file(root + "/share/xscreensaver/config/glimmerdale.xml"));
        const std::string saverEntryPath =
            root + "/share/applications/screensavers/glimmerdale.desktop";
        CommandResult saverValidation = runShell(shellQuoted(GLIMMERDALE_DESKTOP_FILE_VALIDATE) +
                                                 " " + shellQuoted(saverEntryPath));
        EXPECT_EQ(saverValidation.status, 0) << saverValidation.output;
        EXPECT_EQ(saverValidation.output, "") << "warnings or hints from desktop-file-validate";
        auto saverEntry = desktopEntry(saverEntryPath);
        EXPECT_EQ(saverEntry["Exec"], "glimmerdale -root") << "the saver starts the module mode";
        EXPECT_EQ(saverEntry["TryExec"], "glimmerdale");
        EXPECT_NE(saverEntry["Categories"].find("Screensaver;"), std::string::npos);

        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            SCOPED_TRACE(size);
            const std::string icon = root + "/share/icons/hicolor/" + std::to_string(size) + "x" +
                                     std::to_string(size) + "/apps/" + appId + ".png";
            RgbImage image;
            ASSERT_TRUE(decodePng(icon, image)) << icon;
            EXPECT_EQ(image.width, size);
            EXPECT_EQ(image.height, size);
            // The program's own kaleidoscope, as the frame renderer draws it now.
            const std::string fresh = work + "/fresh_" + std::to_string(size) + ".png";
            CommandResult drawn =
                runShell(shellQuoted(GLIMMERDALE_RENDER_FRAME) + " " + std::to_string(size) + " " +
                         std::to_string(size) + " 25 0 " + shellQuoted(fresh));
            ASSERT_EQ(drawn.status, 0) << drawn.output;
            RgbImage expected;
            ASSERT_TRUE(decodePng(fresh, expected));
            ASSERT_EQ(expected.pixels.size(), image.pixels.size());
            EXPECT_LT(meanDifference(image, expected), 2.0)
                << "the icon is not the kaleidoscope of today: run scripts/draw-icons";
        }
    }

    // The AppStream file that software centres list the program by, valid to the letter.
    void expectSoftwareCentreEntry(const std::string& root) {
        const std::string metainfo = root + "/share/metainfo/" + appId + ".metainfo.xml";
        ASSERT_TRUE(fs::exists(metainfo)) << metainfo;
        CommandResult validation =
            runShell(shellQuoted(GLIMMERDALE_APPSTREAMCLI) + " validate --no-net --pedantic " +
                     shellQuoted(metainfo));
        EXPECT_EQ(validation.status, 0) << validation.output;
        EXPECT_EQ(taggedLines(validation.output, "E: "), std::vector<std::string>{})
            << validation.output;
        EXPECT_EQ(taggedLines(validation.output, "W: "), std::vector<std::string>{})
            << validation.output;
        // Only the reverse-DNS id's capital letters, which the menu entry's name shares.
        for (const std::string& line : taggedLines(validation.output, "P: ")) {
            EXPECT_NE(line.find("cid-contains-uppercase-letter"), std::string::npos) << line;
        }
        std::ifstream in(metainfo);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        for (const std::string& part :
             {std::string("<project_license>MIT</project_license>"),
              "<launchable type=\"desktop-id\">" + std::string(appId) + ".desktop</launchable>",
              std::string("<content_rating type=\"oars-1.1\""), std::string("<screenshot "),
              "<release version=\"" + std::string(GLIMMERDALE_PROJECT_VERSION) + "\""}) {
            EXPECT_NE(text.find(part), std::string::npos) << part;
        }
    }

    // The manual page renders without a warning and lists exactly the options --help lists.
    void expectManualPage(const std::string& root, const std::string& program) {
        const std::string page = root + "/share/man/man6/glimmerdale.6.gz";
        ASSERT_TRUE(fs::exists(page)) << page;
        const std::string warnings = work + "/man_warnings";
        CommandResult rendered =
            runShell("MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings -l " + shellQuoted(page) +
                     " 2>" + shellQuoted(warnings) + " | col -b");
        ASSERT_EQ(rendered.status, 0) << rendered.output;
        std::ifstream warningText(warnings);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(warningText)),
                              std::istreambuf_iterator<char>()),
                  "")
            << "warnings from man";
        for (const char* section :
             {"NAME", "SYNOPSIS", "OPTIONS", "KEYS", "FILES", "EXIT STATUS"}) {
            EXPECT_NE(rendered.output.find(std::string("\n") + section + "\n"), std::string::npos)
                << section;
        }
        EXPECT_NE(rendered.output.find("snap_WIDTH_x_HEIGHT_N.png"), std::string::npos);
        const std::size_t options = rendered.output.find("\nOPTIONS\n");
        const std::size_t keys = rendered.output.find("\nKEYS\n");
        ASSERT_LT(options, keys);
        const std::set<std::string> manual =
            listedOptions(rendered.output.substr(options, keys - options));
        CommandResult usage = runShell(shellQuoted(program) + " --help");
        ASSERT_EQ(usage.status, 0) << usage.output;
        const std::set<std::string> help = listedOptions(usage.output);
        EXPECT_GE(help.size(), 8u) << usage.output;
        EXPECT_EQ(manual, help) << "the manual's options and --help's differ";
    }

    // Starts the installed program under Xvfb, answers No, sees it draw, and ends it.
    void expectRunsAndEnds(const std::string& program) {
        XSession session;
        ASSERT_TRUE(session.start(work)) << "no display server";
        ProbedRun probed;
        ASSERT_TRUE(probed.start(session, "installed", program));
        ASSERT_TRUE(probed.run.answerStartQuestion(session, "Escape")) << "no start-up question";
        ASSERT_TRUE(probed.waitForMoreFrames(10, startSeconds))
            << "the installed program draws nothing";
        ASSERT_NE(session.waitForWindow("Glimmerdale", stepSeconds), 0u);
        // A key typed before the window has the keyboard is lost on a loaded machine.
        ASSERT_TRUE(waitForProgramFocus(session, stepSeconds)) << "the window never has the focus";
        ASSERT_TRUE(session.xdotool({"key", "Escape"}));
        ASSERT_TRUE(waitForExit(probed.run.process, stepSeconds));
        EXPECT_EQ(probed.run.process.exitStatus, 0);
        probed.run.removeFiles();
    }

    std::string work;  // this test's own folder
};

TEST_F(DesktopInstall, IntoATemporaryPrefix) {
    const std::string prefix = work + "/prefix";
    CommandResult install =
        runShell(shellQuoted(GLIMMERDALE_CMAKE) + " --install " +
                 shellQuoted(GLIMMERDALE_BUILD_DIR) + " --prefix " + shellQuoted(prefix));
    ASSERT_EQ(install.status, 0) << install.output;
    expectDesktopTree(prefix);
    if (HasFatalFailure()) {
        return;
    }
    expectRunsAndEnds(prefix + "/bin/glimmerdale");
}

TEST_F(DesktopInstall, AsADebianPackage) {
    CommandResult packed = runShell(
        "cd " + shellQuoted(work) + " && " + shellQuoted(GLIMMERDALE_CPACK) + " -G DEB --config " +
        shellQuoted(std::string(GLIMMERDALE_BUILD_DIR) + "/CPackConfig.cmake") + " -B " +
        shellQuoted(work + "/package"));
    ASSERT_EQ(packed.status, 0) << packed.output;
    std::string deb;
    for (const auto& file : fs::directory_iterator(work + "/package")) {
        if (file.path().extension() == ".deb") {
            deb = file.path().string();
        }
    }
    ASSERT_FALSE(deb.empty()) << packed.output;

    CommandResult control = runShell("dpkg-deb --field " + shellQuoted(deb));
    ASSERT_EQ(control.status, 0) << control.output;
    auto field = [&](const std::string& name) {
        std::istringstream lines(control.output);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind(name + ": ", 0) == 0) {
                return line.substr(name.size() + 2);
            }
        }
        return std::string();
    };
    EXPECT_EQ(field("Package"), "glimmerdale");
    EXPECT_EQ(field("Architecture"), firstLine(runShell("dpkg --print-architecture").output));
    // Every package named in Depends, alternatives and versions aside.
    std::set<std::string> depends;
    std::string list = field("Depends");
    for (std::size_t at = 0; at < list.size();) {
        std::size_t end = list.find_first_of(",|", at);
        std::string item = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
        std::istringstream words(item);
        std::string name;
        words >> name;
        depends.insert(name);
        at = end == std::string::npos ? list.size() : end + 1;
    }
    // What the program needs: SDL for the window, libGL (which SDL opens itself for GLX) and
    // GLU, libjpeg, libpng; and Mesa's drivers, which no library names but without which there
    // is no OpenGL at all on a machine without a GPU driver.
    for (const char* package : {"libsdl2-2.0-0", "libgl1", "libglu1-mesa", "libjpeg62-turbo",
                                "libpng16-16", "libgl1-mesa-dri"}) {
        EXPECT_TRUE(depends.count(package)) << package << " missing in " << list;
    }

    CommandResult contents = runShell("dpkg-deb --contents " + shellQuoted(deb));
    ASSERT_EQ(contents.status, 0) << contents.output;
    for (std::string path :
         {std::string("./usr/bin/glimmerdale"),
          "./usr/share/applications/" + std::string(appId) + ".desktop",
          "./usr/share/metainfo/" + std::string(appId) + ".metainfo.xml",
          std::string("./usr/share/man/man6/glimmerdale.6.gz"),
          std::string("./usr/share/doc/glimmerdale/copyright"),
          std::string("./usr/share/doc/glimmerdale/changelog.gz"),
          std::string("./usr/libexec/xscreensaver/glimmerdale -> ../../bin/glimmerdale"),
          std::string("./usr/share/xscreensaver/config/glimmerdale.xml"),
          std::string("./usr/share/applications/screensavers/glimmerdale.desktop")}) {
        EXPECT_NE(contents.output.find(path), std::string::npos) << path;
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string icon = "./usr/share/icons/hicolor/" + std::to_string(size) + "x" +
                                 std::to_string(size) + "/apps/" + appId + ".png";
        EXPECT_NE(contents.output.find(icon), std::string::npos) << icon;
    }

    // What Debian's own checks say of the package: no error (warnings are listed in the log).
    CommandResult lint = runShell(shellQuoted(GLIMMERDALE_LINTIAN) + " " + shellQuoted(deb));
    EXPECT_EQ(taggedLines(lint.output, "E: "), std::vector<std::string>{}) << lint.output;
    for (const std::string& warning : taggedLines(lint.output, "W: ")) {
        std::printf("lintian: %s\n", warning.c_str());
    }

    // apt must find every dependency: the same answer `apt install ./glimmerdale.deb` would get,
    // without installing anything on this machine.
    CommandResult simulated = runShell("apt-get install --simulate " + shellQuoted(deb));
    EXPECT_EQ(simulated.status, 0) << simulated.output;

    const std::string unpacked = work + "/unpacked";
    CommandResult extracted =
        runShell("dpkg-deb -x " + shellQuoted(deb) + " " + shellQuoted(unpacked));
    ASSERT_EQ(extracted.status, 0) << extracted.output;
    expectDesktopTree(unpacked + "/usr");
    if (HasFatalFailure()) {
        return;
    }
    expectRunsAndEnds(unpacked + "/usr/bin/glimmerdale");
}

}  // namespace
