#include "imaging/snapshot_writer.h"

SnapshotWriter::~SnapshotWriter() {
    {
        std::unique_lock<std::mutex> held(lock);
        stopping = true;
    }
    changed.notify_all();
    if (worker.joinable()) {
        worker.join();
    }
}

bool SnapshotWriter::busy() {
    std::unique_lock<std::mutex> held(lock);
    return writing;
}

void SnapshotWriter::finish() {
    std::unique_lock<std::mutex> held(lock);
    changed.wait(held, [this] { return !writing; });
}

void SnapshotWriter::save(int viewWidth, int viewHeight, const std::string& folder) {
    std::unique_lock<std::mutex> held(lock);
    changed.wait(held, [this] { return !writing; });
    // The read-back takes the number, on this thread; the writer counts on from it only while it
    // writes, which the lock keeps apart from the next read-back.
    if (!readSnapshot(viewWidth, viewHeight, pixels)) {
        return;
    }
    directory = folder;
    writing = true;
    if (!worker.joinable()) {
        worker = std::thread(&SnapshotWriter::work, this);
    }
    held.unlock();
    changed.notify_all();
}

void SnapshotWriter::work() {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
        changed.wait(held, [this] { return writing || stopping; });
        if (!writing) {
            return;
        }
        // Nothing else touches the pixels or the counter while writing is set.
        held.unlock();
        writeSnapshot(pixels, directory);
        held.lock();
        writing = false;
        changed.notify_all();
    }
}
