// The snapshot's file on Windows, which has no unnamed files: a hidden name of its own in the
// folder the snapshot is named in, renamed to its name once whole, with a rename that never
// replaces what holds that name.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "imaging/snapshot_file.h"

namespace {

// Windows' paths are UTF-16; the program's are UTF-8.
std::wstring wide(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::vector<wchar_t> result(std::size_t(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, result.data(), size);
    return result.data();
}

}  // namespace

bool nameHeld(const std::string& path) {
    return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int openUnnamedFile(const std::string&, const std::string& hiddenPath, std::string& namedPath) {
    std::wstring pattern = wide(hiddenPath);
    if (_wmktemp_s(pattern.data(), pattern.size() + 1) != 0) {
        errno = EEXIST;
        return -1;
    }
    // DELETE access: the open file is renamed through its handle once whole.
    const HANDLE file =
        CreateFileW(pattern.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = GetLastError() == ERROR_FILE_EXISTS ? EEXIST : EACCES;
        return -1;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        return -1;
    }
    {
        const int size =
            WideCharToMultiByte(CP_UTF8, 0, pattern.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::vector<char> utf8(std::size_t(size > 0 ? size : 1), '\0');
        WideCharToMultiByte(CP_UTF8, 0, pattern.c_str(), -1, utf8.data(), size, nullptr, nullptr);
        namedPath = utf8.data();
    }
    return descriptor;
}

// The file stays open while it is renamed, through its own handle; the hidden attribute is taken
// off under the new name.
bool nameFile(int descriptor, const std::string& namedPath, const std::string& path) {
    const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    const std::wstring target = wide(path);
    std::vector<unsigned char> block(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(block.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = DWORD(target.size() * sizeof(wchar_t));
    std::copy(target.begin(), target.end(), rename->FileName);
    rename->FileName[target.size()] = L'\0';
    if (file != INVALID_HANDLE_VALUE &&
        SetFileInformationByHandle(file, FileRenameInfo, rename, DWORD(block.size()))) {
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        return true;
    }
    // Nothing moved: the hidden name is still the file's, and is removed after.
    const DWORD error = GetLastError();
    errno = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? EEXIST : EACCES;
    (void)namedPath;
    return false;
}

bool emptyFile(int descriptor) {
    return _chsize(descriptor, 0) == 0;
}

bool syncFile(int descriptor) {
    return _commit(descriptor) == 0;
}
