// The seam between the shell and what only its window system has beyond SDL. On Linux there are
// two window systems behind it (shell/window_system.h: X11's in shell/x11/, Wayland's in
// shell/wayland/), one chosen at the run's start; a platform that has no such thing supplies
// nothing, and the rest of the shell never asks which platform it is on.
#pragma once

#include <memory>

class Surface;
struct RunOptions;
struct SDL_Window;

// What the platform makes of the process's start, before the command line is read: on Windows the
// console the program was started from, and help asked the Windows way (/?).
void takePlatformArguments(int& argc, char**& argv);
// Chooses, before anything connects, the window system the run shows on, from the session's
// displays, SDL_VIDEODRIVER and what the options need (shell/video_driver_choice.h); every call
// below then goes to it. False, with one line told, where the options need what the chosen one
// has not (--root on Wayland): the run then ends with the status of a wrong option. Until it is
// called the calls go to X11.
bool choosePlatform(const RunOptions& options);

// The display the run connects to, when the command line names one in place of the environment's
// (--display): before anything connects, and for the helpers the run starts too.
void useDisplayNamed(const char* name);

// SDL's hints for the platform's video driver and the platform's error policy: before the video
// system starts, so that SDL keeps that policy to put back as it quits, and again once it runs, in
// place of SDL's own (shell/x11/x_errors.h tells the policy).
void setPlatformVideoHints();
void takePlatformErrors();

// Whether the platform's display can be reached at all, and the one line a run without one gives.
bool displayReachable();
void reportNoDisplay();

// The desktop's display mode kept safe for a run that may change it, however the run ends: started
// first of all, while the process is alone; told just before each change, just before the window
// that holds a changed mode is destroyed (SDL gives the mode back with it), and after that, when
// the platform puts back whatever SDL's return left different from the desktop as it was.
void keepDesktopModeSafe();
void beforeDisplayModeChange();
void beforeDesktopModeReturns(SDL_Window* window);
void afterDesktopModeReturned();

// A window of the program's own was made, is about to be destroyed, or has been: late refusals
// that name a closed window are passed over, and what the window system holds for the window
// beyond what SDL frees with it is freed once it has gone.
void noteProgramWindowMade(SDL_Window* window);
void noteProgramWindowClosing(SDL_Window* window);
void noteProgramWindowDestroyed();

// Holds the screen saver off where SDL's refusal leaves a way of the window system's own open, as
// long as the window is shown (on Wayland the compositor's idle inhibitor on the window).
void holdScreenSaverOffFully(SDL_Window* window);
// Gives back what the platform's screen saver was refused beyond what SDL gives back when it
// allows the saver again.
void allowScreenSaverFully(SDL_Window* window);

// The surface that draws into a window of another program (options.foreignWindowId, 0 for the
// root window); null where the platform has none.
std::unique_ptr<Surface> makeForeignWindowSurface(const RunOptions& options);

// The surface that draws the desktop's live wallpaper, one window on each monitor (--wallpaper).
std::unique_ptr<Surface> makeWallpaperSurface(const RunOptions& options);
