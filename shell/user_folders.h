// Where the user keeps things, as the desktop's conventions name the folders: the settings file,
// the Pictures folder, and a path written from the home folder.
#pragma once

#include <string>

// $XDG_CONFIG_HOME/glimmerdale/glimmerdale.conf, or ~/.config/glimmerdale/glimmerdale.conf where
// XDG_CONFIG_HOME is unset or not absolute.
std::string usualSettingsFile();

// The Pictures folder that XDG_PICTURES_DIR names in the user's user-dirs.dirs, or ~/Pictures
// where it names none.
std::string picturesFolder();

// "~" and "~/..." from the home folder ($HOME); any other path as it is.
std::string fromHomeFolder(const std::string& path);
