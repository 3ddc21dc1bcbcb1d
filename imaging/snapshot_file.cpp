#include "imaging/snapshot_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// The process's file creation mask, which mkostemp does not apply.
mode_t currentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

bool nameHeld(const std::string& path) {
    struct stat entry;
    return lstat(path.c_str(), &entry) == 0;
}

// Unnamed, in the folder it is to be named in, so that nothing watching the folder ever sees it
// before it is whole. Where the file system has no unnamed files, a hidden name of its own stands
// in.
int openUnnamedFile(const std::string& directory, const std::string& hiddenPath,
                    std::string& namedPath) {
    const std::string folder = directory.empty() ? "." : directory;
    const int descriptor = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return descriptor;
    }
    std::string pattern = hiddenPath;
    const int named = mkostemp(&pattern[0], O_CLOEXEC);
    if (named >= 0) {
        fchmod(named, 0666 & ~currentUmask());
        namedPath = pattern;
    }
    return named;
}

// link never replaces anything.
bool nameFile(int descriptor, const std::string& namedPath, const std::string& path) {
    if (!namedPath.empty()) {
        return link(namedPath.c_str(), path.c_str()) == 0;
    }
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", descriptor);
    return linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool emptyFile(int descriptor) {
    return ftruncate(descriptor, 0) == 0;
}

bool syncFile(int descriptor) {
    return fdatasync(descriptor) == 0 || errno == EINVAL;
}
