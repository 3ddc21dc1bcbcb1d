#include "support/program_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/scrnsaver.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The program reads the settings file of whoever runs it; the tests run it with none, unless a
// test makes one of its own and names its folder in XDG_CONFIG_HOME.
const bool withoutTheUsersSettings = [] {
    return setenv("XDG_CONFIG_HOME", "/nonexistent/glimmerdale-tests", 1) == 0;
}();

// Windows come and go while the tests look at the tree; a vanished one is no failure.
int ignoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool collect(ChildProcess& child, bool block) {
    if (child.pid == 0 || child.ended) {
        return true;
    }
    int status = 0;
    pid_t done = waitpid(child.pid, &status, block ? 0 : WNOHANG);
    if (done != child.pid) {
        return false;
    }
    child.ended = true;
    child.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

// SDL names its windows, message boxes included, in _NET_WM_NAME; WM_NAME is the fallback.
std::string windowName(Display* display, Window window) {
    static Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    static Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string result;
    if (XGetWindowProperty(display, window, netName, 0, 256, False, utf8, &type, &format, &items,
                           &after, &data) == Success &&
        data != nullptr) {
        result.assign(reinterpret_cast<char*>(data), items);
        XFree(data);
        return result;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) {
        result = name;
        XFree(name);
    }
    return result;
}

Window findNamed(Display* display, Window under, const std::string& name) {
    if (windowName(display, under) == name) {
        return under;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) {
        return 0;
    }
    Window found = 0;
    for (unsigned i = count; i > 0 && found == 0; --i) {
        found = findNamed(display, children[i - 1], name);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

}  // namespace

bool waitUntil(const std::function<bool()>& condition, double seconds) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (condition()) {
            return true;
        }
        if (secondsSince(start) > seconds) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool startChild(ChildProcess& child, const std::vector<std::string>& command,
                const std::string& directory, const std::string& display,
                const std::string& logPath) {
    child = ChildProcess{};
    std::vector<char*> argv;
    for (const std::string& part : command) {
        argv.push_back(const_cast<char*>(part.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        setsid();
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        int nothing = open("/dev/null", O_RDONLY);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        if (nothing >= 0) {
            dup2(nothing, 0);
        }
        if (!directory.empty() && chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        if (display.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", display.c_str(), 1);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    child.pid = pid;
    return true;
}

bool waitForExit(ChildProcess& child, double seconds) {
    return waitUntil([&] { return collect(child, false); }, seconds);
}

void stopChild(ChildProcess& child) {
    if (child.pid == 0 || collect(child, false)) {
        return;
    }
    kill(-child.pid, SIGTERM);
    if (!waitForExit(child, 5.0)) {
        kill(-child.pid, SIGKILL);
        collect(child, true);
    }
    // Whatever else the group started goes too.
    kill(-child.pid, SIGKILL);
}

bool runCommand(const std::vector<std::string>& command, const std::string& display) {
    ChildProcess child;
    if (!startChild(child, command, "", display, "/dev/null")) {
        return false;
    }
    if (!waitForExit(child, 20.0)) {
        stopChild(child);
        return false;
    }
    return child.exitStatus == 0;
}

XSession::~XSession() {
    if (display != nullptr) {
        XCloseDisplay(display);
    }
    stopChild(windowManager);
    stopChild(server);
}

bool XSession::start(const std::string& logDirectory, const std::string& screen,
                     const std::vector<std::string>& serverOptions) {
    std::vector<std::string> command = {"Xvfb",    "-noreset", "-nolisten", "tcp",
                                        "-screen", "0",        screen};
    command.insert(command.end(), serverOptions.begin(), serverOptions.end());
    return startServer(logDirectory, command, logDirectory + "/xvfb.log");
}

bool XSession::startWithTwoMonitors(const std::string& logDirectory, int width, int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // Xvfb has one output only; the dummy driver of Xorg has several, and the second is
    // switched on beside the first.
    const std::string config = logDirectory + "/xorg.conf";
    std::ofstream(config) << "Section \"Device\"\n  Identifier \"card\"\n  Driver \"dummy\"\n"
                             "  VideoRam 256000\nEndSection\n"
                             "Section \"Monitor\"\n  Identifier \"monitor\"\n"
                             "  HorizSync 5.0-1000.0\n  VertRefresh 5.0-200.0\nEndSection\n"
                             "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"card\"\n"
                             "  Monitor \"monitor\"\n  DefaultDepth 24\n"
                             "  SubSection \"Display\"\n    Depth 24\n    Virtual "
                          << 2 * width << " " << height << "\n  EndSubSection\nEndSection\n";
    const std::string log = logDirectory + "/xorg.log";
    if (!startServer(logDirectory,
                     {"Xorg", "-config", config, "-logfile", log, "-noreset", "-nolisten", "tcp"},
                     logDirectory + "/xorg.out")) {
        return false;
    }
    if (!runCommand({"xrandr", "--output", "DUMMY0", "--mode", size}, displayName) ||
        !runCommand({"xrandr", "--addmode", "DUMMY1", size}, displayName) ||
        (size != "1024x768" &&
         !runCommand({"xrandr", "--addmode", "DUMMY1", "1024x768"}, displayName)) ||
        !runCommand({"xrandr", "--output", "DUMMY1", "--mode", size, "--right-of", "DUMMY0"},
                    displayName)) {
        return false;
    }
    // Both monitors show a picture before anything is started on them.
    return waitUntil([&] { return activeMonitors() == 2; }, 20.0);
}

int XSession::activeMonitors() {
    // The full query, not the current configuration: it has the server probe its outputs, and
    // until then clients are told of the first monitor only.
    XRRScreenResources* resources = XRRGetScreenResources(display, DefaultRootWindow(display));
    if (resources == nullptr) {
        return 0;
    }
    int active = 0;
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (crtc != nullptr) {
            active += crtc->mode != None ? 1 : 0;
            XRRFreeCrtcInfo(crtc);
        }
    }
    XRRFreeScreenResources(resources);
    return active;
}

std::string XSession::monitorLayout() {
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources == nullptr || !XGetWindowAttributes(display, root, &attributes)) {
        return "unknown";
    }
    std::string layout =
        std::to_string(attributes.width) + "x" + std::to_string(attributes.height) + ":";
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (crtc != nullptr && crtc->mode != None) {
            layout += " " + std::to_string(crtc->width) + "x" + std::to_string(crtc->height) + "+" +
                      std::to_string(crtc->x) + "+" + std::to_string(crtc->y);
        }
        if (crtc != nullptr) {
            XRRFreeCrtcInfo(crtc);
        }
    }
    XRRFreeScreenResources(resources);
    return layout;
}

bool XSession::clientResources(pid_t pid, std::map<std::string, long>& counts) {
    counts.clear();
    XResClientIdSpec every = {0, XRES_CLIENT_ID_PID_MASK};
    long idCount = 0;
    XResClientIdValue* ids = nullptr;
    if (XResQueryClientIds(display, 1, &every, &idCount, &ids) != Success) {
        return false;
    }
    bool read = true;
    for (long i = 0; i < idCount; ++i) {
        if (XResGetClientPid(&ids[i]) != pid) {
            continue;
        }
        int typeCount = 0;
        XResType* types = nullptr;
        // The client's id is the value's first member.
        const XID client = reinterpret_cast<const XResClientIdSpec*>(&ids[i])->client;
        if (!XResQueryClientResources(display, client, &typeCount, &types)) {
            read = false;
            continue;
        }
        for (int t = 0; t < typeCount; ++t) {
            char* name = XGetAtomName(display, types[t].resource_type);
            counts[name != nullptr ? name : "?"] += long(types[t].count);
            XFree(name);
        }
        XFree(types);
    }
    XResClientIdsDestroy(idCount, ids);
    return read;
}

bool XSession::startServer(const std::string& logDirectory, std::vector<std::string> command,
                           const std::string& serverLog) {
    XSetErrorHandler(ignoreXErrors);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return false;
    }
    // The server picks a free display itself and writes its number to the pipe.
    fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);
    command.insert(command.begin() + 1, {"-displayfd", std::to_string(pipeEnds[1])});
    bool started = startChild(server, command, "", "", serverLog);
    close(pipeEnds[1]);
    if (!started) {
        close(pipeEnds[0]);
        return false;
    }
    std::string number;
    char c = 0;
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(pipeEnds[0]);
    if (number.empty()) {
        return false;
    }
    displayName = ":" + number;
    display = XOpenDisplay(displayName.c_str());
    if (display == nullptr) {
        return false;
    }
    if (!startChild(windowManager, {"openbox"}, "", displayName, logDirectory + "/openbox.log")) {
        return false;
    }
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    return waitUntil(
        [&] {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                               AnyPropertyType, &type, &format, &items, &after, &data);
            if (data != nullptr) {
                XFree(data);
            }
            return items > 0;
        },
        20.0);
}

bool XSession::addDisplayMode(int width, int height) {
    Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    if (resources == nullptr || resources->noutput == 0) {
        return false;
    }
    // The timings of a common 60 Hz mode; Xvfb shows any mode it is given.
    const std::string name = std::to_string(width) + "x" + std::to_string(height);
    XRRModeInfo mode = {};
    mode.width = unsigned(width);
    mode.height = unsigned(height);
    mode.dotClock = 63500000;
    mode.hSyncStart = unsigned(width) + 48;
    mode.hSyncEnd = unsigned(width) + 152;
    mode.hTotal = unsigned(width) + 304;
    mode.vSyncStart = unsigned(height) + 3;
    mode.vSyncEnd = unsigned(height) + 7;
    mode.vTotal = unsigned(height) + 30;
    mode.name = const_cast<char*>(name.c_str());
    mode.nameLength = unsigned(name.size());
    RRMode id = XRRCreateMode(display, root, &mode);
    XRRAddOutputMode(display, resources->outputs[0], id);
    XRRFreeScreenResources(resources);
    XSync(display, False);
    return id != None;
}

bool XSession::displayMode(int& width, int& height) {
    XRRScreenResources* resources =
        XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr) {
        return false;
    }
    bool found = false;
    for (int i = 0; i < resources->ncrtc && !found; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (crtc != nullptr && crtc->mode != None) {
            width = int(crtc->width);
            height = int(crtc->height);
            found = true;
        }
        if (crtc != nullptr) {
            XRRFreeCrtcInfo(crtc);
        }
    }
    XRRFreeScreenResources(resources);
    return found;
}

