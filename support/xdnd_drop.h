// Dropping files on a window as a file manager does: the X drag-and-drop protocol spoken from a
// source window of the test's own, on a connection of its own, with the files offered as a
// text/uri-list.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

// Drags the paths over the window's middle and drops them there, then serves the drop's data and
// waits for the window to say it has finished. An empty text, or what went wrong.
std::string dropFilesOnWindow(const std::string& displayName, Window target,
                              const std::vector<std::string>& paths, double seconds);
