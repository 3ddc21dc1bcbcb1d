// Photograph benchmark: the user's photographs from file to texture, and the kaleidoscope while
// they change. Prints Markdown tables.
//
//   photo_bench decode    preparing (read, decode, crop, average, mirror, mipmaps) and uploading
//                         photographs of several sizes and kinds
//   photo_bench frames    frame times with 24-megapixel JPEGs changing every 30 s of scene time,
//                         the worker decoding beside the drawing
//   photo_bench startup   the first scene and frame with 4 and with 500 photographs
//   photo_bench memory    peak resident memory while 500 photographs go round
//   photo_bench program   the same in the real program under Xvfb, run with the folder
//   photo_bench formats   preparing and the peak memory it costs, for each format the program
//                         reads at 12 and 48 megapixels
//   photo_bench program-format FORMAT MEGAPIXELS
//                         the real program's peak memory with ten photographs of that format
//                         (JPEG, HEIC, HEIC-grid, AVIF or JXL) and size
#include <GL/gl.h>
#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "effects/create_effect.h"
#include "effects/photo_zoom_effect.h"
#include "imaging/mirrored_texels.h"
#include "imaging/photo_file.h"
#include "imaging/photo_paths.h"
#include "imaging/photo_supply.h"
#include "imaging/photo_texture.h"
#include "imaging/picture_texture.h"
#include "scene/random.h"
#include "scene/scene.h"
#include "support/heif_grid_fixture.h"
#include "support/heif_jxl_fixtures.h"
#include "support/manual_clock.h"
#include "support/offscreen_gl.h"
#include "support/photo_fixtures.h"
#include "support/probed_run.h"

namespace {

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0.0 : times[times.size() / 2];
}

// The files in a run's order: shuffled by the generator, seeded as the program seeds it.
std::vector<std::string> shuffledAsARun(std::vector<std::string> files) {
    seedRandom(unsigned(std::time(nullptr) % 256));
    shufflePhotoFiles(files, nextRandom);
    return files;
}

std::string scratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "photo_bench_XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    return made != nullptr ? made : "";
}

// Peak resident memory of this process so far, MiB.
double peakResidentMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0.0;
}

// Broad shapes with a camera's fine grain, so that the files are as large as a camera's and the
// decoder has as much to do.
RgbaPicture grainyPicture(int width, int height, unsigned seed) {
    RgbaPicture picture = gradientPicture(width, height, seed);
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        if (i % 4 == 3) {
            continue;
        }
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        const int value = int(picture.pixels[i]) + int(state % 41) - 20;
        picture.pixels[i] = std::uint8_t(std::clamp(value, 0, 255));
    }
    return picture;
}

// 24-megapixel photographs, like a camera's, written once into the folder.
std::vector<std::string> writeCameraPhotos(const std::string& folder, int count) {
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        files.push_back(folder + "/camera" + std::to_string(i) + ".jpg");
        JpegOptions options;
        options.quality = 90;
        options.orientation = i % 2 == 0 ? 1 : 6;
        writeFileBytes(files.back(),
                       encodePhotoJpeg(grainyPicture(6000, 4000, unsigned(i)), options));
    }
    return files;
}

// 500 names for the few photographs: hard links, so that the folder holds 500 files.
std::string linkedFolder(const std::string& folder, const std::vector<std::string>& photos,
                         int count) {
    const std::string many = folder + "/many";
    std::filesystem::create_directories(many);
    for (int i = 0; i < count; ++i) {
        const std::string name = many + "/p" + std::to_string(i) + ".jpg";
        if (link(photos[std::size_t(i) % photos.size()].c_str(), name.c_str()) != 0) {
            std::filesystem::copy_file(photos[std::size_t(i) % photos.size()], name);
        }
    }
    return many;
}

