#include "gl_call_log.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>

namespace {

constexpr int logCapacity = 4096;  // calls; more than a frame of 22 copies makes

GlCall logged[logCapacity];
int loggedCount = 0;
bool recording = false;

void note(const char* name, double a = 0, double b = 0, double c = 0, double d = 0) {
    if (recording && loggedCount < logCapacity) {
        logged[loggedCount++] = {name, {a, b, c, d}};
    }
}

}  // namespace

void startGlLog() {
    loggedCount = 0;
    recording = true;
}

std::vector<GlCall> stopGlLog() {
    recording = false;
    return std::vector<GlCall>(logged, logged + loggedCount);
}

std::string describe(const GlCall& call) {
    char text[160];
    std::snprintf(text, sizeof text, "%s(%.9g, %.9g, %.9g, %.9g)", call.name, call.args[0],
                  call.args[1], call.args[2], call.args[3]);
    return text;
}

// Each wrapper notes the call, then makes it.
extern "C" {

#define PASS_THROUGH(ret, name, params, args, ...) \
    ret __real_##name params;                      \
    ret __wrap_##name params {                     \
        note(#name __VA_OPT__(, ) __VA_ARGS__);    \
        return __real_##name args;                 \
    }

PASS_THROUGH(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h), x, y, w, h)
PASS_THROUGH(void, glMatrixMode, (GLenum mode), (mode), mode)
PASS_THROUGH(void, glLoadIdentity, (), ())
PASS_THROUGH(void, gluPerspective, (GLdouble fovy, GLdouble ratio, GLdouble zNear, GLdouble zFar),
             (fovy, ratio, zNear, zFar), fovy, ratio, zNear, zFar)
PASS_THROUGH(void, gluLookAt,
             (GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz,
              GLdouble ux, GLdouble uy, GLdouble uz),
             (ex, ey, ez, cx, cy, cz, ux, uy, uz), ex, ey, ez, uy)
PASS_THROUGH(void, glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a), r, g,
             b, a)
PASS_THROUGH(void, glClearDepth, (GLclampd depth), (depth), depth)
PASS_THROUGH(void, glEnable, (GLenum cap), (cap), cap)
PASS_THROUGH(void, glDisable, (GLenum cap), (cap), cap)
PASS_THROUGH(void, glDepthFunc, (GLenum func), (func), func)
PASS_THROUGH(void, glHint, (GLenum target, GLenum mode), (target, mode), target, mode)
PASS_THROUGH(void, glDrawBuffer, (GLenum mode), (mode), mode)
PASS_THROUGH(void, glClear, (GLbitfield mask), (mask), mask)
PASS_THROUGH(void, glFlush, (), ())
PASS_THROUGH(void, glPushMatrix, (), ())
PASS_THROUGH(void, glPopMatrix, (), ())
PASS_THROUGH(void, glRotatef, (GLfloat a, GLfloat x, GLfloat y, GLfloat z), (a, x, y, z), a, x, y,
             z)
PASS_THROUGH(void, glScalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), x, y, z)
PASS_THROUGH(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), x, y, z)
PASS_THROUGH(void, glFrontFace, (GLenum mode), (mode), mode)
PASS_THROUGH(void, glClipPlane, (GLenum plane, const GLdouble* e), (plane, e), plane, e[0], e[1],
             e[3])
PASS_THROUGH(void, glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a), r, g, b,
             a)
PASS_THROUGH(void, glBindTexture, (GLenum target, GLuint texture), (target, texture), target,
             texture)
PASS_THROUGH(void, glBegin, (GLenum mode), (mode), mode)
PASS_THROUGH(void, glEnd, (), ())
PASS_THROUGH(void, glTexCoord2f, (GLfloat s, GLfloat t), (s, t), s, t)
PASS_THROUGH(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), x, y, z)
PASS_THROUGH(void, glBlendFunc, (GLenum s, GLenum d), (s, d), s, d)
PASS_THROUGH(void, glCullFace, (GLenum mode), (mode), mode)

}  // extern "C"
