// What the running program has loaded: a run that does not record has none of the recorder's
// libraries in its memory, since loading them and binding their symbols is most of the time
// between the program's start and its main (bench/README.md).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/probed_run.h"
#include "support/program_session.h"

namespace {

constexpr double startSeconds = 60.0;  // generous: a loaded machine is slow to start

// The file names of every shared object mapped into the process.
std::set<std::string> mappedFiles(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> files;
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t slash = line.find('/');
        if (slash != std::string::npos) {
            files.insert(std::filesystem::path(line.substr(slash)).filename().string());
        }
    }
    return files;
}

bool anyBeginsWith(const std::set<std::string>& files, const std::string& prefix) {
    for (const std::string& file : files) {
        if (file.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

struct StartCase {
    const char* name;
    std::vector<std::string> arguments;
};

class ProgramLibraries : public testing::TestWithParam<StartCase> {};

// Drawing, in each way of starting that shows a window of its own, with the libraries it does
// need mapped beside none of the recorder's.
TEST_P(ProgramLibraries, LeaveTheRecordersOutOfARunThatDoesNotRecord) {
    const std::string logDirectory =
        freshTempDirectory(std::string("libraries_") + GetParam().name);
    XSession session;
    ASSERT_TRUE(session.start(logDirectory)) << "no display server";
    ProbedRun probed;
    ASSERT_TRUE(probed.start(session, GetParam().name, "", GetParam().arguments));
    ASSERT_TRUE(probed.waitForMoreFrames(2, startSeconds)) << "no frames";
    const std::set<std::string> files = mappedFiles(probed.run.process.pid);
    // The ones it draws with are there, so that the list is the process's own.
    EXPECT_TRUE(anyBeginsWith(files, "libSDL2")) << "the maps were not read";
    EXPECT_TRUE(anyBeginsWith(files, "libjpeg"));
    for (const char* recorders :
         {"libavcodec", "libavformat", "libswscale", "libavutil", "glimmerdale-recorder"}) {
        EXPECT_FALSE(anyBeginsWith(files, recorders)) << recorders << " is loaded";
    }
    probed.stop();
    std::filesystem::remove_all(logDirectory);
}

INSTANTIATE_TEST_SUITE_P(Starts, ProgramLibraries,
                         testing::Values(StartCase{"window", {"--window", "--no-config"}},
                                         StartCase{"fullscreen", {"--fullscreen", "--no-config"}},
                                         StartCase{"root", {"--root", "--no-config"}}),
                         [](const testing::TestParamInfo<StartCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
