/*
 * Prints the reason and fails prepare() with commandLineMisused, the status exitStatus() gives as
 * well.
 */
#include "shell/windows/refused_surface.h"

#include <cstdio>

#include "shell/command_line.h"

bool RefusedSurface::prepare(int& status) {
    std::fprintf(stderr, "glimmerdale: %s\n", reason.c_str());
    status = commandLineMisused;
    return false;
}

int RefusedSurface::exitStatus() const {
    return commandLineMisused;
}
