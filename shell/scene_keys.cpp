#include "shell/scene_keys.h"

#include "imaging/photo_order.h"
#include "imaging/photo_paths.h"
#include "imaging/photo_supply.h"
#include "imaging/snapshot.h"
#include "imaging/snapshot_writer.h"
#include "imaging/text_image.h"
#include "scene/random.h"
#include "scene/scene.h"
#include "scene/scene_clock.h"
#include "shell/gl_window.h"
#include "shell/run_options.h"

void selectSymmetryCommand(GLWindow& record, int index) {
    if (record.scene != nullptr) {
        record.scene->selectSymmetry(index, true);
    }
}

void snapshotCommand(GLWindow& record, bool repeated) {
    if (record.scene == nullptr) {
        return;
    }
    SnapshotWriter* writer = record.application->snapshots;
    // A held key repeats faster than a big view is written: a repeat that comes while the last
    // snapshot is still being written is let go, so that the frames and the other keys go on.
    if (repeated && writer != nullptr && writer->busy()) {
        return;
    }
    // The back buffer is undefined after the swap that showed the frame; it is drawn again as
    // shown, and read back from there.
    record.scene->redrawAtLastReading(mirrorsRequested);
    const std::string& directory = record.application->options->snapshotDirectory;
    if (writer != nullptr) {
        writer->save(record.scene->viewWidth, record.scene->viewHeight, directory);
    } else {
        saveSnapshot(record.scene->viewWidth, record.scene->viewHeight, directory);
    }
}

void pauseCommand(GLWindow&) {
    if (sceneClock.paused) {
        sceneClock.resume();
    } else {
        sceneClock.pause();
    }
}

void addDroppedPhotographsCommand(GLWindow& record) {
    std::vector<std::string> paths;
    paths.swap(record.droppedPaths);
    if (record.scene == nullptr || record.scene->photos == nullptr || paths.empty()) {
        return;
    }
    std::vector<std::string> files = findPhotoFiles(paths);
    // In the run's own order, so a drop on a run by name or date comes the same way.
    const PhotoOrder order = record.application != nullptr && record.application->options != nullptr
                                 ? record.application->options->photoOrder
                                 : PhotoOrder::Shuffle;
    orderPhotoFiles(files, order, nextRandom);
    record.scene->photos->addNext(files);
}

void nextPictureCommand(GLWindow& record) {
    if (record.scene != nullptr && record.scene->effect != nullptr) {
        record.scene->effect->showNextPicture();
    }
}

namespace {

constexpr std::int64_t informationNs = 5000000000;  // how long I's overlay shows
constexpr int informationTextPixels = 18;           // its letters' size, in the view's pixels

}  // namespace

void showInformationCommand(GLWindow& record) {
    if (record.scene == nullptr || record.scene->effect == nullptr) {
        return;
    }
    const char* names[4] = {};
    const int count = record.scene->effect->shownPhotoNames(names, 4);
    std::string shown = count == 0 ? "Showing the built-in pictures" : "Showing ";
    for (int i = 0; i < count; ++i) {
        shown += std::string(i == 0 ? "" : ", ") + names[i];
    }
    const std::vector<std::string> lines = {
        shown,
        "1-7 symmetry   P snapshot   Space pause   N next photograph",
        "F1, F11, F full screen   I names and keys   Escape quit",
    };
    TextImage image;
    if (!renderTextLines(lines, informationTextPixels, image) ||
        !makeTextOverlay(record.overlay, image)) {
        return;
    }
    record.overlayEndNs = monotonicCounter() + informationNs;
}
