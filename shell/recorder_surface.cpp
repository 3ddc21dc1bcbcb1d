#include "shell/recorder_surface.h"

#include <GL/gl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "effects/photo_zoom_effect.h"
#include "imaging/photo_supply.h"
#include "recording/frame_pipeline.h"
#include "recording/frame_sink.h"
#include "recording/progress_line.h"
#include "recording/recording_format.h"
#include "scene/scene.h"
#include "scene/scene_clock.h"
#include "shell/command_line.h"
#include "shell/offscreen_context.h"
#include "shell/recorder_module.h"
#include "shell/run_options.h"
#include "shell/surface.h"
#include "shell/termination_signals.h"

namespace {

constexpr int failedStatus = 1;
constexpr std::int64_t progressPeriod = 250000000;  // ns between rewrites of the progress line
constexpr unsigned finishingGraceSeconds = 120;     // from a signal to the forced end, while a
                                                    // stopped recording's file is finished

// The scene's clock counts frames while recording: frame i reads i counts of fps a second, so
// that every motion is where the live program would have it at i / fps seconds.
long recordedFrame = 0;
int recordedRate = 1;

std::int64_t readRecordedFrame() {
    return recordedFrame;
}

std::int64_t recordedFrequency() {
    return recordedRate;
}

void sayLine(const std::string& text) {
    std::fprintf(stderr, "glimmerdale: %s\n", text.c_str());
}

class RecorderSurface : public Surface {
  public:
    explicit RecorderSurface(const RunOptions& options) : options(options) {}

    bool usesVideoSystem() const override { return false; }
    bool changesDisplayMode() const override { return false; }

    // The file is begun before anything is drawn: a wrong name, an unwritable place or a missing
    // encoder is told at once.
    bool prepare(int& status) override {
        const std::string refusal = chooseRecordingFormat(options.recordPath, format);
        if (!refusal.empty()) {
            sayLine(refusal);
            status = failedStatus;
            return false;
        }
        if (options.recordQuality > format.lowestQuality) {
            std::fprintf(stderr, "glimmerdale: --quality %d: %s takes a quality from 0 to %d\n",
                         options.recordQuality, format.codecName, format.lowestQuality);
            status = commandLineMisused;
            return false;
        }
        width = options.recordSize.width;
        height = options.recordSize.height;
        totalFrames = long(options.recordSeconds) * options.recordFramesPerSecond;
        totalFrames = totalFrames < 1 ? 1 : totalFrames;
        const RecordingShape shape = {width, height, options.recordFramesPerSecond,
                                      options.recordQuality};
        std::string error;
        sink = openRecorderSink(options.recordPath, format, shape, error);
        if (sink == nullptr) {
            sayLine(error);
            status = failedStatus;
            return false;
        }
        // A recording draws as fast as it can: every core is the software renderer's unless the
        // user says otherwise; the encoder's threads take what drawing leaves.
        const unsigned cores = std::thread::hardware_concurrency();
        setenv("LP_NUM_THREADS", std::to_string(cores > 0 ? cores : 1).c_str(), 0);
        terminal = isatty(STDERR_FILENO) != 0;
        return true;
    }

    int videoRefused() override { return failedStatus; }

    void firstViewSize(int& viewWidth, int& viewHeight) override {
        viewWidth = width;
        viewHeight = height;
    }

    bool make(int& viewWidth, int& viewHeight) override {
        const char* reason = "";
        if (!makeOffscreenContext(gl, width, height, 0, reason)) {
            sayLine(std::string("cannot draw the recording: ") + reason);
            sink->abandon();
            status = failedStatus;
            return false;
        }
        recordedFrame = 0;
        recordedRate = options.recordFramesPerSecond;
        clockCounter = {readRecordedFrame, recordedFrequency};
        pipeline = std::make_unique<FramePipeline>(*sink, std::size_t(width) * height * 4);
        startedAt = monotonicCounter();
        viewWidth = width;
        viewHeight = height;
        return true;
    }

    // A recording is never drawn reduced and stretched.
    void showScene(Scene* shown) override {
        scene = shown;
        if (scene != nullptr) {
            scene->setRenderScale(1.0f);
        }
    }

