#include "imaging/photo_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <vector>

#include "imaging/mirrored_texels.h"
#include "imaging/photo_limits.h"
#include "imaging/photo_reasons.h"
#include "imaging/photo_square.h"

namespace {

std::string systemReason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

bool readFully(int descriptor, std::uint8_t* into, std::size_t size, std::string& reason) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(descriptor, into + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            reason = got < 0 ? systemReason(errno) : "the file shrank while it was read";
            return false;
        }
        done += std::size_t(got);
    }
    return true;
}

// Without blocking on the open, so that a pipe or device given as a photograph cannot hang the
// reading thread. The first bytes are judged before the rest is read: a file that is no picture
// costs no more than them, however large it is.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& reason) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        reason = systemReason(errno);
        return false;
    }
    struct stat status {};
    bool read = false;
    if (fstat(descriptor, &status) != 0) {
        reason = systemReason(errno);
    } else if (!S_ISREG(status.st_mode)) {
        reason = "not a regular file";
    } else if (std::uint64_t(status.st_size) > photoFileByteLimit) {
        reason = "the file is larger than this program takes";
    } else {
        read = true;
    }
    const std::size_t size = read ? std::size_t(status.st_size) : 0;
    std::uint8_t signature[photoSignatureSize] = {};
    const std::size_t head = size < photoSignatureSize ? size : photoSignatureSize;
    if (read && (!readFully(descriptor, signature, head, reason))) {
        read = false;
    } else if (read && !looksLikePhoto(signature, head)) {
        reason = photoNotAPicture;
        read = false;
    }
    try {
        bytes.resize(read ? size : 0);
    } catch (const std::bad_alloc&) {
        reason = photoOutOfMemory;
        read = false;
    }
    if (read) {
        std::memcpy(bytes.data(), signature, head);
        read = readFully(descriptor, bytes.data() + head, size - head, reason);
    }
    close(descriptor);
    return read;
}

}  // namespace

PhotoOutcome preparePhoto(const std::string& path, std::uint32_t textureSide, PhotoTexels& texels,
                          std::string& reason, const DecodeStop* stop) {
    std::vector<std::uint8_t> bytes;
    if (!readWholeFile(path, bytes, reason)) {
        return PhotoOutcome::Refused;
    }
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
        return PhotoOutcome::Abandoned;
    }
    PhotoSquare square{};
    const PhotoOutcome decoded = decodePhotoSquare(bytes.data(), bytes.size(), textureSide / 2,
                                                   square, reason, photoPixelLimit, stop);
    if (decoded != PhotoOutcome::Made) {
        return decoded;
    }
    // The file's bytes are done with: let them go before the texels are made.
    std::vector<std::uint8_t>().swap(bytes);
    if (!makeMirroredTexels(square, texels)) {
        reason = photoOutOfMemory;
        return PhotoOutcome::Refused;
    }
    return PhotoOutcome::Made;
}

void reportPhotoFailure(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "glimmerdale: %s: %s\n", path.c_str(), reason.c_str());
}
