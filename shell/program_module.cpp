#include "shell/program_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

namespace {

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

}  // namespace

void* programModuleEntry(const char* file, const char* entryName, std::string& reasons) {
    const std::string folder = programFolder();
    // Beside the program in the build; the installed folder is relative to the program's, so
    // that an install under any prefix finds its own.
    const std::string places[] = {folder + file, folder + GLIMMERDALE_MODULE_FOLDER "/" + file};
    reasons.clear();
    for (const std::string& place : places) {
        void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            reasons += (reasons.empty() ? "" : "; ") + std::string(dlerror());
            continue;
        }
        void* entry = dlsym(module, entryName);
        if (entry != nullptr) {
            return entry;
        }
        reasons += (reasons.empty() ? "" : "; ") + place + ": no " + entryName;
    }
    return nullptr;
}
