// A log of the OpenGL and GLU calls the kaleidoscope library makes. The test binary is linked with
// --wrap for each function below, so the library's calls pass through here on their way to the
// real function; calls from inside Mesa or GLU themselves are not seen.
#pragma once

#include <string>
#include <vector>

struct GlCall {
    const char* name;  // the function, e.g. "glRotatef"
    double args[4];    // its first four arguments as numbers; missing ones 0
};

// Starts a fresh log; calls are kept only while recording.
void startGlLog();
// Stops recording and returns what was logged.
std::vector<GlCall> stopGlLog();

// For readable failures: "glRotatef(36, 0, 0, 1)".
std::string describe(const GlCall& call);
