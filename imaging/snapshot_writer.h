// Snapshots written off the frame: the view is read back on the drawing thread, at once, and a
// thread of the writer's own encodes the PNG and writes it, so that frames go on meanwhile. One
// snapshot is written at a time, into a buffer kept for the next.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "imaging/snapshot.h"

class SnapshotWriter {
  public:
    SnapshotWriter() = default;
    // Waits for the snapshot being written: none is ever left unfinished by an orderly end.
    ~SnapshotWriter();
    SnapshotWriter(const SnapshotWriter&) = delete;
    SnapshotWriter& operator=(const SnapshotWriter&) = delete;

    // Whether a snapshot is still being written.
    bool busy();
    // Reads the view back as saveSnapshot does (the GL context current, its back buffer holding
    // the view) and hands it to the writing thread; a snapshot still being written is waited for
    // first, since its buffer is the one read into.
    void save(int viewWidth, int viewHeight, const std::string& directory);
    // Waits until no snapshot is being written.
    void finish();

  private:
    void work();

    SnapshotPixels pixels = {};  // the snapshot being written, or the last one
    std::string directory;       // where it goes
    bool writing = false;        // the thread has a snapshot to write
    bool stopping = false;       // the thread is to end
    std::mutex lock;             // guards everything above
    std::condition_variable changed;
    std::thread worker;  // started with the first snapshot
};
