#define GL_GLEXT_PROTOTYPES 1
#include "scene/stretch_program.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "scene/gl_version.h"

namespace {

// The quad is given in clip coordinates already, so no matrix is applied. The coordinate is
// interpolated the ordinary way, with perspective (w is 1 everywhere, so it makes no difference to
// the picture): llvmpipe draws a textured quad that covers the view on its fast 8-bit path only
// for a coordinate interpolated so.
const char* const vertexSource = R"(#version 110
varying vec2 frameCoordinate;
void main() {
    frameCoordinate = gl_MultiTexCoord0.st;
    gl_Position = gl_Vertex;
}
)";
const char* const fragmentSource = R"(#version 110
uniform sampler2D frame;
varying vec2 frameCoordinate;
void main() {
    gl_FragColor = texture2D(frame, frameCoordinate);
}
)";

// GLSL came with OpenGL 2.0; asking first keeps an older GL from logging a failed compile.
bool hasGlsl() {
    return glMajorVersion() >= 2;
}

GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    if (shader == 0) {
        return 0;
    }
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

unsigned buildStretchProgram() {
    if (!hasGlsl()) {
        return 0;
    }
    GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexSource);
    if (vertex == 0) {
        return 0;
    }
    GLuint fragment = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    if (program != 0) {
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
    }
    // The program keeps the compiled code; the shader objects are no longer needed.
    glDeleteShader(fragment);
    glDeleteShader(vertex);
    if (program == 0) {
        return 0;
    }
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        glDeleteProgram(program);
        return 0;
    }
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "frame"), 0);
    glUseProgram(0);
    return program;
}

void allocateStretchedTexture(int width, int height) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
}