Window XSession::findWindow(const std::string& name) {
    XSync(display, False);
    return findNamed(display, DefaultRootWindow(display), name);
}

bool XSession::answerBox(const std::string& title, const char* key, double seconds) {
    Window box = waitForWindow(title, seconds);
    if (box == 0) {
        return false;
    }
    // A box can be on the screen a moment before it takes keys, and a key sent then is lost on a
    // loaded machine; the answer is sent again until the box has gone.
    for (int attempt = 0; attempt < 15; ++attempt) {
        if (!xdotool({"key", "--window", std::to_string(box), key})) {
            return findWindow(title) == 0;
        }
        if (waitUntil([&] { return findWindow(title) == 0; }, 2.0)) {
            return true;
        }
    }
    return false;
}

bool XSession::closeBox(const std::string& title, double seconds) {
    Window box = waitForWindow(title, seconds);
    if (box == 0) {
        return false;
    }
    // The window manager answers the request by asking the box's client to close it
    // (WM_DELETE_WINDOW); like a key, the request is sent again until the box has gone.
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = box;
    request.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = CurrentTime;
    request.xclient.data.l[1] = 2;  // the request comes from a pager or a person's tool
    for (int attempt = 0; attempt < 15; ++attempt) {
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &request);
        XFlush(display);
        if (waitUntil([&] { return findWindow(title) == 0; }, 2.0)) {
            return true;
        }
    }
    return false;
}

