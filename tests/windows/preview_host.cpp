// The host of a screen saver's preview in the Windows tests: a window as the settings dialog's
// pane would be, whose handle it prints on a line of its own, then on cue from files beside the
// path it is given: PATH.key passes P to the window's child (the preview), PATH.close destroys the
// window, and the host ends. Usage: preview_host WIDTH HEIGHT PATH
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr UINT_PTR cueTimer = 1;
constexpr UINT cueMilliseconds = 50;
std::string cuePath;  // the cue files' common start

bool cueGiven(const char* suffix) {
    const std::string path = cuePath + suffix;
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    DeleteFileA(path.c_str());
    return true;
}

// P as a keyboard gives it: the virtual key with its scan code in the message's bits.
void passKeyToChild(HWND window) {
    HWND child = GetWindow(window, GW_CHILD);
    if (child == nullptr) {
        std::printf("no child\n");
        std::fflush(stdout);
        return;
    }
    const UINT scanCode = MapVirtualKeyW('P', MAPVK_VK_TO_VSC);
    PostMessageW(child, WM_KEYDOWN, 'P', LPARAM(1 | (scanCode << 16)));
    PostMessageW(child, WM_KEYUP, 'P', LPARAM(1 | (scanCode << 16) | (3u << 30)));
}

LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            if (cueGiven(".key")) {
                passKeyToChild(window);
            }
            if (cueGiven(".close")) {
                DestroyWindow(window);
            }
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: preview_host WIDTH HEIGHT PATH\n");
        return 2;
    }
    cuePath = argv[3];
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = hostProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = HBRUSH(GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = L"PreviewHost";
    RegisterClassExW(&windowClass);
    RECT frame = {0, 0, std::atoi(argv[1]), std::atoi(argv[2])};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExW(0, L"PreviewHost", L"Preview host", WS_OVERLAPPEDWINDOW, 0, 0,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    ShowWindow(window, SW_SHOW);
    SetTimer(window, cueTimer, cueMilliseconds, nullptr);
    std::printf("%llu\n", (unsigned long long)std::uintptr_t(window));
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
