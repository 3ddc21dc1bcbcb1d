// The program's modal message boxes; each blocks until dismissed and needs no window of ours.
#pragma once

// Asks "Would You Like To Run In Fullscreen Mode?": true for Yes (Return answers Yes) and when
// no box can be shown; No, Escape and a box closed by the window manager mean a window. A
// termination signal while it is up ends the run with status 0, as a close request would.
bool askFullscreenQuestion();
// A box with the caption "Error", the warning icon and one OK button; the text also goes to
// standard error as one line "glimmerdale: ...". A termination signal while it is up ends the
// run at once with exitStatusIfEnded, the status the run would have had.
void showErrorBox(const char* text, int exitStatusIfEnded);
