// The run's one policy for what the X server reports as going wrong, and the process-wide record
// it keeps (xErrorRecord, x_errors.cpp): the windows the program closed, and the windows of
// another program it draws in.
//
// A protocol error ends the run, as Xlib's own handler would, but without asking the server
// anything more. SDL's handler gives the display modes back from inside Xlib's error callback;
// when the error came while a reply was awaited (a swap to a window destroyed by another
// program), those requests wait for ever on that reply.
//
// Two kinds of error are passed over:
// - one that names a window the program has closed itself. SDL wakes its event wait with an event
//   sent to the window over a connection of its own, and the server may take that event only
//   after the window is gone (F1 closes it at once); the refusal is read back windows later. It
//   says nothing about the window that is shown.
// - one that names a watched window: a window of another program that the run draws in, or the
//   run's own window inside it. It means that window has gone; the surface that watches it ends
//   the run in its own words (watchedWindowLost).
// - one of the requests of one extension (RandR) while SDL gives the desktop its mode back: on a
//   layout of several monitors SDL puts a monitor back off the screen it has just shrunk, and the
//   display-mode guard mends the screen right after.
// A lost connection to the server ends the run with status 1 and one line.
#pragma once

// Replaces whatever handlers are installed; called before SDL's video subsystem starts, so that
// SDL keeps them to put back as it quits, and again once the subsystem is up, in place of SDL's.
// The desktop's mode comes back through the display-mode guard (shell/x11/display_mode_guard.h).
void endRunOnXErrors();
// For a helper process of the program's own that only reads the server: every error passed over.
void ignoreXErrors();

// The X window of a window the program has just made: errors naming it end the run again, should
// the server hand out a number it had given a closed window before.
void noteWindowMade(unsigned long xWindow);
// The X window of a window the program is about to destroy: errors naming it are passed over
// from now on, for the last closedWindowsRemembered windows closed.
void noteWindowClosing(unsigned long xWindow);
constexpr int closedWindowsRemembered = 256;
// Another resource of a closed window that the program frees itself (its colormap): errors naming
// it are passed over likewise, among the same closedWindowsRemembered.
void noteResourceFreed(unsigned long resource);

// A window whose loss the run watches for; up to watchedWindowsAtOnce at a time, 0 frees a place.
void watchWindow(int place, unsigned long xWindow);
constexpr int watchedWindowsAtOnce = 2;
// Whether an error has named one of the watched windows since it was watched.
bool watchedWindowLost();

// Refusals of the extension of that major opcode are passed over until passing over ends.
void passOverRequestsOf(int majorOpcode);
void endPassingOverRequests();

// Whether a protocol error that names resource ends the run.
bool xErrorEndsRun(unsigned long resource);
// How many protocol errors the run has passed over so far.
long passedOverXErrors();
