/*
 * Decodes a short list of named pictures on one background thread and hands each result over once.
 * The worker fills the slots in order and publishes each under the lock, so a taker waits only for
 * its own picture and not for the whole list. Names are set before the thread starts and cleared
 * after it is joined, which lets the worker read them without the lock.
 */
#include "imaging/picture_prefetch.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr int slotCount = 4;

struct DecodeSlot {
    const char* name;  // null: no picture here
    Picture picture;   // its pixels, once decoded
    bool decoded;      // the decode ended, well or not
    bool succeeded;
    bool taken;
};

struct PictureDecode {
    std::mutex lock;
    std::condition_variable slotDecoded;
    DecodeSlot slots[slotCount] = {};
    std::thread worker;

    // Frees the untaken pixels once the worker is done; a process that ends without taking them
    // ends the worker first.
    ~PictureDecode() { finish(); }

    void await() {
        if (worker.joinable()) {
            worker.join();
        }
    }

    // Joining first means no one else writes the slots while they are freed and reset. With the
    // names cleared, later takes find nothing and loadPicture decodes for itself.
    void finish() {
        await();
        for (DecodeSlot& slot : slots) {
            if (!slot.taken) {
                std::free(slot.picture.pixels);
            }
            slot = DecodeSlot{};
        }
    }
};

PictureDecode& pictureDecode() {
    static PictureDecode decode;
    return decode;
}

void decodeEverySlot(PictureDecode& decode) {
    for (DecodeSlot& slot : decode.slots) {
        if (slot.name == nullptr) {
            continue;
        }
        // Decoded into a local without the lock, so finished slots can be taken meanwhile.
        Picture picture = {};
        const bool succeeded = decodePicture(picture, slot.name);
        std::lock_guard<std::mutex> hold(decode.lock);
        slot.picture = picture;
        slot.succeeded = succeeded;
        slot.decoded = true;
        decode.slotDecoded.notify_all();
    }
}

}  // namespace

void startDecodingPictures(const char* const* names, int count) {
    PictureDecode& decode = pictureDecode();
    // The old worker must be joined before the assignment below, as assigning to a joinable
    // std::thread terminates the program.
    decode.finish();
    for (int i = 0; i < slotCount; ++i) {
        decode.slots[i] = DecodeSlot{};
        decode.slots[i].name = i < count ? names[i] : nullptr;
    }
    decode.worker = std::thread(decodeEverySlot, std::ref(decode));
}

bool takeDecodedPicture(Picture& picture, const char* name) {
    PictureDecode& decode = pictureDecode();
    std::unique_lock<std::mutex> hold(decode.lock);
    for (DecodeSlot& slot : decode.slots) {
        if (slot.name == nullptr || slot.taken || std::strcmp(slot.name, name) != 0) {
            continue;
        }
        decode.slotDecoded.wait(hold, [&] { return slot.decoded; });
        // Marked even when the decode failed, so a later call passes this slot by; if the same
        // name was listed twice, that call gets the second slot.
        slot.taken = true;
        if (!slot.succeeded) {
            return false;
        }
        picture = slot.picture;
        // The caller now owns the pixels, and uploadPictureTexture frees them.
        slot.picture.pixels = nullptr;
        return true;
    }
    return false;
}

void awaitDecodedPictures() {
    pictureDecode().await();
}

void finishDecodingPictures() {
    pictureDecode().finish();
}
