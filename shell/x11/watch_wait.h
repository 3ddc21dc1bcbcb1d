// The wait of a surface that watches its X windows on a connection of its own, beside SDL's.
#pragma once

#include <X11/Xlib.h>

// True when the run is to end: SIGTERM, SIGINT or SIGHUP came, or SDL's own quit. When `wait` and
// nothing is pending on the watch, first waits on its connection for at most `milliseconds`, a
// short while so that a signal is still seen soon. SDL's other events are taken and passed over.
bool waitOnWatchForEnd(Display* watch, bool wait, int milliseconds);