int measureMemory(const std::string& many) {
    OffscreenGL gl{};
    if (!createOffscreenGL(gl, 632, 576)) {
        return 1;
    }
    const double before = peakResidentMiB();
    PhotoSupply supply(shuffledAsARun(findPhotoFiles({many})));
    supply.start(largestPhotoTextureSide());
    useManualClock();
    setManualClock(0.0);
    auto scene = std::make_unique<Scene>(632, 576, createEffect, &supply);
    int restarts = 0;
    double time = 0.0;
    while (restarts < 40) {
        // Each restart waits for the worker and the upload, as the 30 s of a run do.
        while (!currentEffect->incoming.complete) {
            setManualClock(time);
            scene->draw(mirrorsRequested);
            usleep(1000);
        }
        float starts[photoTileCount];
        for (int i = 0; i < photoTileCount; ++i) {
            starts[i] = currentEffect->tiles[i].cycleStart;
        }
        for (bool restarted = false; !restarted;) {
            time += 0.25;
            setManualClock(time);
            scene->draw(mirrorsRequested);
            for (int i = 0; i < photoTileCount; ++i) {
                restarted = restarted || currentEffect->tiles[i].cycleStart != starts[i];
            }
        }
        ++restarts;
        // The same peak after twice the changes: memory does not grow with the photographs shown.
        if (restarts == 20 || restarts == 40) {
            glFinish();
            std::printf(
                "| peak resident memory, 500 photographs of 24 MP, 632 x 576, %d changes | "
                "%.1f MiB (%.1f MiB with the GL context alone) |\n",
                restarts, peakResidentMiB(), before);
        }
    }
    scene.reset();
    useMonotonicClock();
    destroyOffscreenGL(gl);
    return 0;
}

int benchDecode() {
    const std::string folder = scratchFolder();
    struct Case {
        const char* name;
        int width, height;
        bool png;
        JpegOptions jpeg;
        PngOptions pngOptions;
    };
    JpegOptions progressive;
    progressive.progressive = true;
    const Case cases[] = {
        {"JPEG 1 MP (1200 x 800)", 1200, 800, false, {}, {}},
        {"JPEG 6 MP (3000 x 2000)", 3000, 2000, false, {}, {}},
        {"JPEG 12 MP (4000 x 3000)", 4000, 3000, false, {}, {}},
        {"JPEG 24 MP (6000 x 4000)", 6000, 4000, false, {}, {}},
        {"JPEG 24 MP progressive", 6000, 4000, false, progressive, {}},
        {"PNG 1 MP RGB", 1200, 800, true, {}, {PNG_COLOR_TYPE_RGB, 8}},
        {"PNG 6 MP RGB", 3000, 2000, true, {}, {PNG_COLOR_TYPE_RGB, 8}},
        {"PNG 6 MP RGBA 16-bit interlaced", 3000, 2000, true, {}, {PNG_COLOR_TYPE_RGBA, 16, true}},
        {"PNG 24 MP RGB", 6000, 4000, true, {}, {PNG_COLOR_TYPE_RGB, 8}},
    };
    OffscreenGL gl{};
    if (!createOffscreenGL(gl, 64, 64)) {
        return 1;
    }
    std::printf(
        "| photograph | file MB | prepare ms (worker) | upload ms (frame) |\n|---|---|---|---|\n");
    for (const Case& c : cases) {
        const RgbaPicture picture = grainyPicture(c.width, c.height, 7);
        const PhotoBytes bytes =
            c.png ? encodePhotoPng(picture, c.pngOptions) : encodePhotoJpeg(picture, c.jpeg);
        const std::string path = folder + "/photo";
        writeFileBytes(path, bytes);
        std::vector<double> prepare, upload;
        PhotoTexels texels{};
        for (int run = 0; run < 7; ++run) {
            std::string reason;
            const double start = nowMs();
            if (preparePhoto(path, 1024, texels, reason) != PhotoOutcome::Made) {
                std::fprintf(stderr, "photo_bench: %s\n", reason.c_str());
                return 1;
            }
            const double prepared = nowMs();
            Picture texture{};
            uploadPhotoTexture(texels, texture);
            glFinish();
            upload.push_back(nowMs() - prepared);
            prepare.push_back(prepared - start);
            releasePictureTexture(texture);
        }
        std::printf("| %s | %.1f | %.0f | %.1f |\n", c.name, double(bytes.size()) / 1e6,
                    median(prepare), median(upload));
    }
    destroyOffscreenGL(gl);
    std::filesystem::remove_all(folder);
    return 0;
}

double percentile(std::vector<double> times, double share) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0.0 : times[std::size_t(share * double(times.size() - 1))];
}

