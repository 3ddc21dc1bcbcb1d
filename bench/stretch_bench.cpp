// Stretch benchmark: what it costs to stretch a reduced frame over the view, alone, on the
// software renderer, for the program's own stretch (scene/scaled_view) and for the other ways of
// doing it that were tried: the conditions llvmpipe's 8-bit path asks for taken away one at a
// time (a depth buffer, sized RGBA textures or framebuffers, a coordinate without perspective),
// the fixed-function texture stage, other texture sizes, one big triangle, nearest texels,
// glBlitFramebuffer, and an untextured quad.
//
// The context has no depth buffer, as the program's windows have none. Prints Markdown table rows:
// processor ms of the stretch (the copy where there is one, and the drawing, to the end of its
// glFinish; median of 40) and ns for each pixel of the view, at the automatic render scale.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "scene/render_scale.h"
#include "scene/scaled_view.h"
#include "scene/stretch_program.h"
#include "support/offscreen_gl.h"

namespace {

constexpr int measuredStretches = 40;  // after a few not counted

double processorSeconds() {
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

enum class Kind { program, programCopied, fixedFunction, standIn, blit };
// Where the stand-in stretches to: the context's own buffer, or a framebuffer object.
enum class Target { viewBuffer, withDepth, sizedRgba };
enum class Shading { textureStage, stretchProgram, withoutPerspective };

struct Way {
    const char* name;
    Kind kind;
    GLenum internalFormat;  // of the stand-in's texture
    bool powerOfTwo;        // the stand-in's texture rounded up to powers of two
    bool triangle;          // one triangle over the view instead of a quad
    GLenum filter;          // GL_LINEAR, or GL_NEAREST
    bool textured;          // false: a flat quad, the floor of any stretch
    Target target;
    Shading shading;
};

const Way ways[] = {
    {"the program's stretch (GLSL 1.10; BGRA texture; no depth buffer; drawn into the texture)",
     Kind::program, 0, false, false, 0, true, Target::viewBuffer, Shading::stretchProgram},
    {"the program's stretch, the frame copied from the back buffer's corner", Kind::programCopied,
     0, false, false, 0, true, Target::viewBuffer, Shading::stretchProgram},
    {"the program, over a framebuffer with a depth buffer", Kind::standIn, GL_RGBA, false, false,
     GL_LINEAR, true, Target::withDepth, Shading::stretchProgram},
    {"the program, from a GL_RGBA8 texture", Kind::standIn, GL_RGBA8, false, false, GL_LINEAR, true,
     Target::viewBuffer, Shading::stretchProgram},
    {"the program, into a GL_RGBA8 framebuffer", Kind::standIn, GL_RGBA, false, false, GL_LINEAR,
     true, Target::sizedRgba, Shading::stretchProgram},
    {"GLSL 1.30 without perspective (the stretch before)", Kind::standIn, GL_RGBA, false, false,
     GL_LINEAR, true, Target::viewBuffer, Shading::withoutPerspective},
    {"the program, nearest texels (not linear)", Kind::standIn, GL_RGBA, false, false, GL_NEAREST,
     true, Target::viewBuffer, Shading::stretchProgram},
    {"the fixed-function texture stage", Kind::fixedFunction, 0, false, false, 0, true,
     Target::viewBuffer, Shading::textureStage},
    {"texture stage, GL_RGB8 texture", Kind::standIn, GL_RGB8, false, false, GL_LINEAR, true,
     Target::viewBuffer, Shading::textureStage},
    {"texture stage, power-of-two texture", Kind::standIn, GL_RGBA, true, false, GL_LINEAR, true,
     Target::viewBuffer, Shading::textureStage},
    {"texture stage, one big triangle", Kind::standIn, GL_RGBA, false, true, GL_LINEAR, true,
     Target::viewBuffer, Shading::textureStage},
    {"texture stage, nearest texels (not linear)", Kind::standIn, GL_RGBA, false, false, GL_NEAREST,
     true, Target::viewBuffer, Shading::textureStage},
    {"glBlitFramebuffer from a framebuffer object, linear", Kind::blit, GL_RGBA, false, false,
     GL_LINEAR, true, Target::withDepth, Shading::textureStage},
    {"untextured quad", Kind::standIn, GL_RGBA, false, false, GL_LINEAR, false, Target::viewBuffer,
     Shading::textureStage},
};

// The stretch program as it was before llvmpipe's 8-bit path was found: GLSL 1.30, with a
// coordinate interpolated without perspective, which that path does not take.
const char* const withoutPerspectiveVertex = R"(#version 130
noperspective out vec2 frameCoordinate;
void main() {
    frameCoordinate = gl_MultiTexCoord0.st;
    gl_Position = gl_Vertex;
}
)";
const char* const withoutPerspectiveFragment = R"(#version 130
uniform sampler2D frame;
noperspective in vec2 frameCoordinate;
void main() {
    gl_FragColor = texture2D(frame, frameCoordinate);
}
)";

GLuint buildWithoutPerspective() {
    GLuint program = glCreateProgram();
    const char* sources[] = {withoutPerspectiveVertex, withoutPerspectiveFragment};
    const GLenum types[] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    for (int k = 0; k < 2; ++k) {
        GLuint shader = glCreateShader(types[k]);
        glShaderSource(shader, 1, &sources[k], nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "frame"), 0);
    glUseProgram(0);
    return program;
}

