// The compositor's idle inhibitor (zwp_idle_inhibit_manager_v1) on a window of the program's own:
// while it lives, the compositor neither blanks nor locks the screen on that window's account.
// SDL makes one only where the session bus refused its call, so the program keeps its own beside
// the desktop's D-Bus call. One window at a time holds it.
#pragma once

struct SDL_Window;

// Holds the screen saver off on the window's surface; nothing where the compositor has no such
// protocol or the window is not on Wayland. Holding again on the same window changes nothing.
void inhibitIdleOn(SDL_Window* window);
// Lets the compositor go idle again; before the window's surface goes.
void releaseIdleInhibitor();
