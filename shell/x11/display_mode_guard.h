// The desktop's display mode kept safe by a helper process. A full-screen window changes the
// screen's mode, and SDL gives it back with the window; a run that ends any other way (a fatal X
// error, a signal that cannot be caught, a hang ended from outside) would leave the changed mode
// behind. The helper, forked before anything else runs into a session of its own (a kill of the
// program's whole process group spares it), records the screen before each change and puts it
// back when the program ends while a change is outstanding, however it ends.
// Process-wide state: the program's end of the line to the helper (guardLine,
// display_mode_guard.cpp).
#pragma once

// Forks the helper. False when it cannot be had; the run goes on without it.
bool startDisplayModeGuard();
// Called just before the screen's mode is changed: the helper records the screen as it is and
// answers, so that the record is taken before the change. Nothing happens without the helper.
void guardDisplayModeChange();
// SDL gave the desktop mode back with the window: the helper puts back whatever still differs from
// its record, forgets the record and answers. SDL's own return takes the screen to the size of the
// monitor it changed, which on a layout of several monitors leaves the others off the screen or
// switched off; the helper gives the screen its whole size and every monitor its place again.
void mendDisplayModeReturned();
