// The screen saver's settings dialog (/c): the photo folder and the frame rate, read from the
// settings file and written back to it on OK, after the values are checked as the options'.
#pragma once

#include <windows.h>

// Shows the dialog, owned by owner (null: none); the exit status: 0, or 1 when the settings file
// could not be written.
int showSaverSettingsDialog(HWND owner);
