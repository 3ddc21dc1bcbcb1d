// The view: viewport and perspective projection for the client size.
#include <GL/gl.h>

#include <cmath>

#include "scene_fixture.h"

namespace {

class SceneView : public SceneTest {
  protected:
    static void projection(float matrix[16]) { glGetFloatv(GL_PROJECTION_MATRIX, matrix); }
    // With a 90-degree field of view the projection holds 1 / aspect and 1 on its diagonal.
    static double aspect() {
        float m[16];
        projection(m);
        return double(m[5]) / double(m[0]);
    }
};

TEST_F(SceneView, ResizeSetsViewportAndAspect) {
    struct Case {
        int width, height;
        double aspect;
    };
    for (Case c : {Case{1024, 768, 1.3333}, Case{632, 576, 1.0972}, Case{480, 640, 0.75}}) {
        SCOPED_TRACE(c.width);
        scene->resize(c.width, c.height);
        EXPECT_EQ(scene->viewWidth, c.width);
        EXPECT_EQ(scene->viewHeight, c.height);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], c.width);
        EXPECT_EQ(viewport[3], c.height);
        EXPECT_NEAR(aspect(), c.aspect, 1e-4);
        float m[16];
        projection(m);
        // Near plane 1 and far plane 20.
        EXPECT_NEAR(m[10], -(20.0 + 1.0) / (20.0 - 1.0), 1e-6);
        EXPECT_NEAR(m[14], -2.0 * 20.0 * 1.0 / (20.0 - 1.0), 1e-6);
    }
}

TEST_F(SceneView, ResizeLeavesModelviewAloneAndItsMode) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1.0f, 2.0f, 3.0f);
    scene->resize(320, 200);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[13], 2.0f);
    EXPECT_EQ(m[14], 3.0f);
}

TEST_F(SceneView, ViewWithNoHeightKeepsAFiniteProjection) {
    scene->resize(632, 0);
    EXPECT_EQ(scene->viewHeight, 0);
    float m[16];
    projection(m);
    for (float value : m) {
        EXPECT_TRUE(std::isfinite(value));
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    scene->draw(mirrorsRequested);
    scene->resize(632, 576);
    EXPECT_NEAR(aspect(), 1.0972, 1e-4);
}

TEST_F(SceneView, NewSceneSetsItsOwnViewAndDepthState) {
    scene = std::make_unique<Scene>(1024, 768, createEffect);
    EXPECT_NEAR(aspect(), 1.3333, 1e-4);
    GLint mode = 0, depthFunc = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(depthFunc, GL_LEQUAL);
}

}  // namespace
