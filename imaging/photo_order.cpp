#include "imaging/photo_order.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "imaging/exif_capture_time.h"
#include "imaging/heif_photo.h"
#include "imaging/photo_paths.h"
#include "imaging/stored_capture_time.h"

namespace {

// Exif lies in the APP1 segments at a JPEG's start; a camera's is well within this.
constexpr std::size_t exifSearchBytes = 256 * 1024;

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

char folded(char c) {
    return char(std::tolower(static_cast<unsigned char>(c)));
}

// -1, 0 or 1 as the run of digits at a[i] is less than, equal to or greater than b[j]'s; both
// indices are moved past their runs.
int compareNumbers(const std::string& a, std::size_t& i, const std::string& b, std::size_t& j) {
    while (i < a.size() && a[i] == '0' && i + 1 < a.size() && isDigit(a[i + 1])) {
        ++i;
    }
    while (j < b.size() && b[j] == '0' && j + 1 < b.size() && isDigit(b[j + 1])) {
        ++j;
    }
    const std::size_t startA = i, startB = j;
    while (i < a.size() && isDigit(a[i])) {
        ++i;
    }
    while (j < b.size() && isDigit(b[j])) {
        ++j;
    }
    if (i - startA != j - startB) {
        return i - startA < j - startB ? -1 : 1;
    }
    const int digits = a.compare(startA, i - startA, b, startB, j - startB);
    return digits < 0 ? -1 : digits > 0 ? 1 : 0;
}

// When the file was last changed, or 0.
std::int64_t modificationTime(int descriptor) {
    struct stat status {};
    return fstat(descriptor, &status) == 0 ? std::int64_t(status.st_mtime) : 0;
}

// The file an Exif block is looked for in, by its descriptor, read where its boxes lead.
std::size_t readFileAt(void* context, std::uint64_t offset, std::uint8_t* into, std::size_t size) {
    const int descriptor = *static_cast<const int*>(context);
    if (lseek(descriptor, off_t(offset), SEEK_SET) != off_t(offset)) {
        return 0;
    }
    std::size_t got = 0;
    while (got < size) {
        const auto read = ::read(descriptor, into + got, size - got);
        if (read <= 0) {
            break;
        }
        got += std::size_t(read);
    }
    return got;
}

}  // namespace

bool naturalPathBefore(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const int numbers = compareNumbers(a, i, b, j);
            if (numbers != 0) {
                return numbers < 0;
            }
            continue;
        }
        if (folded(a[i]) != folded(b[j])) {
            return folded(a[i]) < folded(b[j]);
        }
        ++i, ++j;
    }
    if (i < a.size() || j < b.size()) {
        return j < b.size();  // the shorter, all of it matched, comes first
    }
    return a < b;
}

std::int64_t photoTakenTime(const std::string& path) {
    // Without blocking on the open, as the photographs' reading does, so a pipe cannot hang it.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        return 0;
    }
    std::int64_t seconds = modificationTime(descriptor);
    struct stat status {};
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        std::string head(exifSearchBytes, '\0');
        std::size_t got = 0;
        while (got < head.size()) {
            const ssize_t read = ::read(descriptor, head.data() + got, head.size() - got);
            if (read <= 0) {
                break;
            }
            got += std::size_t(read);
        }
        std::int64_t taken = 0;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(head.data());
        // A HEIF, a PNG, a WebP or a JPEG XL file keeps its Exif block where its boxes or chunks
        // say, often after the pictures.
        int reading = descriptor;
        const StoredFileReader file{&reading, readFileAt};
        if (jpegCaptureTime(bytes, got, taken) ||
            (isHeifSignature(bytes, got) && heifCaptureTime(path.c_str(), taken)) ||
            storedExifCaptureTime(file, taken)) {
            seconds = taken;
        }
    }
    close(descriptor);
    return seconds;
}

void orderPhotoFiles(std::vector<std::string>& files, PhotoOrder order, int (*nextRandom)()) {
    switch (order) {
        case PhotoOrder::Shuffle:
            shufflePhotoFiles(files, nextRandom);
            return;
        case PhotoOrder::Name:
            std::sort(files.begin(), files.end(), naturalPathBefore);
            return;
        case PhotoOrder::Date: {
            // Each file's time is read once, before the sort.
            std::vector<std::pair<std::int64_t, std::string>> timed;
            timed.reserve(files.size());
            for (std::string& file : files) {
                const std::int64_t taken = photoTakenTime(file);
                timed.emplace_back(taken, std::move(file));
            }
            std::sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) {
                return a.first != b.first ? a.first < b.first
                                          : naturalPathBefore(a.second, b.second);
            });
            for (std::size_t i = 0; i < files.size(); ++i) {
                files[i] = std::move(timed[i].second);
            }
            return;
        }
    }
}
