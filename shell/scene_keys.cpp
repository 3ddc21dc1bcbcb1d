#include "shell/scene_keys.h"

#include "imaging/snapshot.h"
#include "scene/scene.h"
#include "scene/scene_clock.h"
#include "shell/gl_window.h"
#include "shell/run_options.h"

void selectSymmetryCommand(GLWindow& record, int index) {
    if (record.scene != nullptr) {
        record.scene->selectSymmetry(index, true);
    }
}

void snapshotCommand(GLWindow& record) {
    if (record.scene == nullptr) {
        return;
    }
    // The back buffer is undefined after the swap that showed the frame; it is drawn again as
    // shown, and read back from there.
    record.scene->redrawAtLastReading(mirrorsRequested);
    saveSnapshot(record.scene->viewWidth, record.scene->viewHeight,
                 record.application->options->snapshotDirectory);
}
