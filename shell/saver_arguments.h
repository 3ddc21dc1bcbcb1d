// The arguments Windows gives a screen saver: /s to show it, /p HWND (or /p:HWND) to draw its
// preview in that window, /c (or /c:HWND, the settings dialog's owner) and none to open its
// settings, in either case and with a dash for the slash too; /? asks for the help.
#pragma once

#include <string>

enum class SaverAction {
    Show,       // /s: full screen on every monitor until the user moves
    Preview,    // /p HWND: inside the pane of that window until it goes
    Configure,  // /c, or nothing: the settings dialog
    Help,       // /?: what the arguments are
    Refused,    // anything else: the one line in refusal says why
};

struct SaverRequest {
    SaverAction action = SaverAction::Configure;
    unsigned long long window = 0;  // /p's pane, /c's owner; 0 where none is named
    std::string refusal;            // why the arguments are refused; empty otherwise
};

// Reads the arguments after the program's name.
SaverRequest readSaverArguments(int argc, const char* const* argv);

// The lines of the saver's help, for a console or a box.
std::string saverUsage();
