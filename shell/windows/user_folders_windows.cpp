// The folders as Windows names them: the settings in the user's roaming application data, the
// Pictures known folder, and "~" for the user's profile folder.
#include <shlobj.h>
#include <windows.h>

#include <cstdlib>

#include "shell/user_folders.h"

namespace {

// UTF-8, the program's encoding of paths, from Windows' UTF-16.
std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return "";
    }
    std::string result(std::size_t(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    return result;
}

std::string knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(id, 0, nullptr, &path) == S_OK) {
        folder = utf8(path);
    }
    CoTaskMemFree(path);
    return folder;
}

}  // namespace

std::string usualSettingsFile() {
    return knownFolder(FOLDERID_RoamingAppData) + "\\Glimmerdale\\glimmerdale.conf";
}

std::string picturesFolder() {
    return knownFolder(FOLDERID_Pictures);
}

std::string fromHomeFolder(const std::string& path) {
    if (path == "~" || path.compare(0, 2, "~/") == 0 || path.compare(0, 2, "~\\") == 0) {
        return knownFolder(FOLDERID_Profile) + path.substr(1);
    }
    return path;
}
