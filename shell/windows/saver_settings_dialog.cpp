/*
 * Runs a modal dialog over one DialogState: the settings file fills it, the dialog procedure shows
 * it in the controls, and OK reads the controls back into it and rewrites the file. The frame rate
 * is checked before anything is stored, so a refused value leaves state and file untouched and the
 * dialog open. Text is UTF-8 in the program and UTF-16 at the Windows calls, so it is converted at
 * each crossing.
 */
#include "shell/windows/saver_settings_dialog.h"

#include <shlobj.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/saver_settings.h"
#include "shell/settings_file.h"
#include "shell/user_folders.h"
#include "shell/windows/saver_dialog_ids.h"

namespace {

constexpr int unwrittenSettings = 1;  // exit status when the file could not be written

std::wstring wide(const std::string& text) {
    // With length -1 the size counts the terminating zero: "abc" gives 4. A failed conversion
    // gives 0, and the one zeroed element then makes an empty string.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::vector<wchar_t> result(std::size_t(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, result.data(), size);
    return result.data();
}

std::string utf8(const std::wstring& text) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::vector<char> result(std::size_t(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
    return result.data();
}

std::string controlText(HWND dialog, int control) {
    // Room for 519 characters and the terminating zero; GetDlgItemTextW cuts longer text to fit.
    wchar_t text[MAX_PATH * 2] = {};
    GetDlgItemTextW(dialog, control, text, int(std::size(text)));
    return utf8(text);
}

// What the dialog shows and keeps while it is up.
struct DialogState {
    SaverSettings settings;  // as read, then as chosen
    bool written = true;     // false when OK could not write the file
};

void chooseFolder(HWND dialog) {
    BROWSEINFOW browse = {};
    browse.hwndOwner = dialog;
    browse.lpszTitle = L"The folder of photographs to show";
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
    if (chosen == nullptr) {
        return;
    }
    wchar_t path[MAX_PATH] = {};
    if (SHGetPathFromIDListW(chosen, path)) {
        SetDlgItemTextW(dialog, SAVER_PHOTO_FOLDER, path);
    }
    // The item list is the caller's to free, whether or not it had a path.
    CoTaskMemFree(chosen);
}

// The frame rate as --max-fps takes it; the refusal is the option's own words.
bool readFrameRate(HWND dialog, int& rate) {
    const std::string text = controlText(dialog, SAVER_FRAME_RATE);
    // An empty field stands for 0, which WM_INITDIALOG in turn shows as an empty field.
    if (text.empty()) {
        rate = 0;
        return true;
    }
    // A scratch command line takes the value, so a refusal changes nothing in the dialog's state.
    CommandLine line;
    const std::string refusal = takeOptionValue(*findOption("max-fps"), text.c_str(), line);
    if (!refusal.empty()) {
        MessageBoxW(dialog, wide("The " + refusal + ".").c_str(), L"Glimmerdale Settings",
                    MB_OK | MB_ICONWARNING);
        return false;
    }
    rate = line.options.maxFramesPerSecond;
    return true;
}

bool writeSettings(const SaverSettings& settings) {
    const std::string path = usualSettingsFile();
    std::string text;
    {
        std::ifstream existing(wide(path).c_str());
        std::ostringstream read;
        read << existing.rdbuf();
        text = read.str();
    }
    const std::size_t slash = path.find_last_of('\\');
    if (slash != std::string::npos) {
        // The result is not looked at: the folder usually exists already, and a real failure shows
        // when the file cannot be opened.
        CreateDirectoryW(wide(path.substr(0, slash)).c_str(), nullptr);
    }
    std::ofstream file(wide(path).c_str(), std::ios::binary | std::ios::trunc);
    file << withSaverSettings(text, settings);
    // Closing flushes the buffered text, so that a failed write shows in the state returned next.
    file.close();
    return bool(file);
}

INT_PTR CALLBACK settingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            state = reinterpret_cast<DialogState*>(lParam);
            // Only this message carries the pointer given to DialogBoxParamW; it is kept in the
            // dialog for the later ones.
            SetWindowLongPtrW(dialog, DWLP_USER, LONG_PTR(state));
            SetDlgItemTextW(dialog, SAVER_PHOTO_FOLDER, wide(state->settings.photoFolder).c_str());
            if (state->settings.maxFramesPerSecond > 0) {
                SetDlgItemInt(dialog, SAVER_FRAME_RATE, UINT(state->settings.maxFramesPerSecond),
                              FALSE);
            }
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case SAVER_BROWSE:
                    chooseFolder(dialog);
                    return TRUE;
                case IDOK: {
                    int rate = 0;
                    if (!readFrameRate(dialog, rate)) {
                        return TRUE;
                    }
                    state->settings.photoFolder = controlText(dialog, SAVER_PHOTO_FOLDER);
                    state->settings.maxFramesPerSecond = rate;
                    state->written = writeSettings(state->settings);
                    if (!state->written) {
                        MessageBoxW(dialog, L"The settings could not be written.",
                                    L"Glimmerdale Settings", MB_OK | MB_ICONERROR);
                    }
                    // The dialog closes even after a failed write; written carries the failure to
                    // the exit status.
                    EndDialog(dialog, IDOK);
                    return TRUE;
                }
                case IDCANCEL:
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

}  // namespace

int showSaverSettingsDialog(HWND owner) {
    CommandLine line;
    readSettingsFile(usualSettingsFile(), line, stderr);
    DialogState state;
    state.settings = saverSettingsOf(line.options);
    // The new-style folder browser needs COM started apartment-threaded on this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Returns only after EndDialog, so the procedure's pointer to the local state stays valid
    // throughout.
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(SAVER_SETTINGS_DIALOG), owner,
                    settingsDialogProc, LPARAM(&state));
    CoUninitialize();
    return state.written ? 0 : unwrittenSettings;
}
