/*
 * Makes a uniquely named hidden file beside the target and later renames it over the target, with
 * one wording for the failures of both steps.
 */
#include "recording/temporary_file.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

std::string makeTemporaryBeside(const std::string& path, std::string& error) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Staying in the target's folder keeps the later rename within one file system: out/a.mp4
    // gives out/.a.mp4.XXXXXX.
    std::string pattern = folder + "." + name + ".XXXXXX";
    // mkstemp replaces the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back('\0');
    const int descriptor = mkstemp(text.data());
    if (descriptor < 0) {
        error = writeRefusal(path, std::strerror(errno));
        return {};
    }
    // mkstemp makes the file for its owner alone; a recording is as readable as any file made.
    const mode_t mask = umask(0);
    // umask can be read only by setting it, so the old value goes straight back; a mask of 022
    // gives mode 0644.
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    close(descriptor);
    return text.data();
}

bool nameTemporary(const std::string& temporary, const std::string& path, std::string& error) {
    // rename replaces an existing file at path in one step; on failure the temporary stays for the
    // caller to remove.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = writeRefusal(path, std::strerror(errno));
        return false;
    }
    return true;
}

std::string writeRefusal(const std::string& path, const std::string& reason) {
    return "cannot write " + path + ": " + reason;
}
