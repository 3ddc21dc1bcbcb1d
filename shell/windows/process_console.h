// A Windows program's standard output and error: a program of the desktop's subsystem has none
// of its own, so when it is started from a console it writes to that console, and where its
// output is redirected (a pipe, a file) it keeps that.
#pragma once

// Attaches to the console of the process that started the program, if it has one, for the
// standard streams that are not redirected already.
void attachParentConsole();
