#define GL_GLEXT_PROTOTYPES 1
#include "effects/tile_pair_shader.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "scene/gl_version.h"

namespace {

// Each picture is modulated by its tile's colour as the fixed-function texture environment does:
// an alpha-only picture keeps the tile's colour and scales its alpha, a colour picture tints the
// colour. Multiplied by alpha, the upper tile over the lower one over black is the colour itself:
// each pixel of a copy is drawn once over the cleared view, so it is written without blending.
const char* const sourceStart = R"(#version 110
uniform sampler2D lowerPicture;
uniform sampler2D upperPicture;
uniform vec3 lowerPremultiplied;
uniform float lowerAlpha;
uniform vec3 upperPremultiplied;
uniform float upperAlpha;
void main() {
    vec4 lower = texture2D(lowerPicture, gl_TexCoord[0].st);
    vec4 upper = texture2D(upperPicture, gl_TexCoord[1].st);
)";
const char* const colourLower = R"(    vec3 lowerRgb = lowerPremultiplied * lower.rgb;
    float lowerA = lowerAlpha;
)";
const char* const alphaLower = R"(    vec3 lowerRgb = lowerPremultiplied * lower.a;
    float lowerA = lowerAlpha * lower.a;
)";
const char* const colourUpper = R"(    vec3 upperRgb = upperPremultiplied * upper.rgb;
    float upperA = upperAlpha;
)";
const char* const alphaUpper = R"(    vec3 upperRgb = upperPremultiplied * upper.a;
    float upperA = upperAlpha * upper.a;
)";
const char* const sourceEnd = R"(    gl_FragColor = vec4(upperRgb + lowerRgb * (1.0 - upperA),
                        1.0 - (1.0 - lowerA) * (1.0 - upperA));
}
)";

// The program's calls are core from 2.0.
bool hasShaders() {
    return glMajorVersion() >= 2;
}

bool compiled(GLuint shader) {
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    return status == GL_TRUE;
}

bool linked(GLuint program) {
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status == GL_TRUE;
}

bool isAlphaOnly(const Picture& picture) {
    return picture.bitsPerPixel == 8;
}

int kindOf(const Picture& lower, const Picture& upper) {
    return (isAlphaOnly(upper) ? 2 : 0) + (isAlphaOnly(lower) ? 1 : 0);
}

GLuint linkProgram(int kind) {
    const char* parts[] = {sourceStart, (kind & 1) != 0 ? alphaLower : colourLower,
                           (kind & 2) != 0 ? alphaUpper : colourUpper, sourceEnd};
    GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
    if (fragment == 0) {
        return 0;
    }
    glShaderSource(fragment, 4, parts, nullptr);
    glCompileShader(fragment);
    if (!compiled(fragment)) {
        glDeleteShader(fragment);
        return 0;
    }
    GLuint program = glCreateProgram();
    if (program == 0) {
        glDeleteShader(fragment);
        return 0;
    }
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The program keeps the compiled code; the shader object is no longer needed.
    glDeleteShader(fragment);
    if (!linked(program)) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

bool buildProgram(TilePairProgram& built, int kind) {
    GLuint program = linkProgram(kind);
    if (program == 0) {
        return false;
    }
    built.program = program;
    built.lowerPremultiplied = glGetUniformLocation(program, "lowerPremultiplied");
    built.lowerAlpha = glGetUniformLocation(program, "lowerAlpha");
    built.upperPremultiplied = glGetUniformLocation(program, "upperPremultiplied");
    built.upperAlpha = glGetUniformLocation(program, "upperAlpha");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "lowerPicture"), 0);
    glUniform1i(glGetUniformLocation(program, "upperPicture"), 1);
    glUseProgram(0);
    return true;
}

}  // namespace

bool buildTilePairShader(TilePairShader& shader) {
    shader = TilePairShader{};
    if (!hasShaders()) {
        return false;
    }
    for (int kind = 0; kind < tilePairKinds; ++kind) {
        if (!buildProgram(shader.programs[kind], kind)) {
            releaseTilePairShader(shader);
            return false;
        }
    }
    return true;
}

void releaseTilePairShader(TilePairShader& shader) {
    for (TilePairProgram& built : shader.programs) {
        if (built.program != 0) {
            glDeleteProgram(built.program);
        }
    }
    shader = TilePairShader{};
}

bool hasTilePairShader(const TilePairShader& shader) {
    return shader.programs[0].program != 0;
}

void beginTilePair(const TilePairShader& shader, const PhotoTile& lower,
                   const Picture& lowerPicture, const PhotoTile& upper,
                   const Picture& upperPicture) {
    const TilePairProgram& chosen = shader.programs[kindOf(lowerPicture, upperPicture)];
    glUseProgram(chosen.program);
    glUniform3f(chosen.lowerPremultiplied, lower.red * lower.alpha, lower.green * lower.alpha,
                lower.blue * lower.alpha);
    glUniform1f(chosen.lowerAlpha, lower.alpha);
    glUniform3f(chosen.upperPremultiplied, upper.red * upper.alpha, upper.green * upper.alpha,
                upper.blue * upper.alpha);
    glUniform1f(chosen.upperAlpha, upper.alpha);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, upperPicture.texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, lowerPicture.texture);
    glDisable(GL_BLEND);
}

void drawTilePair(const PhotoTile& lower, const PhotoTile& upper, float turnDegrees, float scale) {
    const float lowerRight = lower.texLeft + lower.texWidth;
    const float lowerBottom = lower.texTop + lower.texHeight;
    const float upperRight = upper.texLeft + upper.texWidth;
    const float upperBottom = upper.texTop + upper.texHeight;
    glPushMatrix();
    glTranslatef(lower.position.x, lower.position.y, lower.position.z);
    glRotatef(turnDegrees, 0.0f, 0.0f, 1.0f);
    glScalef(scale, scale, scale);
    // The quad and its corners' texture windows are those each tile draws on its own.
    glBegin(GL_QUADS);
    glMultiTexCoord2f(GL_TEXTURE0, lower.texLeft, lowerBottom);
    glMultiTexCoord2f(GL_TEXTURE1, upper.texLeft, upperBottom);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glMultiTexCoord2f(GL_TEXTURE0, lowerRight, lowerBottom);
    glMultiTexCoord2f(GL_TEXTURE1, upperRight, upperBottom);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glMultiTexCoord2f(GL_TEXTURE0, lowerRight, lower.texTop);
    glMultiTexCoord2f(GL_TEXTURE1, upperRight, upper.texTop);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glMultiTexCoord2f(GL_TEXTURE0, lower.texLeft, lower.texTop);
    glMultiTexCoord2f(GL_TEXTURE1, upper.texLeft, upper.texTop);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glEnd();
    glPopMatrix();
}

void endTilePair() {
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
}
