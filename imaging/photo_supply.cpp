#include "imaging/photo_supply.h"

#include <malloc.h>

#include <cstdio>
#include <utility>

#include "imaging/photo_file.h"

PhotoSupply::PhotoSupply(std::vector<std::string> files, bool named)
    : files(std::move(files)),
      failed(this->files.size(), false),
      named(named),
      filling(0),
      failures(0),
      nextFile(0),
      preparedCount(0),
      handedCount(0),
      slots{},
      textureSide(0),
      isStarted(false),
      stopping(false),
      stopAsked(false) {}

PhotoSupply::~PhotoSupply() {
    stop();
}

void PhotoSupply::stop() {
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    // Seen by a decode under way, between its rows, without taking the lock.
    stopAsked = true;
    changed.notify_all();
    if (worker.joinable()) {
        worker.join();
    }
}

bool PhotoSupply::preparing() {
    std::lock_guard<std::mutex> guard(lock);
    return slotIn(SlotState::Filling) != nullptr;
}

void PhotoSupply::start(std::uint32_t side) {
    std::lock_guard<std::mutex> guard(lock);
    if (isStarted) {
        return;
    }
    isStarted = true;
    textureSide = side;
    if (files.empty()) {
        if (named) {
            reportNoPicture();
        }
        return;
    }
    worker = std::thread(&PhotoSupply::work, this);
}

void PhotoSupply::addNext(const std::vector<std::string>& added) {
    if (added.empty()) {
        return;
    }
    std::lock_guard<std::mutex> guard(lock);
    if (stopping) {
        return;
    }
    const std::size_t at = files.empty() ? 0 : nextFile;
    files.insert(files.begin() + std::ptrdiff_t(at), added.begin(), added.end());
    failed.insert(failed.begin() + std::ptrdiff_t(at), added.size(), false);
    if (slotIn(SlotState::Filling) != nullptr && filling >= at) {
        filling += added.size();
    }
    nextFile = at;
    if (isStarted && !worker.joinable()) {
        worker = std::thread(&PhotoSupply::work, this);
    }
    changed.notify_all();
}

std::vector<std::string> PhotoSupply::order() {
    std::lock_guard<std::mutex> guard(lock);
    return files;
}

std::size_t PhotoSupply::fileCount() {
    std::lock_guard<std::mutex> guard(lock);
    return files.size();
}

bool PhotoSupply::started() const {
    std::lock_guard<std::mutex> guard(lock);
    return isStarted;
}

void PhotoSupply::reportNoPicture() {
    std::fprintf(stderr,
                 "glimmerdale: none of the paths gives a picture; showing the built-in "
                 "pictures\n");
}

PhotoSupply::Slot* PhotoSupply::slotIn(SlotState state) {
    for (Slot& slot : slots) {
        if (slot.state == state) {
            return &slot;
        }
    }
    return nullptr;
}

PhotoSupply::Slot* PhotoSupply::nextInOrder() {
    for (Slot& slot : slots) {
        if (slot.state == SlotState::Ready && slot.order == handedCount) {
            return &slot;
        }
    }
    return nullptr;
}

bool PhotoSupply::takeNextFile(std::size_t& index) {
    for (std::size_t tried = 0; tried < files.size(); ++tried) {
        const std::size_t candidate = nextFile;
        nextFile = (nextFile + 1) % files.size();
        if (!failed[candidate]) {
            index = candidate;
            return true;
        }
    }
    return false;
}

void PhotoSupply::work() {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        changed.wait(guard, [this] {
            return stopping || (failures < files.size() && slotIn(SlotState::Free) != nullptr);
        });
        if (stopping) {
            return;
        }
        Slot& slot = *slotIn(SlotState::Free);
        takeNextFile(filling);
        slot.state = SlotState::Filling;
        // The slot is the worker's alone while it fills; files added meanwhile move the one read.
        const std::string path = files[filling];
        guard.unlock();
        std::string reason;
        const PhotoOutcome outcome =
            preparePhoto(path, textureSide, slot.texels, reason, &stopAsked);
        const bool prepared = outcome == PhotoOutcome::Made;
        if (outcome == PhotoOutcome::Refused) {
            reportPhotoFailure(path, reason);
        }
        // The C library keeps the blocks a decode and a deleted texture gave back, and their
        // sizes (a file's bytes, a texture's storage) rarely fit the next request: without this
        // the run's resident memory grows by about a texture with every change.
        malloc_trim(0);
        guard.lock();
        if (outcome == PhotoOutcome::Abandoned) {
            // Nothing is wrong with the file: the run is ending.
            slot.state = SlotState::Free;
            changed.notify_all();
            return;
        }
        if (prepared) {
            const std::size_t slash = path.rfind('/');
            std::snprintf(slot.texels.name, sizeof slot.texels.name, "%s",
                          path.c_str() + (slash == std::string::npos ? 0 : slash + 1));
            slot.state = SlotState::Ready;
            slot.order = preparedCount++;
        } else {
            slot.state = SlotState::Free;
            failed[filling] = true;
            ++failures;
            if (failures == files.size() && preparedCount == 0) {
                reportNoPicture();
            }
        }
        changed.notify_all();
    }
}

const PhotoTexels* PhotoSupply::ready() {
    std::lock_guard<std::mutex> guard(lock);
    Slot* slot = nextInOrder();
    if (slot == nullptr) {
        return nullptr;
    }
    slot->state = SlotState::Taken;
    return &slot->texels;
}

const PhotoTexels* PhotoSupply::waitForReady() {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] {
        return nextInOrder() != nullptr || !isStarted || failures == files.size();
    });
    Slot* slot = nextInOrder();
    if (slot == nullptr) {
        return nullptr;
    }
    slot->state = SlotState::Taken;
    return &slot->texels;
}

bool PhotoSupply::waitUntilNextReady() {
    std::unique_lock<std::mutex> guard(lock);
    if (slotIn(SlotState::Taken) != nullptr) {
        return false;  // the next one in the order is the one taken, not yet released
    }
    changed.wait(guard, [this] {
        return nextInOrder() != nullptr || !isStarted || stopping || failures == files.size();
    });
    return nextInOrder() != nullptr;
}

void PhotoSupply::release() {
    {
        std::lock_guard<std::mutex> guard(lock);
        Slot* slot = slotIn(SlotState::Taken);
        if (slot == nullptr) {
            return;
        }
        slot->state = SlotState::Free;
        ++handedCount;
    }
    changed.notify_all();
}

bool PhotoSupply::exhausted() {
    std::lock_guard<std::mutex> guard(lock);
    return failures == files.size();
}

std::size_t PhotoSupply::failedCount() {
    std::lock_guard<std::mutex> guard(lock);
    return failures;
}

std::size_t PhotoSupply::waitingCount() {
    std::lock_guard<std::mutex> guard(lock);
    std::size_t count = 0;
    for (const Slot& slot : slots) {
        count += slot.state == SlotState::Ready ? 1 : 0;
    }
    return count;
}
