// The screen saver's arguments as Windows gives them, read into one request, and its settings
// written into the settings file's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/run_options.h"
#include "shell/saver_arguments.h"
#include "shell/saver_settings.h"
#include "shell/saver_window_surface.h"

namespace {

struct ArgumentsCase {
    std::vector<const char*> words;  // after the program's name
    SaverAction action;
    unsigned long long window;
    const char* refusal;  // the start of the refusal; empty where none
};

class SaverArguments : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(SaverArguments, ReadAsWindowsMeansThem) {
    const ArgumentsCase& given = GetParam();
    std::vector<const char*> argv = {"Glimmerdale.scr"};
    argv.insert(argv.end(), given.words.begin(), given.words.end());
    const SaverRequest request = readSaverArguments(int(argv.size()), argv.data());
    EXPECT_EQ(request.action, given.action);
    EXPECT_EQ(request.window, given.window);
    EXPECT_EQ(request.refusal.rfind(given.refusal, 0), 0u) << request.refusal;
    EXPECT_EQ(request.refusal.empty(), std::string(given.refusal).empty()) << request.refusal;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaverArguments,
    testing::Values(
        ArgumentsCase{{}, SaverAction::Configure, 0, ""},
        ArgumentsCase{{"/s"}, SaverAction::Show, 0, ""},
        ArgumentsCase{{"/S"}, SaverAction::Show, 0, ""},
        ArgumentsCase{{"-s"}, SaverAction::Show, 0, ""},
        ArgumentsCase{{"/c"}, SaverAction::Configure, 0, ""},
        ArgumentsCase{{"/C:4242"}, SaverAction::Configure, 4242, ""},
        ArgumentsCase{{"/c", "77"}, SaverAction::Configure, 77, ""},
        ArgumentsCase{{"/p", "131146"}, SaverAction::Preview, 131146, ""},
        ArgumentsCase{{"/P:131146"}, SaverAction::Preview, 131146, ""},
        ArgumentsCase{
            {"/p", "18446744073709551615"}, SaverAction::Preview, 18446744073709551615ull, ""},
        ArgumentsCase{{"/?"}, SaverAction::Help, 0, ""},
        ArgumentsCase{{"/p"}, SaverAction::Refused, 0, "/p needs the window"},
        ArgumentsCase{{"/p:"}, SaverAction::Refused, 0, "/p needs the window"},
        ArgumentsCase{{"/p", "0"}, SaverAction::Refused, 0, "/p needs the window"},
        ArgumentsCase{{"/p", "0x1f"}, SaverAction::Refused, 0, "/p needs the window"},
        ArgumentsCase{
            {"/p", "18446744073709551616"}, SaverAction::Refused, 0, "/p needs the window"},
        ArgumentsCase{{"/p", "12", "13"}, SaverAction::Refused, 0, "unknown argument '13'"},
        ArgumentsCase{{"/s", "extra"}, SaverAction::Refused, 0, "unknown argument 'extra'"},
        ArgumentsCase{{"/s:12"}, SaverAction::Refused, 0, "/s takes no window"},
        ArgumentsCase{{"/c:x"}, SaverAction::Refused, 0, "/c names its window"},
        ArgumentsCase{{"/save"}, SaverAction::Refused, 0, "unknown argument '/save'"},
        ArgumentsCase{{"/x"}, SaverAction::Refused, 0, "unknown argument '/x'"},
        ArgumentsCase{{"s"}, SaverAction::Refused, 0, "unknown argument 's'"},
        ArgumentsCase{{"/"}, SaverAction::Refused, 0, "unknown argument '/'"}));

struct SettingsCase {
    const char* what;
    const char* text;  // the settings file as it was
    SaverSettings settings;
    const char* written;  // the file as the dialog leaves it
};

class SaverSettingsText : public testing::TestWithParam<SettingsCase> {};

TEST_P(SaverSettingsText, ChangesOnlyThePhotosAndTheFrameRate) {
    EXPECT_EQ(withSaverSettings(GetParam().text, GetParam().settings), GetParam().written)
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaverSettingsText,
    testing::Values(
        SettingsCase{"a new file", "", {"C:\\photos", 24}, "photos = C:\\photos\nmax-fps = 24\n"},
        SettingsCase{"defaults write no lines", "", {"", 0}, ""},
        SettingsCase{"lines replaced in their places",
                     "# mine\nmax-fps = 60\nstart = desktop\nphotos = D:\\old\n",
                     {"C:\\new", 30},
                     "# mine\nmax-fps = 30\nstart = desktop\nphotos = C:\\new\n"},
        SettingsCase{"a second photos line goes",
                     "photos = a\nphotos = b\norder = name\n",
                     {"c", 0},
                     "photos = c\norder = name\n"},
        SettingsCase{"a choice back at its default removes its line",
                     "photos = a\nmax-fps = 20\n",
                     {"", 20},
                     "max-fps = 20\n"},
        SettingsCase{"spaces and a missing last newline",
                     "  max-fps=5\r\nrender-scale = 0.5",
                     {"", 12},
                     "max-fps = 12\nrender-scale = 0.5\n"},
        SettingsCase{"a comment naming a setting stays",
                     "# photos = x\n",
                     {"y", 0},
                     "# photos = x\nphotos = y\n"}),
    [](const testing::TestParamInfo<SettingsCase>& info) {
        std::string name = info.param.what;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

TEST(SaverSettingsOf, TakesTheFirstPhotographPathAndTheFrameCap) {
    RunOptions options;
    EXPECT_EQ(saverSettingsOf(options).photoFolder, "");
    EXPECT_EQ(saverSettingsOf(options).maxFramesPerSecond, 0);
    options.picturePaths = {"C:\\one", "C:\\two"};
    options.maxFramesPerSecond = 25;
    EXPECT_EQ(saverSettingsOf(options).photoFolder, "C:\\one");
    EXPECT_EQ(saverSettingsOf(options).maxFramesPerSecond, 25);
}

TEST(SaverPointer, OnlyAMovementBeyondTheSlackEndsTheSaver) {
    struct Move {
        int x, y;
        bool away;
    };
    for (const Move move : {Move{100, 100, false}, Move{108, 92, false}, Move{109, 100, true},
                            Move{100, 91, true}, Move{-50, 100, true}}) {
        EXPECT_EQ(pointerMovedAway(100, 100, move.x, move.y), move.away)
            << move.x << ", " << move.y;
    }
}

}  // namespace