Window XSession::waitForWindow(const std::string& name, double seconds) {
    Window found = 0;
    waitUntil([&] { return (found = findWindow(name)) != 0; }, seconds);
    return found;
}

bool XSession::windowPlace(Window window, WindowPlace& place) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        return false;
    }
    Window root = DefaultRootWindow(display);
    Window child = 0;
    if (!XTranslateCoordinates(display, window, root, 0, 0, &place.x, &place.y, &child)) {
        return false;
    }
    place.width = attributes.width;
    place.height = attributes.height;
    // The frame is the ancestor that is a child of the root.
    Window frame = window;
    for (;;) {
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, frame, &root, &parent, &children, &count)) {
            return false;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root) {
            break;
        }
        frame = parent;
    }
    XWindowAttributes frameAttributes;
    if (!XGetWindowAttributes(display, frame, &frameAttributes)) {
        return false;
    }
    place.frameX = frameAttributes.x;
    place.frameY = frameAttributes.y;
    place.frameWidth = frameAttributes.width + 2 * frameAttributes.border_width;
    place.frameHeight = frameAttributes.height + 2 * frameAttributes.border_width;
    return true;
}

bool XSession::hasFocus(Window window) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == window;
}

std::string XSession::windowClass(Window window) {
    XClassHint hint = {};
    if (!XGetClassHint(display, window, &hint)) {
        return "";
    }
    std::string result = hint.res_class != nullptr ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    return result;
}

