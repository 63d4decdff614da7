// Proves that the OpenGL set-up the 3D views rely on works on this machine:
// a compatibility context under the X server, the fixed-function pipeline
// with lighting, GLU quadrics, pixel read-back and selection-buffer picking.
#include "platform/GlView.h"
#include "support/Patience.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace tesmora::platform;

namespace {

// A white sphere lit from the front-left, in the middle of a black view.
class SphereView : public GlView {
public:
    std::array<GLubyte, 4> centre{};
    std::array<GLubyte, 4> towardLight{}; // upper left part of the sphere
    std::array<GLubyte, 4> awayFromLight{}; // lower right part
    std::array<GLubyte, 4> corner{};
    int paints = 0;

    ~SphereView() override
    {
        if (quadric_)
            gluDeleteQuadric(quadric_);
    }

    // Selection-buffer pick at a widget position: number of hits and the
    // name of the first one.
    std::pair<int, GLuint> Pick(QPointF widgetPos)
    {
        makeCurrent();
        std::array<GLuint, 64> buffer{};
        glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
        glRenderMode(GL_SELECT);
        glInitNames();
        glPushName(0);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        const QPoint gl = GlPos(widgetPos);
        gluPickMatrix(gl.x() + 0.5, gl.y() + 0.5, 3, 3, viewport);
        Projection();
        DrawScene();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        const GLint hits = glRenderMode(GL_RENDER);
        doneCurrent();
        // A record: name count, min depth, max depth, names.
        return {hits, hits > 0 ? buffer[3] : 0u};
    }

protected:
    void InitGl() override
    {
        quadric_ = gluNewQuadric();
        gluQuadricNormals(quadric_, GLU_SMOOTH);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);
        const GLfloat position[] = {-1.0f, 1.0f, 2.0f, 0.0f};
        const GLfloat diffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glClearColor(0, 0, 0, 1);
    }

    void PaintGl() override
    {
        ++paints;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        Projection();
        DrawScene();
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        const int cx = DeviceWidth() / 2, cy = DeviceHeight() / 2, d = DeviceHeight() / 8;
        glReadPixels(cx, cy, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre.data());
        glReadPixels(cx - d, cy + d, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, towardLight.data());
        glReadPixels(cx + d, cy - d, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, awayFromLight.data());
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner.data());
    }

private:
    void Projection()
    {
        gluPerspective(30.0, static_cast<double>(DeviceWidth()) / DeviceHeight(), 1.0, 20.0);
    }

    void DrawScene()
    {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(0, 0, -8);
        glLoadName(7);
        gluSphere(quadric_, 1.0, 32, 16);
    }

    GLUquadric* quadric_ = nullptr;
};

TEST(PlatformGl, LitSphereDrawsReadsBackAndPicks)
{
    SphereView view;
    view.resize(200, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, tesmora::test::kPatienceMs));
    view.grabFramebuffer(); // renders now, whatever the event loop does

    ASSERT_TRUE(view.hasValidContext()) << "no compatibility OpenGL context (run under xvfb-run -a)";
    EXPECT_FALSE(view.glVersion().isEmpty());
    ASSERT_GT(view.paints, 0);

    // Lit and shaded: the sphere is bright in the middle, brighter still
    // toward the light and darker away from it (flat colour would be even).
    EXPECT_GT(view.centre[0], 100);
    EXPECT_EQ(view.centre[0], view.centre[2]); // white light on a white sphere
    EXPECT_GT(int(view.towardLight[0]), int(view.awayFromLight[0]) + 40)
        << int(view.towardLight[0]) << " vs " << int(view.awayFromLight[0]);
    EXPECT_GT(view.awayFromLight[0], 0); // still the sphere, not background
    EXPECT_EQ(view.corner[0], 0);
    EXPECT_EQ(view.corner[1], 0);
    EXPECT_EQ(view.corner[2], 0);

    const auto centreHit = view.Pick(QPointF(100, 100));
    EXPECT_EQ(centreHit.first, 1);
    EXPECT_EQ(centreHit.second, 7u);
    EXPECT_EQ(view.Pick(QPointF(3, 3)).first, 0);
}

// An unlit white triangle with slanted edges on black: with multisampling
// its edge pixels take shades between the two.
class TriangleView : public GlView {
public:
    TriangleView() : GlView(nullptr, Edges::Smooth) {}
    GLint samples = 0;

protected:
    void PaintGl() override
    {
        glGetIntegerv(GL_SAMPLES, &samples);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1, 1, 1);
        glBegin(GL_TRIANGLES);
        glVertex2f(-0.8f, -0.7f);
        glVertex2f(0.9f, -0.5f);
        glVertex2f(-0.3f, 0.8f);
        glEnd();
    }
};

TEST(PlatformGl, EdgesAreSmoothedWhereTheDriverOffersMultisampling)
{
    TriangleView view;
    EXPECT_EQ(view.format().samples(), GlView::kSmoothSamples);
    view.resize(120, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, tesmora::test::kPatienceMs));
    const QImage image = view.grabFramebuffer();
    ASSERT_TRUE(view.hasValidContext());
    if (view.samples <= 1)
        GTEST_SKIP() << "the driver offers no multisampling; the view draws without it";
    int shades = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int v = qRed(image.pixel(x, y));
            shades += v > 10 && v < 245;
        }
    EXPECT_GT(shades, 40) << "the triangle's edges are jagged";
}

} // namespace
