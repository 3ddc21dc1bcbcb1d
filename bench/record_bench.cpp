// Recorder benchmark. Two figures for each size (1280 x 720, 1920 x 1080, 3840 x 2160) at 30 frames
// a second and each format (H.264 in MP4, AV1 in WebM, PNG frames):
//
// - the real-time factor of the real program: seconds of video per second of wall time, from the
//   summary line of `glimmerdale --record` run with no display, the built-in pictures, seed 5;
// - the processor time per frame, split into drawing (Scene::draw and glFinish in an offscreen EGL
//   context, llvmpipe's threads included), read-back (glReadPixels in GL_BGRA, as the recorder
//   reads), conversion (libswscale to the encoder's pixels, its threads included) and encoding
//   (the encoder and the container, its threads included). The stages run one after another over
//   the same frames, so that each one's processor time is its own: the frames are drawn and read
//   back first, then converted and encoded from memory.
//
// Prints Markdown table rows. "record_bench [WxH...]" measures those sizes only; "split" among the
// arguments leaves out the program's runs.
#include <GL/gl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "effects/create_effect.h"
#include "effects/photo_zoom_effect.h"
#include "recording/frame_converter.h"
#include "recording/frame_sink.h"
#include "recording/recording_format.h"
#include "scene/random.h"
#include "scene/scene.h"
#include "support/manual_clock.h"
#include "support/offscreen_gl.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace {

constexpr int framesPerSecond = 30;

struct Size {
    int width;
    int height;
};

double processSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Frames measured for the split: fewer at the largest size, whose frames are kept in memory.
int framesFor(const Size& size) {
    return size.width >= 3840 ? 30 : 60;
}

struct Split {
    double drawing;  // ms of processor time a frame
    double readBack;
    double conversion;
    double encoding;
};

// Draws and reads back the frames as the recorder does: frame i at i / fps seconds.
std::vector<std::vector<std::uint8_t>> drawFrames(const Size& size, int count, Split& split) {
    std::vector<std::vector<std::uint8_t>> frames(static_cast<std::size_t>(count));
    OffscreenGL gl = {};
    if (!createOffscreenGL(gl, size.width, size.height, 0)) {
        std::fprintf(stderr, "record_bench: no offscreen context\n");
        std::exit(1);
    }
    fixSceneSeed(5);
    useManualClock(framesPerSecond, 0);
    symmetryTransition = {};
    lastSymmetrySwitch = 0.0f;
    double drawing = 0.0;
    double readBack = 0.0;
    {
        Scene scene(size.width, size.height, createEffect);
        scene.setRenderScale(1.0f);
        for (int i = 0; i < count; ++i) {
            setManualCount(i);
            const double started = processSeconds();
            scene.draw(mirrorsRequested);
            glFinish();
            const double drawn = processSeconds();
            frames[std::size_t(i)].resize(std::size_t(size.width) * size.height * 4);
            glReadPixels(0, 0, size.width, size.height, GL_BGRA, GL_UNSIGNED_BYTE,
                         frames[std::size_t(i)].data());
            readBack += processSeconds() - drawn;
            drawing += drawn - started;
        }
        for (Picture& picture : currentEffect->pictures) {
            glDeleteTextures(1, &picture.texture);
        }
    }
    useMonotonicClock();
    destroyOffscreenGL(gl);
    split.drawing = drawing * 1000.0 / count;
    split.readBack = readBack * 1000.0 / count;
    return frames;
}

// Converts the frames alone, as the sinks do, for the conversion's processor time.
void convertFrames(const std::vector<std::vector<std::uint8_t>>& frames, const Size& size,
                   int pixelFormat, Split& split) {
    FrameConverter converter;
    std::string error;
    if (!converter.open(size.width, size.height, pixelFormat, error)) {
        std::fprintf(stderr, "record_bench: %s\n", error.c_str());
        std::exit(1);
    }
    const double started = processSeconds();
    for (const std::vector<std::uint8_t>& frame : frames) {
        converter.convert(frame.data());
    }
    split.conversion = (processSeconds() - started) * 1000.0 / double(frames.size());
}

