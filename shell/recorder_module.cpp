#include "shell/recorder_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

#include "recording/frame_sink_module.h"

namespace {

constexpr const char* moduleFile = "glimmerdale-recorder.so";

// The folder the running program's file is in, with its last slash; empty where it cannot be read.
std::string programFolder() {
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) {
        return {};
    }
    const std::string file(path.data(), std::size_t(length));
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// The module stays loaded for the rest of the run: every sink's code is in it.
FrameSinkEntry loadEntry(std::string& error) {
    static FrameSinkEntry entry = nullptr;
    if (entry != nullptr) {
        return entry;
    }
    const std::string folder = programFolder();
    // Beside the program in the build; the installed folder is relative to the program's, so
    // that an install under any prefix finds its own.
    const std::string places[] = {folder + moduleFile,
                                  folder + GLIMMERDALE_RECORDER_FOLDER "/" + moduleFile};
    std::string reasons;
    for (const std::string& place : places) {
        void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            reasons += (reasons.empty() ? "" : "; ") + std::string(dlerror());
            continue;
        }
        entry = reinterpret_cast<FrameSinkEntry>(dlsym(module, frameSinkEntryName));
        if (entry != nullptr) {
            return entry;
        }
        reasons += (reasons.empty() ? "" : "; ") + place + ": no " + frameSinkEntryName;
    }
    error = "cannot load the recorder: " + reasons;
    return nullptr;
}

}  // namespace

std::unique_ptr<FrameSink> openRecorderSink(const std::string& path, const RecordingFormat& format,
                                            const RecordingShape& shape, std::string& error) {
    const FrameSinkEntry entry = loadEntry(error);
    if (entry == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<FrameSink>(entry(path, format, shape, error));
}
