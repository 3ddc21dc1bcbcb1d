#include "scene/gl_version.h"

#include <GL/gl.h>

#include <cstdio>

int glMajorVersion() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    return version != nullptr && std::sscanf(version, "%d", &major) == 1 ? major : 0;
}

int powerOfTwoAtLeast(int size) {
    int power = 1;
    while (power < size) {
        power *= 2;
    }
    return power;
}
