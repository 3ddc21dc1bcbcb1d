// The user's photographs for the tiles, in the order given: a worker thread reads and
// prepares the next ones ahead of need, so that the drawing thread only uploads. At most
// photosInFlight prepared photographs wait at any time, each in a slot whose memory is kept and
// reused, so memory stays bounded whatever the number of files.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "imaging/mirrored_texels.h"
#include "imaging/photo_outcome.h"

constexpr int photosInFlight = 2;

class PhotoSupply {
  public:
    // The files in the order they are shown, already shuffled by the owner. Nothing is read
    // before start. Without named, no file was asked for: the supply waits for files added later,
    // and an empty list is no failure to tell.
    explicit PhotoSupply(std::vector<std::string> files, bool named = true);
    ~PhotoSupply();
    PhotoSupply(const PhotoSupply&) = delete;
    PhotoSupply& operator=(const PhotoSupply&) = delete;

    // Starts the worker, making textures of that side. Later calls do nothing: one side for the
    // run. Until then ready and waitForReady give nothing.
    void start(std::uint32_t textureSide);
    bool started() const;

    // The next prepared photograph in the list's order, or null when it is not ready yet. The
    // texels stay untouched until release.
    const PhotoTexels* ready();
    // Waits for the next prepared photograph; null when none can come, every file having failed.
    const PhotoTexels* waitForReady();
    // Waits until ready will give the next photograph, without taking it, while none is taken;
    // false when none can come. For a drawing that must not depend on how fast the worker is.
    bool waitUntilNextReady();
    // Hands the photograph that ready or waitForReady gave back, for the worker to fill again.
    void release();

    // Puts the files next in the order, after the photographs already prepared, and starts the
    // worker for them where it had none to read. They stay in the order for later rounds.
    void addNext(const std::vector<std::string>& added);

    // Asks the worker to end, leaving a photograph it is reading, and waits for it; the supply
    // gives nothing more after. The destructor does the same.
    void stop();
    // The worker is reading and preparing a photograph at this moment.
    bool preparing();

    // No file gave a picture, or none was named.
    bool exhausted();
    // The files in the order shown.
    std::vector<std::string> order();
    // The number of files and of those that failed so far.
    std::size_t fileCount();
    std::size_t failedCount();
    // Prepared photographs waiting to be taken.
    std::size_t waitingCount();

  private:
    enum class SlotState { Free, Filling, Ready, Taken };
    struct Slot {
        PhotoTexels texels;   // the prepared photograph; its memory is kept between uses
        SlotState state;      // who may touch the texels
        std::uint64_t order;  // the place in the sequence of prepared photographs
    };

    void work();
    static void reportNoPicture();
    // The next file not known to fail; false when every file has failed.
    bool takeNextFile(std::size_t& index);
    Slot* slotIn(SlotState state);
    Slot* nextInOrder();

    std::vector<std::string> files;  // in the order shown, cyclically; added to, never reordered
    std::vector<bool> failed;        // per file: gave no picture once, never tried again
    bool named;                      // files were asked for when the supply was made
    std::size_t filling;             // the file the worker is reading, while it reads one
    std::size_t failures;            // files that failed
    std::size_t nextFile;            // the file the worker reads next
    std::uint64_t preparedCount;     // photographs prepared so far
    std::uint64_t handedCount;       // photographs handed to the drawing thread
    Slot slots[photosInFlight];
    std::uint32_t textureSide;        // pixels
    bool isStarted;                   // start has been called; the worker runs if there are files
    bool stopping;                    // the worker is asked to end
    DecodeStop stopAsked;             // the same, seen by a decode under way without the lock
    mutable std::mutex lock;          // guards everything above but the files and a slot's texels
    std::condition_variable changed;  // a slot changed state, or the worker is to stop
    std::thread worker;
};