bool XSession::windowIcon(Window window, int& width, int& height,
                          std::vector<std::uint32_t>& argb) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    if (XGetWindowProperty(display, window, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) != Success ||
        data == nullptr) {
        return false;
    }
    // Format 32 comes as longs, whatever their width.
    const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
    bool found = false;
    if (format == 32 && count >= 2) {
        width = int(values[0]);
        height = int(values[1]);
        const unsigned long pixels = (unsigned long)width * (unsigned long)height;
        if (width > 0 && height > 0 && count >= 2 + pixels) {
            argb.assign(values + 2, values + 2 + pixels);
            found = true;
        }
    }
    XFree(data);
    return found;
}

bool XSession::capture(Window window, RgbImage& image) {
    // From the screen itself, where the window's client area is shown.
    WindowPlace place;
    if (!windowPlace(window, place) || place.width <= 0 || place.height <= 0) {
        return false;
    }
    return captureScreen(place.x, place.y, place.width, place.height, image);
}

bool XSession::drawingGoesOn(Window window, double seconds) {
    RgbImage first;
    if (!waitUntil([&] { return capture(window, first); }, seconds)) {
        return false;
    }
    return waitUntil(
        [&] {
            RgbImage later;
            return capture(window, later) && meanDifference(first, later) > 1.0;
        },
        seconds);
}

bool XSession::captureScreen(int x, int y, int width, int height, RgbImage& image) {
    XImage* pixels = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width),
                               unsigned(height), AllPlanes, ZPixmap);
    if (pixels == nullptr) {
        return false;
    }
    image.width = width;
    image.height = height;
    image.pixels.assign(std::size_t(width) * height * 3, 0);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            unsigned long pixel = XGetPixel(pixels, column, row);
            float* out = &image.pixels[(std::size_t(row) * width + column) * 3];
            out[0] = float((pixel & pixels->red_mask) >> 16);
            out[1] = float((pixel & pixels->green_mask) >> 8);
            out[2] = float(pixel & pixels->blue_mask);
        }
    }
    XDestroyImage(pixels);
    return true;
}

bool XSession::cursorHidden() {
    XFixesCursorImage* cursor = XFixesGetCursorImage(display);
    if (cursor == nullptr) {
        return false;
    }
    bool hidden = true;
    for (int i = 0; i < cursor->width * cursor->height; ++i) {
        if ((cursor->pixels[i] >> 24) != 0) {
            hidden = false;
        }
    }
    XFree(cursor);
    return hidden;
}

bool XSession::xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runCommand(command, displayName);
}

Window XSession::showOrdinaryWindow(const std::string& name, bool fullscreen) {
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 100, 320, 240, 0,
                            WhitePixel(display, 0), WhitePixel(display, 0));
    XStoreName(display, window, name.c_str());
    if (fullscreen) {
        Atom state = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&state), 1);
    }
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

void XSession::setScreenSaverTimeout(int seconds) {
    XSetScreenSaver(display, seconds, 0, DontPreferBlanking, AllowExposures);
    XSync(display, False);
}

bool XSession::screenSaverState(bool& on, unsigned long& idleMilliseconds) {
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (info == nullptr) {
        return false;
    }
    bool known = XScreenSaverQueryInfo(display, DefaultRootWindow(display), info) != 0;
    on = info->state == ScreenSaverOn;
    idleMilliseconds = info->idle;
    XFree(info);
    return known;
}

double processorSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces; the fields after it are plain numbers.
    std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1.0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long ticks = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14 || index == 15) {
            ticks += std::stol(field);
        }
    }
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

std::string programPath() {
    return GLIMMERDALE_PROGRAM;
}

std::string freshTempDirectory(std::string name) {
    std::replace(name.begin(), name.end(), '/', '_');
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("glimmerdale_" + name + "_" + std::to_string(getpid())))
                                 .string();
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

void ProgramRun::makeDirectory(const std::string& name) {
    directory = freshTempDirectory(name);
    log = directory + ".log";
    std::filesystem::remove(log);
}

void ProgramRun::removeFiles() const {
    std::filesystem::remove_all(directory);
    std::filesystem::remove(log);
}

bool ProgramRun::start(const XSession& session, const std::string& name,
                       const std::vector<std::string>& arguments) {
    makeDirectory(name);
    return startAgain(session, arguments);
}

bool ProgramRun::startAgain(const XSession& session, const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {programPath()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return startChild(process, command, directory, session.displayName, log);
}

bool ProgramRun::answerStartQuestion(XSession& session, const char* key) {
    return session.answerBox("Start FullScreen?", key, 30.0);
}

std::vector<std::string> ProgramRun::files() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}