// The same frames twice: with 24-megapixel photographs, and with the built-in pictures, whose
// restarts at the same moments change the visible tiles in the same way but load nothing.
void measureFrames(PhotoSupply* photos, const char* label);

int benchFrames() {
    const std::string folder = scratchFolder();
    const std::vector<std::string> photos = writeCameraPhotos(folder, 6);
    std::printf(
        "| frames, 632 x 576 | count | median ms | p95 ms | p99 ms | slowest ms |\n"
        "|---|---|---|---|---|---|\n");
    PhotoSupply supply(shuffledAsARun(photos));
    measureFrames(&supply, "24 MP JPEGs");
    measureFrames(nullptr, "built-in pictures");
    std::filesystem::remove_all(folder);
    return 0;
}

void measureFrames(PhotoSupply* photos, const char* label) {
    OffscreenGL gl{};
    if (!createOffscreenGL(gl, 632, 576)) {
        return;
    }
    if (photos != nullptr) {
        photos->start(largestPhotoTextureSide());
    }
    useManualClock();
    setManualClock(0.0);
    auto scene = std::make_unique<Scene>(632, 576, createEffect, photos);
    // 0.1 s of scene time a frame: a restart every 300 frames, which take longer than a decode
    // and the upload, as the 30 s between restarts of a run do.
    std::vector<double> quiet, uploading, changing;
    int missed = 0;
    double time = 0.0;
    for (int frame = 0; frame < 4000; ++frame) {
        time += 0.1;
        setManualClock(time);
        float starts[photoTileCount];
        for (int i = 0; i < photoTileCount; ++i) {
            starts[i] = currentEffect->tiles[i].cycleStart;
        }
        const bool ready = photos == nullptr || currentEffect->incoming.complete;
        const bool busy = currentEffect->incoming.picture.texture != 0 && !ready;
        const double start = nowMs();
        scene->draw(mirrorsRequested);
        glFinish();
        const double took = nowMs() - start;
        bool changed = false;
        for (int i = 0; i < photoTileCount; ++i) {
            changed = changed || currentEffect->tiles[i].cycleStart != starts[i];
        }
        if (changed) {
            changing.push_back(took);
            missed += ready ? 0 : 1;
        } else if (busy) {
            uploading.push_back(took);
        } else {
            quiet.push_back(took);
        }
    }
    std::vector<double> all = quiet;
    all.insert(all.end(), uploading.begin(), uploading.end());
    all.insert(all.end(), changing.begin(), changing.end());
    const double typical = median(all);
    auto row = [&](const char* what, const std::vector<double>& times) {
        if (times.empty()) {
            return;
        }
        const double slowest = *std::max_element(times.begin(), times.end());
        std::printf("| %s: %s | %zu | %.2f | %.2f | %.2f | %.2f (%.2f x the median frame) |\n",
                    label, what, times.size(), median(times), percentile(times, 0.95),
                    percentile(times, 0.99), slowest, slowest / typical);
    };
    row("frames without photograph work", quiet);
    row("a piece of the next texture uploaded", uploading);
    row("a tile restarting", changing);
    row("all frames", all);
    if (missed > 0) {
        std::printf("| %s: restarts before the next texture was complete | %d | | | | |\n", label,
                    missed);
    }
    scene.reset();
    useMonotonicClock();
    destroyOffscreenGL(gl);
}

