#include "texture_call_log.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <utility>

namespace {

std::vector<TextureCall> logged;
bool recording = false;

void note(const char* name, std::vector<double> args) {
    if (recording) {
        logged.push_back({name, std::move(args)});
    }
}

}  // namespace

void startTextureLog() {
    logged.clear();
    recording = true;
}

std::vector<TextureCall> stopTextureLog() {
    recording = false;
    return logged;
}

std::string describe(const TextureCall& call) {
    std::string text = call.name + "(";
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%s%.9g", i == 0 ? "" : ", ", call.args[i]);
        text += number;
    }
    return text + ")";
}

// Each wrapper notes the call, then makes it. A texture name is noted as 1 when it is set, so that
// the log does not depend on which names GL hands out.
extern "C" {

void __real_glGenTextures(GLsizei n, GLuint* names);
void __wrap_glGenTextures(GLsizei n, GLuint* names) {
    note("glGenTextures", {double(n)});
    __real_glGenTextures(n, names);
}

void __real_glBindTexture(GLenum target, GLuint texture);
void __wrap_glBindTexture(GLenum target, GLuint texture) {
    note("glBindTexture", {double(target), double(texture != 0)});
    __real_glBindTexture(target, texture);
}

void __real_glTexParameteri(GLenum target, GLenum name, GLint value);
void __wrap_glTexParameteri(GLenum target, GLenum name, GLint value) {
    note("glTexParameteri", {double(target), double(name), double(value)});
    __real_glTexParameteri(target, name, value);
}

void __real_glTexParameterf(GLenum target, GLenum name, GLfloat value);
void __wrap_glTexParameterf(GLenum target, GLenum name, GLfloat value) {
    note("glTexParameterf", {double(target), double(name), double(value)});
    __real_glTexParameterf(target, name, value);
}

void __real_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                         GLsizei height, GLint border, GLenum format, GLenum type,
                         const void* pixels);
void __wrap_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                         GLsizei height, GLint border, GLenum format, GLenum type,
                         const void* pixels) {
    note("glTexImage2D",
         {double(target), double(level), double(internalFormat), double(width), double(height),
          double(border), double(format), double(type), double(pixels != nullptr)});
    __real_glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}

GLint __real_gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                               GLenum format, GLenum type, const void* pixels);
GLint __wrap_gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                               GLenum format, GLenum type, const void* pixels) {
    note("gluBuild2DMipmaps",
         {double(target), double(internalFormat), double(width), double(height), double(format),
          double(type), double(pixels != nullptr)});
    return __real_gluBuild2DMipmaps(target, internalFormat, width, height, format, type, pixels);
}

void __real_glTexEnvf(GLenum target, GLenum name, GLfloat value);
void __wrap_glTexEnvf(GLenum target, GLenum name, GLfloat value) {
    note("glTexEnvf", {double(target), double(name), double(value)});
    __real_glTexEnvf(target, name, value);
}

void __real_glPixelStorei(GLenum name, GLint value);
void __wrap_glPixelStorei(GLenum name, GLint value) {
    note("glPixelStorei", {double(name), double(value)});
    __real_glPixelStorei(name, value);
}

void __real_glPushClientAttrib(GLbitfield mask);
void __wrap_glPushClientAttrib(GLbitfield mask) {
    note("glPushClientAttrib", {double(mask)});
    __real_glPushClientAttrib(mask);
}

void __real_glPopClientAttrib();
void __wrap_glPopClientAttrib() {
    note("glPopClientAttrib", {});
    __real_glPopClientAttrib();
}

}  // extern "C"