GLuint makeTexture(GLenum internalFormat, GLenum filter, int width, int height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, nullptr);
    return texture;
}

int powerOfTwoAbove(int size) {
    int power = 1;
    while (power < size + 1) {
        power *= 2;
    }
    return power;
}

struct Framebuffer {
    GLuint name;
    GLuint colour;  // texture
    GLuint depth;   // renderbuffer, or 0
};

// A framebuffer object of that size: BGRA colour and a depth buffer, or sized RGBA colour alone.
Framebuffer makeFramebuffer(Target target, int width, int height) {
    Framebuffer framebuffer = {};
    if (target == Target::viewBuffer) {
        return framebuffer;
    }
    const bool withDepth = target == Target::withDepth;
    framebuffer.colour = makeTexture(withDepth ? GL_RGBA : GL_RGBA8, GL_NEAREST, width, height);
    glGenFramebuffers(1, &framebuffer.name);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.name);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, framebuffer.colour,
                           0);
    if (withDepth) {
        glGenRenderbuffers(1, &framebuffer.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, framebuffer.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  framebuffer.depth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return framebuffer;
}

void releaseFramebuffer(Framebuffer& framebuffer) {
    glDeleteFramebuffers(1, &framebuffer.name);
    glDeleteTextures(1, &framebuffer.colour);
    glDeleteRenderbuffers(1, &framebuffer.depth);
    framebuffer = {};
}

void drawStandIn(const Way& way, int drawnWidth, int drawnHeight, int textureWidth,
                 int textureHeight) {
    const float right = float(drawnWidth) / float(textureWidth);
    const float top = float(drawnHeight) / float(textureHeight);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, drawnWidth, drawnHeight);
    if (way.textured) {
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (way.triangle) {
        glBegin(GL_TRIANGLES);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(-1.0f, -1.0f);
        glTexCoord2f(2.0f * right, 0.0f);
        glVertex2f(3.0f, -1.0f);
        glTexCoord2f(0.0f, 2.0f * top);
        glVertex2f(-1.0f, 3.0f);
        glEnd();
    } else {
        drawViewQuad(right, top);
    }
    glDisable(GL_TEXTURE_2D);
}

double medianStretchMs(const Way& way, int width, int height) {
    const float scale = chooseRenderScale(0.0f, true, width, height);
    const int drawnWidth = scaledSide(width, scale);
    const int drawnHeight = scaledSide(height, scale);
    ScaledView view = {};
    view.withoutProgram = way.kind == Kind::fixedFunction;
    view.withoutFramebuffer = way.kind != Kind::program;
    const int textureWidth = way.powerOfTwo ? powerOfTwoAbove(drawnWidth) : drawnWidth;
    const int textureHeight = way.powerOfTwo ? powerOfTwoAbove(drawnHeight) : drawnHeight;
    const GLuint texture = makeTexture(way.internalFormat, way.filter, textureWidth, textureHeight);
    Framebuffer framebuffer = makeFramebuffer(way.target, width, height);
    const GLuint program = way.shading == Shading::stretchProgram       ? buildStretchProgram()
                           : way.shading == Shading::withoutPerspective ? buildWithoutPerspective()
                                                                        : 0;
    std::vector<double> ms;
    for (int k = -5; k < measuredStretches; ++k) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.name);
        beginScaledFrame(view, drawnWidth, drawnHeight);
        glClearColor(0.3f, 0.5f, 0.7f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        const double before = processorSeconds();
        if (way.kind == Kind::program || way.kind == Kind::programCopied ||
            way.kind == Kind::fixedFunction) {
            finishScaledFrame(view, width, height);
        } else {
            glDisable(GL_SCISSOR_TEST);
            glViewport(0, 0, width, height);
            if (way.kind == Kind::blit) {
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
                glBlitFramebuffer(0, 0, drawnWidth, drawnHeight, 0, 0, width, height,
                                  GL_COLOR_BUFFER_BIT, way.filter);
            } else {
                glBindTexture(GL_TEXTURE_2D, texture);
                glUseProgram(program);
                drawStandIn(way, drawnWidth, drawnHeight, textureWidth, textureHeight);
                glUseProgram(0);
            }
        }
        glFinish();
        if (k >= 0) {
            ms.push_back(1000.0 * (processorSeconds() - before));
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    releaseFramebuffer(framebuffer);
    releaseScaledView(view);
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    struct Size {
        int width;
        int height;
    };
    std::vector<Size> sizes = {{1920, 1080}, {3840, 2160}};
    if (argc >= 3) {
        sizes = {{std::atoi(argv[1]), std::atoi(argv[2])}};
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    for (const Size& size : sizes) {
        OffscreenGL gl;
        if (!createOffscreenGL(gl, size.width, size.height, 0)) {
            std::fprintf(stderr, "stretch_bench: no offscreen OpenGL context of %d x %d\n",
                         size.width, size.height);
            return 1;
        }
        glDisable(GL_DEPTH_TEST);
        const float scale = chooseRenderScale(0.0f, true, size.width, size.height);
        for (const Way& way : ways) {
            const double ms = medianStretchMs(way, size.width, size.height);
            std::printf("| %d x %d | %.2f | %s | %s | %.2f | %.2f |\n", size.width, size.height,
                        scale, threads != nullptr ? threads : "all", way.name, ms,
                        ms * 1e6 / (double(size.width) * double(size.height)));
            std::fflush(stdout);
        }
        destroyOffscreenGL(gl);
    }
    return 0;
}
