// The program's own events, the one way to post them, and the two values that steer the making
// of windows. Each event is tied to a window by its id, so the pump of that window alone takes
// it, after the events already waiting.
//
// Three requests end a window's pump; what follows tells them apart:
// - toggle (F1): requestFullscreenToggle posts WM_TOGGLEFULLSCREEN; its handler flips
//   fullscreenRequested and posts WM_QUIT, and the run makes the next window in the other
//   display mode.
// - quit (Escape): terminateApplication posts WM_QUIT and clears programLooping: no window follows.
// - close request (close button, Alt+F4, SDL_QUIT, and SIGTERM, SIGINT or SIGHUP, which
//   shell/termination_signals.h hands to the pump): answered like Escape by terminateApplication.
// WM_QUIT ends only the pump of the window it names; programLooping decides whether another comes.
#pragma once

#include <cstdint>

struct GLWindow;

extern std::uint32_t WM_TOGGLEFULLSCREEN;  // SDL event type; 0 until registerProgramEvents
extern std::uint32_t WM_QUIT;              // SDL event type; 0 until registerProgramEvents
extern int programLooping;                 // 1 while the run makes another window after this one
extern int fullscreenRequested;  // display mode of the next window: 1 full screen, 0 windowed

// Takes the two event types from SDL's video subsystem; false when it has none left.
bool registerProgramEvents();
// Queues an event of that type for the record's window.
void postWindowEvent(const GLWindow& record, std::uint32_t type);

// Queues the quit for the record's window and ends the making of windows after it.
void terminateApplication(GLWindow& record);
// Queues the display-mode toggle for the record's window.
void requestFullscreenToggle(GLWindow& record);
