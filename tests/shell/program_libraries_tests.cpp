// What the running program has loaded: a run that does not record has none of the recorder's
// libraries in its memory, and a run that meets no HEIF or JPEG XL photograph none of their
// decoders', since loading them and binding their symbols is most of the time between the
// program's start and its main (bench/README.md); a run that does meet them loads the decoders'
// module and shows them through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/heif_jxl_fixtures.h"
#include "support/photo_fixtures.h"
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

// Each module of the program and the libraries that only it maps: the libraries its own code
// needs and those they bring in turn. libbrotlidec is not among the decoders', since FreeType,
// which the text overlay draws with, maps it in every run.
struct ModuleLibraries {
    const char* module;                  // its file's name
    std::vector<const char*> libraries;  // names as the maps show their files' beginnings
};
const ModuleLibraries modules[] = {
    {"glimmerdale-recorder", {"libavcodec", "libavformat", "libswscale", "libavutil"}},
    {"glimmerdale-photos",
     {"libheif", "libjxl", "libde265", "libx265", "libdav1d", "libaom", "libhwy", "liblcms2",
      "libbrotlienc"}},
};

struct StartCase {
    const char* name;
    std::vector<std::string> arguments;
};

class ProgramLibraries : public testing::TestWithParam<StartCase> {};

// Drawing, in each way of starting that shows a window of its own, with the libraries it does
// need mapped beside none of the recorder's, and, on the built-in pictures, none of the
// photograph decoders'.
TEST_P(ProgramLibraries, LeaveEachModuleOutOfARunThatDoesNotNeedIt) {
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
    for (const ModuleLibraries& module : modules) {
        EXPECT_FALSE(anyBeginsWith(files, module.module)) << module.module << " is loaded";
        for (const char* library : module.libraries) {
            EXPECT_FALSE(anyBeginsWith(files, library))
                << library << " of " << module.module << " is loaded";
        }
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

// A folder of a HEIC, an AVIF and a JPEG XL photograph: the first of them the worker decodes
// loads the decoders' module, which brings libheif and libjxl, and every one is shown through
// it, none refused; the recorder's module stays out.
TEST(ProgramPhotoDecoders, LoadTheirModuleForTheFirstHeifOrJpegXlPhotograph) {
    const std::string directory = freshTempDirectory("libraries_photos");
    const std::string photos = directory + "/photos";
    std::filesystem::create_directories(photos);
    const RgbaPicture picture = gradientPicture(160, 120, 7);
    HeifOptions avif;
    avif.avif = true;
    ASSERT_TRUE(writeFileBytes(photos + "/one.heic", encodePhotoHeif(picture, {})));
    ASSERT_TRUE(writeFileBytes(photos + "/two.avif", encodePhotoHeif(picture, avif)));
    ASSERT_TRUE(writeFileBytes(photos + "/three.jxl", encodePhotoJxl(picture, {})));
    XSession session;
    ASSERT_TRUE(session.start(directory)) << "no display server";
    ProbedRun probed;
    ASSERT_TRUE(probed.start(session, "photos", "", {"--window", "--no-config", photos}));
    ASSERT_TRUE(probed.waitForMoreFrames(2, startSeconds)) << "no frames";
    std::set<std::string> files;
    const bool loaded = waitUntil(
        [&] {
            files = mappedFiles(probed.run.process.pid);
            return anyBeginsWith(files, "glimmerdale-photos");
        },
        startSeconds);
    EXPECT_TRUE(loaded) << "the decoders' module was never loaded";
    EXPECT_TRUE(anyBeginsWith(files, "libheif"));
    EXPECT_TRUE(anyBeginsWith(files, "libjxl"));
    EXPECT_FALSE(anyBeginsWith(files, "glimmerdale-recorder"));
    // The four tiles start with the three photographs, each decoded before the first frame of
    // its tile: a refusal would have been told by now.
    ASSERT_TRUE(probed.waitForMoreFrames(10, startSeconds));
    std::ifstream log(probed.run.log);
    const std::string said((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said, "") << "a photograph was refused";
    probed.stop();
    if (!testing::Test::HasFailure()) {
        std::filesystem::remove_all(directory);
    }
}

}  // namespace