// Converts and encodes the frames into a file of the format: the sink's processor time less the
// conversion's is the encoder's and the container's.
void encodeFrames(const std::vector<std::vector<std::uint8_t>>& frames, const Size& size,
                  const char* name, Split& split) {
    RecordingFormat format = {};
    chooseRecordingFormat(name, format);
    convertFrames(
        frames, size,
        format.container == RecordingContainer::PngFrames ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_YUV420P,
        split);
    char folder[] = "/tmp/record_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::exit(1);
    }
    const std::string path = std::string(folder) + "/" + name;
    std::string error;
    std::unique_ptr<FrameSink> sink =
        openFrameSink(path, format, {size.width, size.height, framesPerSecond, -1}, error);
    if (sink == nullptr) {
        std::fprintf(stderr, "record_bench: %s\n", error.c_str());
        std::exit(1);
    }
    const double started = processSeconds();
    for (const std::vector<std::uint8_t>& frame : frames) {
        if (!sink->write(frame.data(), error)) {
            std::fprintf(stderr, "record_bench: %s\n", error.c_str());
            std::exit(1);
        }
    }
    sink->finish(error);
    const double total = processSeconds() - started;
    sink.reset();
    std::system((std::string("rm -rf ") + folder).c_str());
    split.encoding = total * 1000.0 / double(frames.size()) - split.conversion;
}

// The real program's summary line: "... (2.80x real time): FILE".
double realTimeFactor(const Size& size, const char* name, int seconds) {
    char folder[] = "/tmp/record_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return 0.0;
    }
    char command[512];
    std::snprintf(command, sizeof command,
                  "env -u DISPLAY %s --record %s/%s --size %dx%d --fps %d --seconds %d --seed 5 "
                  "2>&1",
                  GLIMMERDALE_PROGRAM, folder, name, size.width, size.height, framesPerSecond,
                  seconds);
    std::FILE* run = popen(command, "r");
    char line[512] = {};
    double factor = 0.0;
    while (run != nullptr && std::fgets(line, sizeof line, run) != nullptr) {
        const char* at = std::strstr(line, "s (");
        if (at != nullptr) {
            factor = std::atof(at + 3);
        }
    }
    if (run != nullptr) {
        pclose(run);
    }
    std::system((std::string("rm -rf ") + folder).c_str());
    return factor;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Size> sizes;
    bool splitOnly = false;
    for (int i = 1; i < argc; ++i) {
        splitOnly = splitOnly || std::strcmp(argv[i], "split") == 0;
        Size size = {};
        if (std::sscanf(argv[i], "%dx%d", &size.width, &size.height) == 2) {
            sizes.push_back(size);
        }
    }
    if (sizes.empty()) {
        sizes = {{1280, 720}, {1920, 1080}, {3840, 2160}};
    }
    struct Kind {
        const char* name;  // the file, which names the format
        const char* label;
    };
    const Kind kinds[] = {
        {"clip.mp4", "H.264 (.mp4)"}, {"clip.webm", "AV1 (.webm)"}, {"%05d.png", "PNG frames"}};
    for (const Size& size : sizes) {
        Split drawn = {};
        const std::vector<std::vector<std::uint8_t>> frames =
            drawFrames(size, framesFor(size), drawn);
        for (const Kind& kind : kinds) {
            Split split = drawn;
            encodeFrames(frames, size, kind.name, split);
            const int seconds = size.width >= 3840 ? 4 : 10;
            const double factor = splitOnly ? 0.0 : realTimeFactor(size, kind.name, seconds);
            std::printf("| %d x %d | %s | %.2f | %.1f | %.1f | %.1f | %.1f | %.1f |\n", size.width,
                        size.height, kind.label, factor, split.drawing, split.readBack,
                        split.conversion, split.encoding,
                        split.drawing + split.readBack + split.conversion + split.encoding);
            std::fflush(stdout);
        }
    }
    return 0;
}
