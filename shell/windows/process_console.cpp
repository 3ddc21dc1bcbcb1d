/*
 * Streams that already lead to a file or pipe stay as they are; the others are reopened on the
 * parent's console.
 */
#include "shell/windows/process_console.h"

#include <windows.h>

#include <cstdio>

namespace {

bool redirected(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void attachParentConsole() {
    const bool outputKept = redirected(STD_OUTPUT_HANDLE);
    const bool errorsKept = redirected(STD_ERROR_HANDLE);
    // Attaching comes before the reopening, since CONOUT$ names the console the process is
    // attached to.
    if ((outputKept && errorsKept) || !AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    if (!outputKept) {
        std::freopen("CONOUT$", "w", stdout);
    }
    if (!errorsKept) {
        std::freopen("CONOUT$", "w", stderr);
    }
}
