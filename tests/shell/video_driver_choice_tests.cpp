// Which video driver the run asks SDL for, from the session's displays and SDL_VIDEODRIVER.
#include <gtest/gtest.h>

#include "shell/video_driver_choice.h"

namespace {

// Rows fill this by position, so the field order here must match the brace lists in the table
// below.
struct DriverCase {
    // Ends the test's name, so it must be unique in the table and hold only letters, digits and
    // underscores, as GoogleTest demands.
    const char* name;
    // In the rows' order: the driver asked for, the X11 display, the Wayland display; null is an
    // unset variable, and an empty string must give the same choice.
    SessionDisplays session;
    // Outranks the ask wherever an X11 display exists; with a Wayland display alone, Wayland is
    // still expected.
    bool needsX11;  // --root or --window-id
    VideoDriver expected;
};

// An ask is read as a comma-separated list: in "kmsdrm,wayland,x11" the first name is passed over
// and wayland taken. A list without a usable name, such as "offscreen", leaves the choice to the
// displays, where X11 wins if both are offered.
const DriverCase driverCases[] = {
    {"BothOfferedNothingAsked", {nullptr, ":0", "wayland-0"}, false, VideoDriver::x11},
    {"OnlyX11", {nullptr, ":0", nullptr}, false, VideoDriver::x11},
    {"OnlyWayland", {nullptr, nullptr, "wayland-0"}, false, VideoDriver::wayland},
    {"EmptyDisplayCountsAsNone", {nullptr, "", "wayland-1"}, false, VideoDriver::wayland},
    {"EmptyWaylandDisplayCountsAsNone", {nullptr, ":0", ""}, false, VideoDriver::x11},
    {"NeitherKeepsX11ForItsOwnLine", {nullptr, nullptr, nullptr}, false, VideoDriver::x11},
    {"WaylandAskedBesideX11", {"wayland", ":0", "wayland-0"}, false, VideoDriver::wayland},
    {"WaylandAskedWithoutItsDisplay", {"wayland", ":0", nullptr}, false, VideoDriver::wayland},
    {"X11AskedBesideWayland", {"x11", ":0", "wayland-0"}, false, VideoDriver::x11},
    {"X11AskedWhereOnlyWaylandIs", {"x11", nullptr, "wayland-0"}, false, VideoDriver::x11},
    {"FirstOfAListThatTheProgramRunsOn",
     {"kmsdrm,wayland,x11", ":0", "w"},
     false,
     VideoDriver::wayland},
    {"ListWithX11First", {"x11,wayland", ":0", "wayland-0"}, false, VideoDriver::x11},
    {"OffscreenAskedBesideX11", {"offscreen", ":0", "wayland-0"}, false, VideoDriver::x11},
    {"DummyAskedWhereOnlyWaylandIs", {"dummy", nullptr, "wayland-0"}, false, VideoDriver::wayland},
    {"OffscreenAskedWithoutDisplays", {"offscreen", nullptr, nullptr}, false, VideoDriver::x11},
    {"NamesAreWhole", {"wayland2,x11wayland", nullptr, "wayland-0"}, false, VideoDriver::wayland},
    {"EmptyAskCountsAsNone", {"", nullptr, "wayland-0"}, false, VideoDriver::wayland},
    {"ForeignWindowTakesX11OverTheAsk", {"wayland", ":0", "wayland-0"}, true, VideoDriver::x11},
    {"ForeignWindowWhereOnlyWaylandIs",
     {nullptr, nullptr, "wayland-0"},
     true,
     VideoDriver::wayland},
    {"ForeignWindowWithoutDisplays", {"wayland", nullptr, nullptr}, true, VideoDriver::x11},
};

class VideoDriverChoice : public testing::TestWithParam<DriverCase> {};

TEST_P(VideoDriverChoice, FollowsTheSessionAndTheAsk) {
    const DriverCase& driverCase = GetParam();
    // Comparing names rather than enum values makes a failure print readable drivers; the
    // std::string makes it a comparison of text, not of pointers.
    EXPECT_EQ(videoDriverName(chooseVideoDriver(driverCase.session, driverCase.needsX11)),
              std::string(videoDriverName(driverCase.expected)));
}

INSTANTIATE_TEST_SUITE_P(Sessions, VideoDriverChoice, testing::ValuesIn(driverCases),
                         [](const testing::TestParamInfo<DriverCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