int benchStartup() {
    const std::string folder = scratchFolder();
    const std::vector<std::string> photos = writeCameraPhotos(folder, 8);
    const std::string four = folder + "/four";
    std::filesystem::create_directories(four);
    for (int i = 0; i < 4; ++i) {
        std::filesystem::copy_file(photos[std::size_t(i)], four + "/" + std::to_string(i) + ".jpg");
    }
    const std::string many = linkedFolder(folder, photos, 500);
    std::printf("| start-up, 24 MP JPEGs, 632 x 576 | median ms | slowest ms |\n|---|---|---|\n");
    for (const auto& [label, path] : {std::pair<const char*, std::string>{"built-in pictures", ""},
                                      {"4 photographs", four},
                                      {"500 photographs", many}}) {
        std::vector<double> times;
        for (int run = 0; run < 5; ++run) {
            OffscreenGL gl{};
            if (!createOffscreenGL(gl, 632, 576)) {
                return 1;
            }
            const double start = nowMs();
            std::unique_ptr<PhotoSupply> supply;
            if (!path.empty()) {
                supply = std::make_unique<PhotoSupply>(shuffledAsARun(findPhotoFiles({path})));
                supply->start(largestPhotoTextureSide());
            }
            auto scene = std::make_unique<Scene>(632, 576, createEffect, supply.get());
            scene->draw(mirrorsRequested);
            glFinish();
            times.push_back(nowMs() - start);
            scene.reset();
            supply.reset();
            destroyOffscreenGL(gl);
        }
        std::printf("| %s | %.0f | %.0f |\n", label, median(times),
                    *std::max_element(times.begin(), times.end()));
    }
    std::filesystem::remove_all(folder);
    return 0;
}

// The measuring runs in a process of its own, so that writing the camera files here does not
// count in its peak.
int benchMemory() {
    const std::string folder = scratchFolder();
    const std::vector<std::string> photos = writeCameraPhotos(folder, 8);
    const std::string many = linkedFolder(folder, photos, 500);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const int status = measureMemory(many);
        std::fflush(stdout);
        _exit(status);
    }
    int status = 1;
    waitpid(child, &status, 0);
    std::filesystem::remove_all(folder);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The real program in a window of 632 x 576 with the folder of 500, its peak resident memory
// read from /proc after the first frame and after each change: tile 4 restarts 30 s into the
// run, and the next one every 30 s after it.
int benchProgram(int changes) {
    const std::string folder = scratchFolder();
    const std::vector<std::string> photos = writeCameraPhotos(folder, 8);
    const std::string many = linkedFolder(folder, photos, 500);
    XSession session;
    if (!session.start(folder)) {
        std::fprintf(stderr, "photo_bench: no display server\n");
        return 1;
    }
    ProbedRun probed;
    if (!probed.start(session, "photo_bench", "", {"--window", many}) ||
        !probed.waitForMoreFrames(1, 60.0)) {
        std::fprintf(stderr, "photo_bench: no frame from the program\n");
        return 1;
    }
    const auto firstFrame = std::chrono::steady_clock::now();
    const pid_t pid = probed.run.process.pid;
    auto printPeak = [&](const std::string& when) {
        ProcessFootprint footprint = {};
        if (!readFootprint(pid, footprint)) {
            return false;
        }
        std::printf(
            "| peak resident memory, the program, 500 photographs of 24 MP, 632 x 576, %s | "
            "%.1f MiB (resident now %.1f MiB) |\n",
            when.c_str(), double(footprint.peakKiB) / 1024.0,
            double(footprint.residentKiB) / 1024.0);
        std::fflush(stdout);
        return true;
    };
    // The first four photographs and the two prepared ahead are made by then.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    bool running = printPeak("after the first frame");
    for (int change = 1; running && change <= changes; ++change) {
        // A few seconds past the restart: the one after it is prepared and uploaded by then.
        std::this_thread::sleep_until(firstFrame + std::chrono::seconds(30 * change + 5));
        running = probed.frames() > 0 &&
                  printPeak(std::to_string(change) + (change == 1 ? " change" : " changes"));
    }
    probed.stop();
    probed.run.removeFiles();
    std::filesystem::remove_all(folder);
    return running ? 0 : 1;
}

// Prepares the photograph once in this process, fresh from its start, and prints how much its
// peak resident memory grew meanwhile, MiB.
int prepareOnce(const char* path) {
    const double before = peakResidentMiB();
    PhotoTexels texels{};
    std::string reason;
    if (preparePhoto(path, 1024, texels, reason) != PhotoOutcome::Made) {
        std::fprintf(stderr, "photo_bench: %s\n", reason.c_str());
        return 1;
    }
    std::printf("%.1f\n", peakResidentMiB() - before);
    return 0;
}

