// The program entry of the kaleidoscope: the run's choices from the settings file and the command
// line, then the run; the exit status is the run's. With no arguments and no settings file the
// run is the plain program.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "shell/command_line.h"
#include "shell/platform.h"
#include "shell/program.h"
#include "shell/settings_file.h"

namespace {

constexpr int unwrittenOutputStatus = 1;  // --help or --version could not be written

// The help and the version are all the program has to give: when standard output refuses them (a
// full disk, a closed pipe) the status says so, and standard error says why.
int statusAfterWriting(std::FILE* out) {
    const bool flushed = std::fflush(out) == 0;
    const int reason = errno;
    if (flushed && !std::ferror(out)) {
        return 0;
    }
    std::fprintf(stderr, "glimmerdale: cannot write to standard output: %s\n",
                 flushed ? "write error" : std::strerror(reason));
    return unwrittenOutputStatus;
}

}  // namespace

int main(int argc, char** argv) {
    takePlatformArguments(argc, argv);
    CommandLine line;
    if (!readRunChoices(argc, argv, line, stderr)) {
        return commandLineMisused;
    }
    if (line.helpWanted) {
        printUsage(stdout);
        return statusAfterWriting(stdout);
    }
    if (line.versionWanted) {
        printVersion(stdout);
        return statusAfterWriting(stdout);
    }
    return runProgram(line.options);
}
