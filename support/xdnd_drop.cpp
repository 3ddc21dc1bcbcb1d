#include "support/xdnd_drop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

constexpr long xdndVersion = 5;

struct DropAtoms {
    Atom aware, enter, position, status, drop, finished, selection, actionCopy, uriList;
};

DropAtoms internDropAtoms(Display* display) {
    return {
        XInternAtom(display, "XdndAware", False),     XInternAtom(display, "XdndEnter", False),
        XInternAtom(display, "XdndPosition", False),  XInternAtom(display, "XdndStatus", False),
        XInternAtom(display, "XdndDrop", False),      XInternAtom(display, "XdndFinished", False),
        XInternAtom(display, "XdndSelection", False), XInternAtom(display, "XdndActionCopy", False),
        XInternAtom(display, "text/uri-list", False)};
}

// A file URI as file managers write them: every byte outside the unreserved set and '/' escaped.
std::string fileUri(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~' ||
                           c == '/';
        if (plain) {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

void sendDropMessage(Display* display, Window target, Atom type, const long (&data)[5]) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i) {
        event.xclient.data.l[i] = data[i];
    }
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

// Answers a request for the drop's data with the list of URIs.
void serveSelection(Display* display, const XSelectionRequestEvent& request, const DropAtoms& atoms,
                    const std::string& uris) {
    XEvent reply = {};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    if (request.target == atoms.uriList && request.property != None) {
        XChangeProperty(display, request.requestor, request.property, atoms.uriList, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(uris.data()),
                        int(uris.size()));
        reply.xselection.property = request.property;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
}

// Handles the source's events until done says so or the time is up; false when it is up.
bool serveUntil(Display* display, const DropAtoms& atoms, const std::string& uris, double seconds,
                const std::function<bool(const XEvent&)>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionRequest) {
                serveSelection(display, event.xselectionrequest, atoms, uris);
            } else if (done(event)) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::string dropWith(Display* display, Window source, Window target,
                     const std::vector<std::string>& paths, double seconds) {
    const DropAtoms atoms = internDropAtoms(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, target, atoms.aware, 0, 1, False, XA_ATOM, &type, &format,
                           &count, &after, &data) != Success ||
        data == nullptr || count == 0) {
        if (data != nullptr) {
            XFree(data);
        }
        return "the window does not take drops (no XdndAware)";
    }
    const long version = std::min(xdndVersion, long(*reinterpret_cast<unsigned long*>(data)));
    XFree(data);

    std::string uris;
    for (const std::string& path : paths) {
        uris += fileUri(path) + "\r\n";
    }
    XSetSelectionOwner(display, atoms.selection, source, CurrentTime);
    sendDropMessage(display, target, atoms.enter,
                    {long(source), version << 24, long(atoms.uriList), 0, 0});
    XWindowAttributes attributes;
    XGetWindowAttributes(display, target, &attributes);
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, target, attributes.root, attributes.width / 2,
                          attributes.height / 2, &x, &y, &child);
    sendDropMessage(
        display, target, atoms.position,
        {long(source), 0, (long(x) << 16) | long(y), CurrentTime, long(atoms.actionCopy)});
    bool accepted = false;
    if (!serveUntil(display, atoms, uris, seconds, [&](const XEvent& event) {
            if (event.type != ClientMessage || event.xclient.message_type != atoms.status) {
                return false;
            }
            accepted = (event.xclient.data.l[1] & 1) != 0;
            return true;
        })) {
        return "no XdndStatus came";
    }
    if (!accepted) {
        return "the window refused the drop";
    }
    sendDropMessage(display, target, atoms.drop, {long(source), 0, CurrentTime, 0, 0});
    if (!serveUntil(display, atoms, uris, seconds, [&](const XEvent& event) {
            return event.type == ClientMessage && event.xclient.message_type == atoms.finished;
        })) {
        return "no XdndFinished came";
    }
    return "";
}

}  // namespace

std::string dropFilesOnWindow(const std::string& displayName, Window target,
                              const std::vector<std::string>& paths, double seconds) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (display == nullptr) {
        return "cannot open " + displayName;
    }
    const Window source =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const std::string failure = dropWith(display, source, target, paths, seconds);
    XDestroyWindow(display, source);
    XCloseDisplay(display);
    return failure;
}
