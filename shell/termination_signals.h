// SIGTERM, SIGINT and SIGHUP (the terminal the program was started from went away) end the run
// the way a close request does: the window goes, the desktop gets its display mode back, and the
// exit status is 0. A run that does not end within a few seconds of the first signal is ended at
// once; another signal in the meantime changes nothing.
// Process-wide state: the record of the run's signals (runSignals, termination_signals.cpp).
#pragma once

// Installs the handlers before anything else of the run, so that SDL leaves them alone.
void catchTerminationSignals();
// True once after a termination signal came: the pump answers it with a close request.
bool takeTerminationRequest();
// Whether a signal came that takeTerminationRequest has not yet handed out.
bool terminationPending();
// After a signal, gives the orderly end that many seconds from now before the run is ended at
// once, in place of the few it has: the recorder's end finishes a file that may be large.
void extendTerminationGrace(unsigned seconds);

// While a modal box is up the program waits for its answer and for nothing else: a termination
// signal then ends the process at once with the exit status given, and the box, drawn by a child
// process, goes with it.
void beginModalBox(int exitStatusIfEnded);
void endModalBox();