// The same in a process of its own, started afresh, so that no memory another photograph's
// making left free is used again and hidden; negative when it fails.
double preparationGrowthMiB(const std::string& path) {
    int result[2];
    if (pipe(result) != 0) {
        return -1.0;
    }
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(result[0]);
        dup2(result[1], STDOUT_FILENO);
        execl("/proc/self/exe", "photo_bench", "prepare", path.c_str(), nullptr);
        _exit(127);
    }
    close(result[1]);
    char text[64] = {};
    const ssize_t got = read(result[0], text, sizeof text - 1);
    close(result[0]);
    int status = 1;
    waitpid(child, &status, 0);
    const bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return ended && got > 0 ? std::atof(text) : -1.0;
}

struct FormatCase {
    const char* name;
    PhotoBytes (*encode)(const RgbaPicture& picture);
};

PhotoBytes benchJpeg(const RgbaPicture& picture) {
    return encodePhotoJpeg(picture, {});
}
PhotoBytes benchPng(const RgbaPicture& picture) {
    return encodePhotoPng(picture, {PNG_COLOR_TYPE_RGB, 8});
}
PhotoBytes benchWebp(const RgbaPicture& picture) {
    return encodePhotoWebp(picture, {});
}
PhotoBytes benchHeic(const RgbaPicture& picture) {
    return encodePhotoHeif(picture, {});
}
PhotoBytes benchHeic10(const RgbaPicture& picture) {
    HeifOptions options;
    options.bitDepth = 10;
    return encodePhotoHeif(picture, options);
}
// As a phone stores it: a grid of 512 x 512 tiles.
PhotoBytes benchHeicGrid(const RgbaPicture& picture) {
    HeifGridOptions options;
    options.tileSide = 512;
    return encodePhotoHeifGrid(picture, options);
}
PhotoBytes benchAvif(const RgbaPicture& picture) {
    HeifOptions options;
    options.avif = true;
    return encodePhotoHeif(picture, options);
}
PhotoBytes benchJxl(const RgbaPicture& picture) {
    return encodePhotoJxl(picture, {});
}

