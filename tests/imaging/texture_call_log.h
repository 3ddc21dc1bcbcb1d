// A log of the texture calls the picture loader makes. The test binary is linked with --wrap for
// each function in texture_call_log.cpp, so the library's calls pass through here on their way to
// Mesa.
#pragma once

#include <string>
#include <vector>

struct TextureCall {
    std::string name;          // the function, e.g. "glTexParameteri"
    std::vector<double> args;  // its arguments as numbers; pointers as 1 when set, 0 when null
};

void startTextureLog();
std::vector<TextureCall> stopTextureLog();

// For readable failures: "glTexParameteri(3553, 10242, 10496)".
std::string describe(const TextureCall& call);
