// The settings file: every option's name taken as a setting, a bad line told with its number while
// the others are taken, the command line over the file, and where the file and the Pictures folder
// are found.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/settings_file.h"
#include "shell/user_folders.h"

namespace {

// A home folder of the test's own, with XDG_CONFIG_HOME unset, for the length of one test.
class SettingsFile : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/settings_file_test_XXXXXX";
        home = mkdtemp(pattern);
        keep("HOME");
        keep("XDG_CONFIG_HOME");
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::create_directories(home + "/.config/glimmerdale");
    }
    void TearDown() override {
        for (const auto& [name, value] : kept) {
            if (value.second) {
                setenv(name.c_str(), value.first.c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        std::filesystem::remove_all(home);
    }

    void keep(const std::string& name) {
        const char* value = std::getenv(name.c_str());
        kept.push_back({name, {value != nullptr ? value : "", value != nullptr}});
    }

    void write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }

    std::string usual() { return home + "/.config/glimmerdale/glimmerdale.conf"; }

    // The choices of a run with these words, and what it wrote to standard error.
    bool choose(std::vector<std::string> words, CommandLine& line, std::string& errors) {
        words.insert(words.begin(), "glimmerdale");
        std::vector<char*> pointers;
        for (std::string& word : words) {
            pointers.push_back(word.data());
        }
        pointers.push_back(nullptr);
        char* text = nullptr;
        std::size_t size = 0;
        std::FILE* stream = open_memstream(&text, &size);
        const bool chosen = readRunChoices(int(words.size()), pointers.data(), line, stream);
        std::fclose(stream);
        errors.assign(text, size);
        std::free(text);
        return chosen;
    }

    std::string home;
    std::vector<std::pair<std::string, std::pair<std::string, bool>>> kept;
};

// A value each kind of option takes.
std::string takenValue(const CommandLineOption& option, const std::string& folder) {
    switch (option.kind) {
        case OptionKind::Flag:
            return "yes";
        case OptionKind::WholeNumber:
            return std::to_string(int(option.low) + 1);
        case OptionKind::Fraction:
            return "0.5";
        case OptionKind::Folder:
            return folder;
        case OptionKind::WindowId:
            return "0x1234";
        case OptionKind::DisplayName:
            return ":7";
        case OptionKind::PhotoOrder:
            return "date";
        case OptionKind::FrameSize:
            return "640x480";
        default:
            return "";
    }
}

TEST_F(SettingsFile, TakesEveryOptionOfTheRunByItsLongName) {
    for (int i = 0; i < commandLineOptionCount; ++i) {
        const CommandLineOption& option = commandLineOptions[i];
        const std::string name = option.name;
        if (name == "help" || name == "version" || name == "config" || name == "no-config" ||
            name == "record") {
            // What the command line asks of the process, not a choice of the run; a recording
            // named in the settings would make every start a recording.
            continue;
        }
        SCOPED_TRACE(name);
        write(usual(), name + " = " + takenValue(option, home) + "\n");
        CommandLine line;
        std::string errors;
        ASSERT_TRUE(choose({}, line, errors));
        EXPECT_EQ(errors, "") << "the setting was not taken";
    }
}

TEST_F(SettingsFile, SetsWhatTheOptionsSetAndTheStartAndThePhotographs) {
    write(usual(),
          "# the living-room screen\n"
          "\n"
          "  max-fps = 30  \n"
          "start = desktop\n"
          "photos = ~/holiday\n"
          "photos=/srv/photos/cat.jpg\n"
          "render-scale = 0.5\n"
          "wedge-once = yes\n"
          "monitor = 1\n"
          "order = name\n"
          "snapshots = ~\n");
    CommandLine line;
    std::string errors;
    ASSERT_TRUE(choose({}, line, errors));
    EXPECT_EQ(errors, "");
    EXPECT_EQ(line.options.maxFramesPerSecond, 30);
    EXPECT_EQ(line.options.startMode, StartMode::Desktop);
    EXPECT_EQ(line.options.photoOrder, PhotoOrder::Name);
    EXPECT_EQ(line.options.picturePaths,
              (std::vector<std::string>{home + "/holiday", "/srv/photos/cat.jpg"}));
    EXPECT_EQ(line.options.renderScale, 0.5f);
    EXPECT_TRUE(line.options.wedgeOnce);
    EXPECT_EQ(line.options.monitorIndex, 1);
    EXPECT_EQ(line.options.snapshotDirectory, home);
}

TEST_F(SettingsFile, TellsEachBadLineWithItsNumberAndTakesTheOthers) {
    write(usual(),
          "max-fps = 0\n"
          "colour = red\n"
          "just words\n"
          "window = perhaps\n"
          "help = yes\n"
          "start = sideways\n"
          "snapshots = /nowhere/at/all\n"
          "max-fps = 25\n");
    CommandLine line;
    std::string errors;
    ASSERT_TRUE(choose({}, line, errors)) << "a bad setting stops no run";
    const std::string file = "glimmerdale: " + usual() + ":";
    const std::string after = "; the run goes on without it\n";
    EXPECT_EQ(errors,
              file + "1: 'max-fps = 0': frames per second are a whole number from 1 to 1000" +
                  after + file + "2: unknown setting 'colour'" + after + file +
                  "3: not a 'name = value' setting" + after + file + "4: 'window' is yes or no" +
                  after + file + "5: unknown setting 'help'" + after + file +
                  "6: 'start' is ask, fullscreen, window, desktop or wallpaper" + after + file +
                  "7: 'snapshots = /nowhere/at/all': no such directory: /nowhere/at/all" + after);
    EXPECT_EQ(line.options.maxFramesPerSecond, 25);
    EXPECT_EQ(line.options.startMode, StartMode::Ask);
    EXPECT_FALSE(line.helpWanted);
}

TEST_F(SettingsFile, EachStartWordStartsItsWay) {
    struct Case {
        const char* word;
        StartMode mode;
    };
    for (const Case& start :
         {Case{"ask", StartMode::Ask}, Case{"fullscreen", StartMode::Fullscreen},
          Case{"window", StartMode::Window}, Case{"desktop", StartMode::Desktop},
          Case{"wallpaper", StartMode::Wallpaper}}) {
        SCOPED_TRACE(start.word);
        // After a start of another mode, which a word not taken would leave standing.
        const std::string before = start.mode == StartMode::Desktop ? "window" : "desktop";
        write(usual(), "start = " + before + "\nstart = " + start.word + "\n");
        CommandLine line;
        std::string errors;
        ASSERT_TRUE(choose({}, line, errors));
        EXPECT_EQ(errors, "");
        EXPECT_EQ(line.options.startMode, start.mode);
    }
}

TEST_F(SettingsFile, TheCommandLineWinsAndItsPathsReplaceTheFilesPhotographs) {
    write(usual(), "max-fps = 30\nwindow = yes\nphotos = /srv/a\nsnapshots = /tmp\n");
    CommandLine line;
    std::string errors;
    ASSERT_TRUE(choose({"--max-fps", "50", "--desktop", "/srv/b"}, line, errors)) << errors;
    EXPECT_EQ(line.options.maxFramesPerSecond, 50);
    EXPECT_EQ(line.options.startMode, StartMode::Desktop);
    EXPECT_EQ(line.options.picturePaths, std::vector<std::string>{"/srv/b"});
    EXPECT_EQ(line.options.snapshotDirectory, "/tmp") << "what the command line leaves stands";

    CommandLine withoutPaths;
    ASSERT_TRUE(choose({"--max-fps", "50"}, withoutPaths, errors)) << errors;
    EXPECT_EQ(withoutPaths.options.picturePaths, std::vector<std::string>{"/srv/a"});
    EXPECT_EQ(withoutPaths.options.startMode, StartMode::Window);
}

TEST_F(SettingsFile, ConfigReadsAnotherFileAndNoConfigNone) {
    write(usual(), "max-fps = 30\n");
    write(home + "/other.conf", "max-fps = 40\n");
    CommandLine line;
    std::string errors;
    ASSERT_TRUE(choose({"--config", "~/other.conf"}, line, errors)) << errors;
    EXPECT_EQ(line.options.maxFramesPerSecond, 40);
    CommandLine none;
    ASSERT_TRUE(choose({"--no-config"}, none, errors)) << errors;
    EXPECT_EQ(none.options.maxFramesPerSecond, 0);
    // A file named and not there is a wrong option; the usual file may well be missing.
    CommandLine missing;
    EXPECT_FALSE(choose({"--config", home + "/missing.conf"}, missing, errors));
    EXPECT_EQ(errors, "glimmerdale: --config " + home +
                          "/missing.conf: cannot read it: No such file or directory\n"
                          "Try 'glimmerdale --help' for the options.\n");
    std::filesystem::remove(usual());
    CommandLine plain;
    ASSERT_TRUE(choose({}, plain, errors));
    EXPECT_EQ(errors, "");
    EXPECT_EQ(plain.options.maxFramesPerSecond, 0);
}

TEST_F(SettingsFile, IsFoundInXdgConfigHomeWhenItIsAnAbsoluteFolder) {
    setenv("XDG_CONFIG_HOME", (home + "/elsewhere").c_str(), 1);
    EXPECT_EQ(usualSettingsFile(), home + "/elsewhere/glimmerdale/glimmerdale.conf");
    setenv("XDG_CONFIG_HOME", "relative/folder", 1);
    EXPECT_EQ(usualSettingsFile(), usual());
}

TEST_F(SettingsFile, PicturesShowsThePicturesFolderTheUserDirsName) {
    EXPECT_EQ(picturesFolder(), home + "/Pictures") << "without user-dirs.dirs";
    write(home + "/.config/user-dirs.dirs",
          "# written by xdg-user-dirs-update\n"
          "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
          "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(picturesFolder(), home + "/Bilder");
    write(home + "/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/shared pictures\"\n");
    EXPECT_EQ(picturesFolder(), "/srv/shared pictures");

    write(usual(), "pictures = yes\n");
    CommandLine line;
    std::string errors;
    ASSERT_TRUE(choose({}, line, errors)) << errors;
    EXPECT_EQ(line.options.picturePaths, std::vector<std::string>{"/srv/shared pictures"});
    CommandLine given;
    ASSERT_TRUE(choose({"--no-config", "--pictures"}, given, errors)) << errors;
    EXPECT_EQ(given.options.picturePaths, std::vector<std::string>{"/srv/shared pictures"});
}

}  // namespace
