// The sinks through FFmpeg's libraries on their own: what they leave in the folder when they
// finish, when they are abandoned and when they cannot begin.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "recording/frame_sink.h"
#include "recording/recording_format.h"

namespace {

// Runs each sink against a real temporary folder and judges it by the folder's listing. A test
// picks a format from a file name, opens a sink on a path in the folder, writes grey frames of the
// fixture's shape, then finishes or abandons it. The frames and the sink must share that one
// shape, since write() is given a bare pointer with no length.
class FrameSinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
        char name[] = "/tmp/frame_sink_test_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    // rmdir removes only an empty folder, so the files go first.
    void TearDown() override {
        for (const std::string& file : files()) {
            unlink((folder + "/" + file).c_str());
        }
        rmdir(folder.c_str());
    }

    // Every entry of the folder, hidden ones too.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        DIR* listing = opendir(folder.c_str());
        // A folder that cannot be opened gives an empty list.
        while (dirent* entry = listing != nullptr ? readdir(listing) : nullptr) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        if (listing != nullptr) {
            closedir(listing);
        }
        return names;
    }

    // A frame of one grey, as GL reads it back.
    std::vector<std::uint8_t> greyFrame(std::uint8_t level) const {
        // Four bytes a pixel, all set to the level: 64 x 64 x 4 = 16384 bytes.
        return std::vector<std::uint8_t>(std::size_t(shape.width) * shape.height * 4, level);
    }

    std::string folder;
    RecordingShape shape = {64, 64, 30, -1};
};

TEST_F(FrameSinkTest, AFinishedRecordingHasItsNameAndNothingElseIsLeft) {
    for (const char* name : {"a.mp4", "a.mkv", "a.webm", "f%03d.png"}) {
        SCOPED_TRACE(name);
        RecordingFormat format = {};
        ASSERT_EQ(chooseRecordingFormat(name, format), "");
        const std::string path = folder + "/" + name;
        std::string error;
        std::unique_ptr<FrameSink> sink = openFrameSink(path, format, shape, error);
        ASSERT_NE(sink, nullptr) << error;
        for (int i = 0; i < 3; ++i) {
            // Levels 0, 40 and 80. The frame is a temporary that dies with this statement, so its
            // pointer is good only during the call.
            ASSERT_TRUE(sink->write(greyFrame(std::uint8_t(40 * i)).data(), error)) << error;
        }
        ASSERT_TRUE(sink->finish(error)) << error;
        // The sink is destroyed before the listing, so whatever its destructor does is counted
        // too.
        sink.reset();
        std::vector<std::string> left = files();
        // readdir promises no order.
        std::sort(left.begin(), left.end());
        if (format.container == RecordingContainer::PngFrames) {
            EXPECT_EQ(left, (std::vector<std::string>{"f000.png", "f001.png", "f002.png"}));
        } else {
            EXPECT_EQ(left, std::vector<std::string>{name});
        }
        // Gives the next name an empty folder; otherwise a.mp4 would still be listed beside a.mkv.
        // The framework's own TearDown removes the last one.
        TearDown();
        SetUp();
    }
}

TEST_F(FrameSinkTest, AnAbandonedRecordingLeavesNoFile) {
    for (const char* name : {"a.mp4", "a.webm", "f%03d.png"}) {
        SCOPED_TRACE(name);
        RecordingFormat format = {};
        ASSERT_EQ(chooseRecordingFormat(name, format), "");
        std::string error;
        std::unique_ptr<FrameSink> sink = openFrameSink(folder + "/" + name, format, shape, error);
        ASSERT_NE(sink, nullptr) << error;
        // A few frames, and enough that an encoder working on several at once has given some
        // back; SVT-AV1 must still be let go of without a stream's end.
        for (int i = 0; i < 64 && (i < 3 || files().empty()); ++i) {
            // At least three frames, then more only until a file shows, 64 at most; the level
            // peaks at 2 x 63 = 126, within a byte.
            ASSERT_TRUE(sink->write(greyFrame(std::uint8_t(2 * i)).data(), error)) << error;
        }
        // Without this, the check after abandon() would also pass for a sink that had written
        // nothing.
        EXPECT_FALSE(files().empty()) << "something is being written";
        sink->abandon();
        // Checked while the sink still exists, so abandon() itself must have removed the files,
        // not the destructor.
        EXPECT_EQ(files(), std::vector<std::string>{});
    }
}

TEST_F(FrameSinkTest, ASinkThatCannotBeginSaysWhyAndLeavesNoFile) {
    struct RefusalCase {
        std::string path;
        RecordingFormat format;
        std::string error;
    };
    RecordingFormat mp4 = {};
    ASSERT_EQ(chooseRecordingFormat("a.mp4", mp4), "");
    // Each copy spoils one field of a working format, so the refusal can have only that cause.
    RecordingFormat noEncoder = mp4;
    noEncoder.encoder = "no-such-encoder";
    RecordingFormat noContainer = mp4;
    noContainer.muxer = "no-such-container";
    const RefusalCase cases[] = {
        {folder + "/missing/a.mp4", mp4,
         "cannot write " + folder + "/missing/a.mp4: No such file or directory"},
        {folder + "/a.mp4", noEncoder, "FFmpeg's libraries have no encoder no-such-encoder"},
        {folder + "/a.mp4", noContainer, "FFmpeg's libraries have no container no-such-container"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.error);
        std::string error;
        EXPECT_EQ(openFrameSink(c.path, c.format, shape, error), nullptr);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(files(), std::vector<std::string>{});
    }
}

}  // namespace