// Each format at 12 and 48 megapixels (4000 x 3000, 8000 x 6000): the median of three
// preparations, and how much one costs at its peak in a process of its own.
int benchFormats(const char* only) {
    const std::string folder = scratchFolder();
    const FormatCase formats[] = {
        {"JPEG", benchJpeg},          {"PNG", benchPng},
        {"WebP lossy", benchWebp},    {"HEIC", benchHeic},
        {"HEIC grid", benchHeicGrid}, {"HEIC 10-bit", benchHeic10},
        {"AVIF", benchAvif},          {"JPEG XL", benchJxl},
    };
    const struct {
        const char* name;
        int width, height;
    } sizes[] = {{"12 MP", 4000, 3000}, {"48 MP", 8000, 6000}};
    std::printf(
        "| photograph | file MB | prepare ms (worker) | peak memory growth MiB |\n"
        "|---|---|---|---|\n");
    for (const auto& size : sizes) {
        const RgbaPicture picture = grainyPicture(size.width, size.height, 7);
        for (const FormatCase& format : formats) {
            if (only != nullptr && std::strstr(format.name, only) == nullptr) {
                continue;
            }
            const PhotoBytes bytes = format.encode(picture);
            const std::string path = folder + "/photo";
            writeFileBytes(path, bytes);
            std::vector<double> prepare;
            std::string reason;
            for (int run = 0; run < 3 && reason.empty(); ++run) {
                PhotoTexels texels{};
                const double start = nowMs();
                if (preparePhoto(path, 1024, texels, reason) == PhotoOutcome::Made) {
                    prepare.push_back(nowMs() - start);
                }
            }
            if (!reason.empty()) {
                std::printf("| %s %s | %.1f | refused: %s | |\n", format.name, size.name,
                            double(bytes.size()) / 1e6, reason.c_str());
                continue;
            }
            std::printf("| %s %s | %.1f | %.0f | %.1f |\n", format.name, size.name,
                        double(bytes.size()) / 1e6, median(prepare), preparationGrowthMiB(path));
            std::fflush(stdout);
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}

// Ten photographs of the format, 4:3, of about that many megapixels, in the folder.
bool writeTenPhotos(const std::string& folder, const std::string& format, int megapixels) {
    const int width = int(std::sqrt(megapixels * 1e6 * 4.0 / 3.0)) & ~63;
    const int height = width * 3 / 4;
    HeifOptions avif;
    avif.avif = true;
    for (int i = 0; i < 10; ++i) {
        const RgbaPicture picture = grainyPicture(width, height, unsigned(i));
        const std::string name = folder + "/photo" + std::to_string(i);
        bool written = false;
        if (format == "JPEG") {
            written = writeFileBytes(name + ".jpg", encodePhotoJpeg(picture, {}));
        } else if (format == "HEIC") {
            written = writeFileBytes(name + ".heic", encodePhotoHeif(picture, {}));
        } else if (format == "HEIC-grid") {
            written = writeFileBytes(name + ".heic", benchHeicGrid(picture));
        } else if (format == "AVIF") {
            written = writeFileBytes(name + ".avif", encodePhotoHeif(picture, avif));
        } else if (format == "JXL") {
            written = writeFileBytes(name + ".jxl", encodePhotoJxl(picture, {}));
        }
        if (!written) {
            return false;
        }
    }
    std::printf("ten %s photographs of %d x %d\n", format.c_str(), width, height);
    return true;
}

// The real program in a window of 632 x 576 with the ten photographs: its peak resident memory
// 3 s after the first frame (the first four made, the two after them prepared) and 5 s after the
// first change, and what it said.
int benchProgramFormat(const std::string& format, int megapixels) {
    const std::string folder = scratchFolder();
    const std::string photos = folder + "/photos";
    std::filesystem::create_directories(photos);
    if (!writeTenPhotos(photos, format, megapixels)) {
        std::fprintf(stderr, "photo_bench: no %s photographs\n", format.c_str());
        return 1;
    }
    XSession session;
    if (!session.start(folder)) {
        std::fprintf(stderr, "photo_bench: no display server\n");
        return 1;
    }
    ProbedRun probed;
    if (!probed.start(session, "photo_bench", "", {"--window", photos}) ||
        !probed.waitForMoreFrames(1, 120.0)) {
        std::fprintf(stderr, "photo_bench: no frame from the program\n");
        return 1;
    }
    const auto firstFrame = std::chrono::steady_clock::now();
    const pid_t pid = probed.run.process.pid;
    auto printPeak = [&](const char* when) {
        ProcessFootprint footprint = {};
        if (!readFootprint(pid, footprint)) {
            return false;
        }
        std::printf("| peak resident memory, the program, ten %s of %d MP, %s | %.1f MiB |\n",
                    format.c_str(), megapixels, when, double(footprint.peakKiB) / 1024.0);
        std::fflush(stdout);
        return true;
    };
    std::this_thread::sleep_for(std::chrono::seconds(3));
    bool running = printPeak("after the first frame");
    std::this_thread::sleep_until(firstFrame + std::chrono::seconds(35));
    running = running && probed.frames() > 0 && printPeak("1 change");
    probed.stop();
    std::ifstream log(probed.run.log);
    for (std::string line; std::getline(log, line);) {
        std::printf("program said: %s\n", line.c_str());
    }
    probed.run.removeFiles();
    std::filesystem::remove_all(folder);
    return running ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "decode";
    if (std::strcmp(mode, "decode") == 0) {
        return benchDecode();
    }
    if (std::strcmp(mode, "frames") == 0) {
        return benchFrames();
    }
    if (std::strcmp(mode, "startup") == 0) {
        return benchStartup();
    }
    if (std::strcmp(mode, "memory") == 0) {
        return benchMemory();
    }
    if (std::strcmp(mode, "program") == 0) {
        return benchProgram(argc > 2 ? std::atoi(argv[2]) : 4);
    }
    if (std::strcmp(mode, "prepare") == 0 && argc > 2) {
        return prepareOnce(argv[2]);
    }
    if (std::strcmp(mode, "program-format") == 0 && argc > 3) {
        return benchProgramFormat(argv[2], std::atoi(argv[3]));
    }
    if (std::strcmp(mode, "formats") == 0) {
        return benchFormats(argc > 2 ? argv[2] : nullptr);
    }
    std::fprintf(stderr,
                 "usage: photo_bench decode|frames|startup|memory|program [CHANGES]|formats "
                 "[NAME]|program-format FORMAT MEGAPIXELS\n");
    return 2;
}