    SurfaceTurn takeEvent(bool) override {
        if (takeTerminationRequest()) {
            interrupted = true;
        }
        if (interrupted || failed || recordedFrame >= totalFrames) {
            return SurfaceTurn::ended;
        }
        takeNextPhotoWhole();
        return SurfaceTurn::idle;
    }

    void waitForEvent(std::int64_t) override {}
    bool visible() const override { return true; }
    int refreshRate() override { return 0; }
    bool pacesFrames() const override { return false; }

    // The frame is read back into the buffer the encoder has done with, and encoded while the
    // next is drawn.
    void swap() override {
        std::uint8_t* buffer = pipeline->nextBuffer();
        if (buffer == nullptr) {
            failed = true;
            return;
        }
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, buffer);
        pipeline->submit();
        ++recordedFrame;
        showProgress(false);
    }

    void end() override {
        // The encoder drains its frames and an MP4 moves its index to the front, which for a long
        // recording at a large size takes longer than the grace a signal gives a run.
        extendTerminationGrace(finishingGraceSeconds);
        std::string error;
        bool whole = pipeline != nullptr && pipeline->drain(error);
        if (whole) {
            whole = sink->finish(error);
        }
        const long written = pipeline != nullptr ? pipeline->framesWritten() : 0;
        pipeline.reset();
        releaseOffscreenContext(gl);
        clockCounter = {monotonicCounter, monotonicCounterFrequency};
        if (terminal) {
            std::fputs("\r\033[K", stderr);
        }
        if (!whole) {
            sink->abandon();
            sayLine(error);
            status = failedStatus;
            return;
        }
        const double wall = double(monotonicCounter() - startedAt) / 1e9;
        std::string line = summaryLine(written, width, height, options.recordFramesPerSecond, wall,
                                       options.recordPath);
        sayLine(interrupted ? line + " (stopped by a signal)" : line);
    }

    bool makesAnother() override { return false; }
    void finish() override {}
    int exitStatus() const override { return status; }

  private:
    // The next photograph's texture is made before the frame, whole. The frame that would take
    // its first texels waits for the worker to have it, as a fast machine would have it already;
    // and where the program on a screen sends the texels a piece a frame, so that no frame
    // stutters, a recording has no screen to keep smooth, and at a low frame rate the pieces
    // would take far longer in scene time than on the screen. The texture a tile has given up
    // goes first, as it would in this frame's update.
    void takeNextPhotoWhole() {
        PhotoZoomEffect* effect = currentEffect;
        if (scene == nullptr || scene->photos == nullptr || effect == nullptr) {
            return;
        }
        if (effect->retired.texture != 0) {
            effect->advanceIncomingPhoto(SIZE_MAX);
        }
        if (effect->asksForNextPhoto() && !scene->photos->waitUntilNextReady()) {
            return;  // none can come
        }
        // Begun, then finished in one go.
        for (int step = 0; step < 2 && !effect->incoming.complete; ++step) {
            effect->advanceIncomingPhoto(SIZE_MAX);
        }
    }

    void showProgress(bool last) {
        if (!terminal) {
            return;
        }
        const std::int64_t now = monotonicCounter();
        if (!last && now - shownAt < progressPeriod && recordedFrame < totalFrames) {
            return;
        }
        shownAt = now;
        const RecordingProgress progress = {recordedFrame, totalFrames,
                                            double(now - startedAt) / 1e9};
        std::fprintf(stderr, "\r%s\033[K", progressLine(progress).c_str());
        std::fflush(stderr);
    }

    const RunOptions& options;
    RecordingFormat format = {};
    std::unique_ptr<FrameSink> sink;
    std::unique_ptr<FramePipeline> pipeline;  // between make and end
    OffscreenContext gl = {};
    Scene* scene = nullptr;
    int width = 0;   // pixels
    int height = 0;  // pixels
    long totalFrames = 0;
    bool interrupted = false;    // a termination signal ended the recording early
    bool failed = false;         // the sink refused a frame
    bool terminal = false;       // standard error is a terminal: the progress line is shown
    std::int64_t startedAt = 0;  // monotonic ns when the first frame was begun
    std::int64_t shownAt = 0;    // when the progress line was last written
    int status = 0;
};

}  // namespace

std::unique_ptr<Surface> makeRecorderSurface(const RunOptions& options) {
    return std::make_unique<RecorderSurface>(options);
}
