// The screen saver's two choices, the photo folder and the frame rate, as its settings dialog
// keeps them: in the settings file the program reads (shell/settings_file.h), so that the saver,
// the program and a hand-edited file agree. Writing them changes those lines alone.
#pragma once

#include <string>

struct RunOptions;

struct SaverSettings {
    std::string photoFolder;     // the photographs shown; empty: the built-in pictures
    int maxFramesPerSecond = 0;  // 0: at the display's refresh
};

// The choices a run read from the settings file: its first photograph path and its frame cap.
SaverSettings saverSettingsOf(const RunOptions& options);

// The settings file's text with the choices in place of its photos and max-fps lines (the first
// of each keeps its place, the others go; a choice left at its default has no line), every other
// line as it was, and a choice that had no line added at the end.
std::string withSaverSettings(const std::string& text, const SaverSettings& settings);
