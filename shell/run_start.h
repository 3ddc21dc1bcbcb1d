// What the run settles before its first window: the name the desktop shows for the program, the
// monitor it runs on and that monitor's size.
#pragma once

// The class of every window the program makes, which the menu entry names as its StartupWMClass:
// the entry's own id, so that docks and task bars put the window with its launcher.
constexpr const char* programWindowClass = "io.glimmerdale.Glimmerdale";

// Names the program to SDL, which passes the names on when it holds off the screen saver (the
// desktop's power settings list them). Must come before SDL starts.
void nameProgramToTheDesktop();

// Whether the monitor (SDL's display index) exists; writes the error line when it does not.
// Starts and stops SDL's video for the question when the video system is not running yet.
bool checkMonitorIndex(int monitorIndex);
// The size of the monitor's current mode, pixels. The video system must be running.
bool desktopSize(int displayIndex, int& width, int& height);
