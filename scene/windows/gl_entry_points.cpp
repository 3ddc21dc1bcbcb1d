// Windows' opengl32 exports OpenGL 1.1 alone; what the scene uses beyond it where the context
// offers it (the shaders, the framebuffer of a reduced frame, the second texture unit) is reached
// through the context with wglGetProcAddress. Each entry point here finds the driver's on its first
// call, made with the context current, as the scene makes every one; the rest of the program calls
// them as on any other platform.
#include <windows.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

namespace {

// The driver's function of the name, or of the extension it came from (Wine's opengl32 gives
// glMultiTexCoord2f by its ARB name alone); null where the context has neither.
template <typename Function>
Function driverFunction(const char* name) {
    PROC found = wglGetProcAddress(name);
    for (const char* suffix : {"ARB", "EXT"}) {
        if (found != nullptr) {
            break;
        }
        char extensionName[64];
        std::snprintf(extensionName, sizeof extensionName, "%s%s", name, suffix);
        found = wglGetProcAddress(extensionName);
    }
    return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

}  // namespace

// One entry point: its driver's function, found once, called with the same arguments.
#define GL_ENTRY(returnType, name, parameters, arguments)               \
    extern "C" returnType APIENTRY name parameters {                    \
        using Function = returnType(APIENTRY*) parameters;              \
        static const Function driver = driverFunction<Function>(#name); \
        return driver arguments;                                        \
    }

GL_ENTRY(void, glActiveTexture, (GLenum texture), (texture))
GL_ENTRY(void, glMultiTexCoord2f, (GLenum target, GLfloat s, GLfloat t), (target, s, t))
GL_ENTRY(GLuint, glCreateShader, (GLenum type), (type))
GL_ENTRY(void, glShaderSource,
         (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length),
         (shader, count, string, length))
GL_ENTRY(void, glCompileShader, (GLuint shader), (shader))
GL_ENTRY(void, glGetShaderiv, (GLuint shader, GLenum pname, GLint* params), (shader, pname, params))
GL_ENTRY(void, glDeleteShader, (GLuint shader), (shader))
GL_ENTRY(GLuint, glCreateProgram, (), ())
GL_ENTRY(void, glAttachShader, (GLuint program, GLuint shader), (program, shader))
GL_ENTRY(void, glLinkProgram, (GLuint program), (program))
GL_ENTRY(void, glGetProgramiv, (GLuint program, GLenum pname, GLint* params),
         (program, pname, params))
GL_ENTRY(void, glUseProgram, (GLuint program), (program))
GL_ENTRY(void, glDeleteProgram, (GLuint program), (program))
GL_ENTRY(GLint, glGetUniformLocation, (GLuint program, const GLchar* name), (program, name))
GL_ENTRY(void, glUniform1f, (GLint location, GLfloat v0), (location, v0))
GL_ENTRY(void, glUniform1i, (GLint location, GLint v0), (location, v0))
GL_ENTRY(void, glUniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2),
         (location, v0, v1, v2))
GL_ENTRY(void, glGenFramebuffers, (GLsizei n, GLuint* framebuffers), (n, framebuffers))
GL_ENTRY(void, glBindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer))
GL_ENTRY(void, glFramebufferTexture2D,
         (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),
         (target, attachment, textarget, texture, level))
GL_ENTRY(GLenum, glCheckFramebufferStatus, (GLenum target), (target))
GL_ENTRY(void, glDeleteFramebuffers, (GLsizei n, const GLuint* framebuffers), (n, framebuffers))
