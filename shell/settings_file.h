// The settings file: the run's choices kept between runs, one "name = value" a line, each named as
// its long option is ("max-fps = 30"), beside "photos = PATH" and "start = desktop". The command
// line is read over it, so an option given there wins; the screen-saver mode reads it too.
#pragma once

#include <cstdio>
#include <string>

#include "shell/command_line.h"

// Reads the settings at path into line. Each line that cannot be taken is told on errors with the
// file and its number, and the others are taken. False, telling nothing, when the file cannot be
// opened.
bool readSettingsFile(const std::string& path, CommandLine& line, std::FILE* errors);

// The run's choices: the settings file (the one --config names, else the usual one unless
// --no-config is given), then the command line over it; PATHs given there replace the file's
// photographs. False on a wrong option or value, or a --config file that cannot be read, each
// told on errors.
bool readRunChoices(int argc, char** argv, CommandLine& line, std::FILE* errors);
