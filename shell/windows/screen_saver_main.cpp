// The entry of Glimmerdale.scr, the Windows screen saver: the arguments Windows gives it
// (shell/saver_arguments.h), the settings file that its dialog writes and the program reads, then
// the program's one run, full screen over every monitor or inside the preview's pane. Errors go to
// a message box, and to the console it was started from, if any.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "shell/command_line.h"
#include "shell/program.h"
#include "shell/saver_arguments.h"
#include "shell/settings_file.h"
#include "shell/windows/process_console.h"
#include "shell/windows/saver_settings_dialog.h"

namespace {

void tellRefusal(const std::string& why) {
    const std::string text = why + "\n\n" + saverUsage();
    std::fprintf(stderr, "Glimmerdale.scr: %s\n", why.c_str());
    MessageBoxA(nullptr, text.c_str(), "Glimmerdale", MB_OK | MB_ICONWARNING);
}

// The run's choices from the settings file alone: Windows gives a screen saver no options.
bool readSaverChoices(CommandLine& line) {
    char name[] = "Glimmerdale.scr";
    char* arguments[] = {name, nullptr};
    return readRunChoices(1, arguments, line, stderr);
}

}  // namespace

int main(int argc, char** argv) {
    attachParentConsole();
    const SaverRequest request = readSaverArguments(argc, argv);
    switch (request.action) {
        case SaverAction::Refused:
            tellRefusal(request.refusal);
            return commandLineMisused;
        case SaverAction::Help:
            std::fputs(saverUsage().c_str(), stdout);
            std::fflush(stdout);
            return 0;
        case SaverAction::Configure:
            return showSaverSettingsDialog(reinterpret_cast<HWND>(std::uintptr_t(request.window)));
        case SaverAction::Show:
        case SaverAction::Preview:
            break;
    }
    CommandLine line;
    if (!readSaverChoices(line)) {
        return commandLineMisused;
    }
    RunOptions& options = line.options;
    if (request.action == SaverAction::Preview) {
        options.drawIntoForeignWindow = true;
        options.foreignWindowId = static_cast<unsigned long>(request.window);
    } else {
        options.screenSaverShown = true;
    }
    return runProgram(options);
}
