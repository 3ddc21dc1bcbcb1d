// The desktop install: `cmake --install` into a temporary prefix and the Debian package built by
// dpkg-buildpackage from a copy of the tree, each checked file by file, its menu entry and
// AppStream file validated, its manual page rendered and compared with --help, its icons decoded,
// the package linted, built twice alike, installed and removed, and the installed program run
// under Xvfb until it draws and ends with status 0 on Escape.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

#include "support/heif_jxl_fixtures.h"
#include "support/photo_fixtures.h"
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

// A rendered manual page's section, from its heading to the next one.
std::string manualSection(const std::string& page, const std::string& heading) {
    const std::size_t start = page.find("\n" + heading + "\n");
    if (start == std::string::npos) {
        return {};
    }
    std::size_t end = start + heading.size() + 2;
    while (end < page.size() && (page[end] == ' ' || page[end] == '\t' || page[end] == '\n')) {
        end = page.find('\n', end);
        end = end == std::string::npos ? page.size() : end + 1;
    }
    return page.substr(start, end - start);
}

// The variables of the environment a text names: words in capitals with an underscore
// (LP_NUM_THREADS) or after a dollar sign ($DISPLAY), never a value's placeholder (PATH, DIR).
std::set<std::string> environmentVariables(const std::string& text) {
    std::set<std::string> names;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = at;
        while (end < text.size() &&
               (std::isupper(static_cast<unsigned char>(text[end])) ||
                std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '_')) {
            ++end;
        }
        if (end == at) {
            ++at;
            continue;
        }
        const std::string word = text.substr(at, end - at);
        const bool variable = (at > 0 && text[at - 1] == '$') ||
                              (word.find('_') != std::string::npos && word.size() > 2);
        if (variable && (at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1])))) {
            names.insert(word);
        }
        at = end;
    }
    return names;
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
        for (const char* type : {"image/jpeg", "image/png", "image/webp", "image/heic",
                                 "image/heif", "image/avif", "image/jxl"}) {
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
        EXPECT_EQ(entry["Actions"], "full-screen;window;wallpaper;");
        auto fullScreen = desktopEntry(entryPath, "Desktop Action full-screen");
        EXPECT_EQ(fullScreen["Name"], "Full Screen");
        EXPECT_EQ(fullScreen["Exec"], "glimmerdale --desktop");
        auto window = desktopEntry(entryPath, "Desktop Action window");
        EXPECT_EQ(window["Name"], "Window");
        EXPECT_EQ(window["Exec"], "glimmerdale --window");
        auto wallpaper = desktopEntry(entryPath, "Desktop Action wallpaper");
        EXPECT_EQ(wallpaper["Name"], "Live Wallpaper");
        EXPECT_EQ(wallpaper["Exec"], "glimmerdale --wallpaper");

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
        for (const char* section : {"NAME", "SYNOPSIS", "OPTIONS", "KEYS", "FILES", "EXIT STATUS",
                                    "ENVIRONMENT", "SEE ALSO"}) {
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

        // Every variable of the environment that --help names is one the manual describes.
        const std::string environment = manualSection(rendered.output, "ENVIRONMENT");
        const std::set<std::string> variables = environmentVariables(usage.output);
        EXPECT_GE(variables.size(), 2u) << usage.output;
        for (const std::string& variable : variables) {
            EXPECT_NE(environment.find("\n       " + variable + "\n"), std::string::npos)
                << variable << " is not in the manual's ENVIRONMENT\n"
                << environment;
        }
        // The screen-saver daemon that runs the module, and its settings and command programs.
        const std::string seeAlso = manualSection(rendered.output, "SEE ALSO");
        for (const char* page :
             {"xscreensaver(1)", "xscreensaver-settings(1)", "xscreensaver-command(1)"}) {
            EXPECT_NE(seeAlso.find(page), std::string::npos) << page << " not in SEE ALSO";
        }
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

    // The installed program records, through the recorder's module it finds from its own folder
    // (it is loaded for a recording alone): two PNG frames, with no display.
    void expectRecords(const std::string& program) {
        const std::string frames = work + "/recorded";
        fs::create_directories(frames);
        CommandResult recorded =
            runShell("env -u DISPLAY " + shellQuoted(program) + " --no-config --record " +
                     shellQuoted(frames) + "/%05d.png --size 64x64 --fps 2 --seconds 1");
        EXPECT_EQ(recorded.status, 0) << recorded.output;
        EXPECT_TRUE(fs::exists(frames + "/00001.png")) << recorded.output;
        EXPECT_TRUE(fs::exists(frames + "/00000.png")) << recorded.output;
        fs::remove_all(frames);
    }

    // The installed program shows a HEIC photograph through the photographs' decoder module it
    // finds from its own folder, the installed one under root and not the build's: the module
    // is loaded from there, and the photograph is not refused.
    void expectShowsHeic(const std::string& program, const std::string& root) {
        const std::string photos = work + "/heic";
        fs::create_directories(photos);
        ASSERT_TRUE(writeFileBytes(photos + "/leaves.heic",
                                   encodePhotoHeif(gradientPicture(160, 120, 3), {})));
        XSession session;
        ASSERT_TRUE(session.start(work)) << "no display server";
        ProbedRun probed;
        ASSERT_TRUE(
            probed.start(session, "installed_heic", program, {"--window", "--no-config", photos}));
        ASSERT_TRUE(probed.waitForMoreFrames(10, startSeconds))
            << "the installed program draws nothing";
        std::string module;
        EXPECT_TRUE(waitUntil(
            [&] {
                std::ifstream maps("/proc/" + std::to_string(probed.run.process.pid) + "/maps");
                for (std::string line; std::getline(maps, line);) {
                    const std::size_t path = line.find('/');
                    if (path != std::string::npos &&
                        line.ends_with("/glimmerdale/glimmerdale-photos.so")) {
                        module = line.substr(path);
                        return true;
                    }
                }
                return false;
            },
            stepSeconds))
            << "the decoders' module was never loaded";
        EXPECT_EQ(module.rfind(fs::canonical(root).string() + "/", 0), 0u)
            << module << " is not the installed module";
        std::ifstream log(probed.run.log);
        const std::string said((std::istreambuf_iterator<char>(log)),
                               std::istreambuf_iterator<char>());
        EXPECT_EQ(said, "") << "the photograph was refused";
        probed.stop();
        probed.run.removeFiles();
        fs::remove_all(photos);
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
    expectRecords(prefix + "/bin/glimmerdale");
    expectShowsHeic(prefix + "/bin/glimmerdale", prefix);
}

// What dpkg-buildpackage made of one copy of the source tree.
struct DebianBuild {
    std::string folder;  // holds the copy, "glimmerdale/", and the files built beside it
    std::string deb;     // the program's package
    std::string dbgsym;  // its debug symbols
    std::string changes;
};

// A file dpkg-buildpackage makes in folder: "glimmerdale_1.0.0_amd64.deb" and the like.
std::string builtFile(const std::string& folder, const std::string& package,
                      const std::string& extension) {
    return folder + "/" + package + "_" + GLIMMERDALE_PROJECT_VERSION + "_" +
           firstLine(runShell("dpkg --print-architecture").output) + extension;
}

// Copies the source tree as the version control knows it (what is checked in and what is new,
// nothing it ignores, so no build folder) into folder/glimmerdale and builds the package there,
// as a user would: `dpkg-buildpackage -us -uc -b`. At most six jobs, beside the other tests.
::testing::AssertionResult buildDebianPackage(const std::string& folder, DebianBuild& build) {
    const std::string tree = folder + "/glimmerdale";
    fs::create_directories(tree);
    CommandResult copied = runShell("cd " + shellQuoted(GLIMMERDALE_SOURCE_DIR) +
                                    " && git ls-files -z --cached --others --exclude-standard"
                                    " | xargs -0 cp --parents --no-dereference -t " +
                                    shellQuoted(tree));
    if (copied.status != 0) {
        return ::testing::AssertionFailure() << "cannot copy the tree\n" << copied.output;
    }
    if (!fs::exists(tree + "/debian/rules")) {
        return ::testing::AssertionFailure() << "the tree has no debian/rules to build with";
    }
    CommandResult built = runShell("cd " + shellQuoted(tree) + " && DEB_BUILD_OPTIONS=parallel=6 " +
                                   shellQuoted(GLIMMERDALE_DPKG_BUILDPACKAGE) + " -us -uc -b");
    if (built.status != 0) {
        return ::testing::AssertionFailure() << "dpkg-buildpackage failed\n" << built.output;
    }
    build.folder = folder;
    build.deb = builtFile(folder, "glimmerdale", ".deb");
    build.dbgsym = builtFile(folder, "glimmerdale-dbgsym", ".deb");
    build.changes = builtFile(folder, "glimmerdale", ".changes");
    for (const std::string& file : {build.deb, build.dbgsym, build.changes}) {
        if (!fs::exists(file)) {
            return ::testing::AssertionFailure() << "no " << file << "\n" << built.output;
        }
    }
    // apt reads a local package as its own unprivileged user.
    fs::permissions(folder, fs::perms(0755));
    return ::testing::AssertionSuccess();
}

// One field of a package's control file; empty when it has none.
std::string controlField(const std::string& deb, const std::string& name) {
    CommandResult field = runShell("dpkg-deb --field " + shellQuoted(deb) + " " + name);
    return field.status == 0 ? firstLine(field.output) : std::string();
}

// Every package a Depends field names, alternatives and versions aside.
std::set<std::string> namedPackages(const std::string& list) {
    std::set<std::string> names;
    for (std::size_t at = 0; at < list.size();) {
        std::size_t end = list.find_first_of(",|", at);
        std::istringstream words(
            list.substr(at, end == std::string::npos ? std::string::npos : end - at));
        std::string name;
        if (words >> name) {
            names.insert(name);
        }
        at = end == std::string::npos ? list.size() : end + 1;
    }
    return names;
}

// The files (not folders) a package holds, as absolute paths.
std::vector<std::string> packagedFiles(const std::string& deb) {
    std::vector<std::string> files;
    std::istringstream lines(runShell("dpkg-deb --contents " + shellQuoted(deb)).output);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == 'd') {
            continue;
        }
        std::size_t path = line.find(" ./");
        std::size_t link = line.find(" -> ");
        if (path != std::string::npos) {
            files.push_back(line.substr(
                path + 2, link == std::string::npos ? std::string::npos : link - path - 2));
        }
    }
    return files;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The GNU build id a binary carries, in hex.
std::string buildId(const std::string& binary) {
    const std::string notes = runShell("readelf -n " + shellQuoted(binary)).output;
    const std::string key = "Build ID: ";
    const std::size_t at = notes.find(key);
    return at == std::string::npos ? std::string() : firstLine(notes.substr(at + key.size()));
}

// Two builds of the same tree, in folders of different names, give the same bytes; the package
// is Debian's to the letter, hardened, with its debug symbols beside it, and holds and runs the
// same desktop install as `cmake --install`.
TEST_F(DesktopInstall, AsADebianPackage) {
    DebianBuild build;
    ASSERT_TRUE(buildDebianPackage(work + "/first", build));
    DebianBuild again;
    ASSERT_TRUE(buildDebianPackage(work + "/second-build", again));
    const std::vector<std::pair<std::string, std::string>> pairs = {{build.deb, again.deb},
                                                                    {build.dbgsym, again.dbgsym}};
    for (const auto& [one, other] : pairs) {
        CommandResult compared = runShell("cmp " + shellQuoted(one) + " " + shellQuoted(other));
        EXPECT_EQ(compared.status, 0) << "two builds differ: " << compared.output;
    }

    // What Debian's own checks say of what was built: nothing at all, at every level.
    CommandResult lint = runShell(shellQuoted(GLIMMERDALE_LINTIAN) + " --pedantic --info " +
                                  shellQuoted(build.changes));
    EXPECT_EQ(lint.status, 0) << lint.output;
    std::vector<std::string> tags;
    for (const char* level : {"E: ", "W: ", "I: ", "P: ", "X: ", "C: ", "O: ", "N: "}) {
        for (const std::string& line : taggedLines(lint.output, level)) {
            tags.push_back(line);
        }
    }
    EXPECT_EQ(tags, std::vector<std::string>{}) << lint.output;

    EXPECT_EQ(controlField(build.deb, "Package"), "glimmerdale");
    EXPECT_EQ(controlField(build.deb, "Version"), GLIMMERDALE_PROJECT_VERSION)
        << "debian/changelog and the project's version differ";
    EXPECT_EQ(controlField(build.deb, "Architecture"),
              firstLine(runShell("dpkg --print-architecture").output));
    EXPECT_EQ(controlField(build.deb, "Suggests"), "xscreensaver");
    // The home page the software centres show, the AppStream file's.
    const std::string metainfo = fileText(std::string(GLIMMERDALE_SOURCE_DIR) + "/assets/desktop/" +
                                          appId + ".metainfo.xml");
    const std::string homepage = "<url type=\"homepage\">";
    ASSERT_NE(metainfo.find(homepage), std::string::npos);
    const std::size_t url = metainfo.find(homepage) + homepage.size();
    EXPECT_EQ(controlField(build.deb, "Homepage"),
              metainfo.substr(url, metainfo.find('<', url) - url));

    // Depends comes from the linked libraries alone: SDL for the window, libGL (which SDL opens
    // for GLX, linked so that it is named), GLU, libjpeg and libpng; Mesa's drivers, without which
    // there is no OpenGL on a machine without a GPU driver, come with libGL, not by hand.
    const std::string depends = controlField(build.deb, "Depends");
    const std::set<std::string> named = namedPackages(depends);
    for (const char* package :
         {"libsdl2-2.0-0", "libgl1", "libglu1-mesa", "libjpeg62-turbo", "libpng16-16"}) {
        EXPECT_TRUE(named.count(package)) << package << " missing in " << depends;
    }
    EXPECT_EQ(named.count("libgl1-mesa-dri"), 0u) << "added by hand: " << depends;
    CommandResult drivers = runShell(
        "apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks "
        "--no-replaces --no-enhances libgl1");
    EXPECT_NE(drivers.output.find("libgl1-mesa-dri"), std::string::npos)
        << "libgl1 no longer brings Mesa's drivers";

    // apt must find every dependency: the same answer `apt install ./glimmerdale.deb` would get.
    CommandResult simulated = runShell("apt-get install --simulate " + shellQuoted(build.deb));
    EXPECT_EQ(simulated.status, 0) << simulated.output;

    const std::string unpacked = work + "/unpacked";
    CommandResult extracted =
        runShell("dpkg-deb -x " + shellQuoted(build.deb) + " " + shellQuoted(unpacked));
    ASSERT_EQ(extracted.status, 0) << extracted.output;
    const std::string program = unpacked + "/usr/bin/glimmerdale";

    // dpkg-buildflags' hardening, every feature Debian 12's toolchain gives (it has no
    // control-flow protection to give): position independent, stack protector, fortified
    // functions, read-only relocations bound at load time.
    CommandResult hardening = runShell(shellQuoted(GLIMMERDALE_HARDENING_CHECK) +
                                       " --nocfprotection " + shellQuoted(program));
    EXPECT_EQ(hardening.status, 0) << hardening.output;
    for (const char* feature : {"Position Independent Executable: yes", "Stack protected: yes",
                                "Fortify Source functions: yes", "Read-only relocations: yes",
                                "Immediate binding: yes"}) {
        EXPECT_NE(hardening.output.find(feature), std::string::npos) << hardening.output;
    }
    CommandResult dynamic = runShell("readelf -d " + shellQuoted(program));
    EXPECT_NE(dynamic.output.find("BIND_NOW"), std::string::npos) << dynamic.output;

    // The program is stripped, and its debug symbols are in the other package, found by its id.
    EXPECT_EQ(runShell("readelf -S " + shellQuoted(program)).output.find(".debug_info"),
              std::string::npos)
        << "the packaged program carries its debug symbols";
    EXPECT_EQ(controlField(build.dbgsym, "Package"), "glimmerdale-dbgsym");
    EXPECT_EQ(controlField(build.dbgsym, "Depends"),
              "glimmerdale (= " + std::string(GLIMMERDALE_PROJECT_VERSION) + ")");
    const std::string id = buildId(program);
    ASSERT_GT(id.size(), 2u) << "the program has no build id";
    const std::vector<std::string> symbols = packagedFiles(build.dbgsym);
    const std::string debugFile =
        "/usr/lib/debug/.build-id/" + id.substr(0, 2) + "/" + id.substr(2) + ".debug";
    EXPECT_NE(std::find(symbols.begin(), symbols.end(), debugFile), symbols.end())
        << debugFile << " not in the debug symbols' package";

    CommandResult contents = runShell("dpkg-deb --contents " + shellQuoted(build.deb));
    EXPECT_NE(
        contents.output.find("./usr/libexec/xscreensaver/glimmerdale -> ../../bin/glimmerdale"),
        std::string::npos)
        << contents.output;
    EXPECT_NE(contents.output.find("./usr/share/doc/glimmerdale/changelog.gz"), std::string::npos);
    EXPECT_NE(contents.output.find("./usr/share/doc/glimmerdale/copyright"), std::string::npos);
    expectDesktopTree(unpacked + "/usr");
    if (HasFatalFailure()) {
        return;
    }
    expectRunsAndEnds(program);
    expectRecords(program);
    expectShowsHeic(program, unpacked);
}

// The package as a user installs it, `apt-get install ./glimmerdale_*.deb`, and removes it:
// installed with its dependencies met and nothing said amiss, it runs; removed, it leaves none of
// its files behind.
TEST_F(DesktopInstall, AsADebianPackageInstalledAndRemoved) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "installing a package on this machine with apt-get needs root";
    }
    const std::string before = runShell("dpkg-query -W -f='${Status}' glimmerdale").output;
    if (before.find("installed") != std::string::npos &&
        before.find("not-installed") == std::string::npos) {
        GTEST_SKIP() << "glimmerdale is installed on this machine (" << before
                     << "); the test leaves it as it is";
    }
    DebianBuild build;
    ASSERT_TRUE(buildDebianPackage(work + "/build", build));
    const std::string apt =
        "DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 --yes ";
    CommandResult installed = runShell(apt + "install " + shellQuoted(build.deb));
    ASSERT_EQ(installed.status, 0) << installed.output;
    for (const char* amiss : {"W: ", "E: ", "N: "}) {
        EXPECT_EQ(taggedLines(installed.output, amiss), std::vector<std::string>{})
            << installed.output;
    }
    EXPECT_EQ(runShell("dpkg-query -W -f='${Status}' glimmerdale").output, "install ok installed");
    const std::vector<std::string> files = packagedFiles(build.deb);
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        EXPECT_TRUE(fs::exists(fs::symlink_status(file))) << file << " not installed";
    }
    CommandResult version = runShell("/usr/bin/glimmerdale --version");
    EXPECT_EQ(version.output, "glimmerdale " + std::string(GLIMMERDALE_PROJECT_VERSION) + "\n");
    CommandResult module = runShell("/usr/libexec/xscreensaver/glimmerdale --version");
    EXPECT_EQ(module.output, version.output) << "the module is not the program";

    CommandResult removed = runShell(apt + "remove glimmerdale");
    ASSERT_EQ(removed.status, 0) << removed.output;
    for (const char* amiss : {"W: ", "E: ", "N: "}) {
        EXPECT_EQ(taggedLines(removed.output, amiss), std::vector<std::string>{}) << removed.output;
    }
    const std::string after = runShell("dpkg-query -W -f='${Status}' glimmerdale").output;
    EXPECT_TRUE(after.find("no packages found") != std::string::npos ||
                after.find("not-installed") != std::string::npos)
        << after;
    for (const std::string& file : files) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << file << " left behind";
    }
}

}  // namespace
