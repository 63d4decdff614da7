/*
 * A Qt widget base for fixed-function OpenGL drawing. The constructor requests a 2.1 compatibility
 * context; initializeGL checks what was actually granted and sets validContext_, and without that
 * flag the InitGl, PaintGl and ResizeGl hooks are not called. The remaining methods convert Qt's
 * logical sizes and positions to device pixels.
 */
#include "platform/GlView.h"

#include <QOpenGLContext>
#include <GL/gl.h>
#include <cmath>

namespace tesmora::platform {

GlView::GlView(QWidget* parent, Edges edges) : QOpenGLWidget(parent)
{
    QSurfaceFormat f = RequestedFormat();
    // Where the driver offers no multisampling the view is drawn without it.
    // Selection picking is not affected.
    if (edges == Edges::Smooth)
        f.setSamples(kSmoothSamples);
    // Qt reads the format when it creates the context, so it has to be set before the widget is
    // first shown.
    setFormat(f);
}

GlView::~GlView() = default;

QSurfaceFormat GlView::RequestedFormat()
{
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setVersion(2, 1);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setRedBufferSize(8);
    f.setGreenBufferSize(8);
    f.setBlueBufferSize(8);
    f.setDepthBufferSize(24);
    f.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    return f;
}

void GlView::initializeGL()
{
    // Cleared first because Qt runs initializeGL again for a new context, for instance after a
    // move to another top-level window.
    validContext_ = false;
    QOpenGLContext* ctx = context();
    if (!ctx || !ctx->isValid() || ctx->isOpenGLES())
        return;
    if (ctx->format().profile() == QSurfaceFormat::CoreProfile)
        return; // no fixed-function pipeline there
    const GLubyte* version = glGetString(GL_VERSION);
    if (!version)
        return;
    glVersion_ = QString::fromLatin1(reinterpret_cast<const char*>(version));
    const GLubyte* renderer = glGetString(GL_RENDERER);
    glRenderer_ = renderer ? QString::fromLatin1(reinterpret_cast<const char*>(renderer)) : QString();
    validContext_ = true;
    InitGl();
}

void GlView::paintGL()
{
    if (validContext_)
        PaintGl();
}

void GlView::resizeGL(int w, int h)
{
    if (!validContext_)
        return;
    // QOpenGLWidget passes logical sizes; the hooks work in device pixels.
    const qreal dpr = devicePixelRatioF();
    // Rounded just as in DeviceWidth and DeviceHeight, so they agree: 101 logical pixels at a
    // ratio of 1.5 give 152.
    ResizeGl(static_cast<int>(std::lround(w * dpr)), static_cast<int>(std::lround(h * dpr)));
}

void GlView::ResizeGl(int deviceWidth, int deviceHeight)
{
    glViewport(0, 0, deviceWidth, deviceHeight);
}

int GlView::DeviceWidth() const
{
    return static_cast<int>(std::lround(width() * devicePixelRatioF()));
}

int GlView::DeviceHeight() const
{
    return static_cast<int>(std::lround(height() * devicePixelRatioF()));
}

QPoint GlView::DevicePos(const QPointF& widgetPos) const
{
    const qreal dpr = devicePixelRatioF();
    // Floor picks the pixel that contains the point: 10.5 at a ratio of 1.5 is 15.75, hence pixel
    // 15.
    return QPoint(static_cast<int>(std::floor(widgetPos.x() * dpr)), static_cast<int>(std::floor(widgetPos.y() * dpr)));
}

QPoint GlView::GlPos(const QPointF& widgetPos) const
{
    const QPoint d = DevicePos(widgetPos);
    // OpenGL counts rows from the bottom: in a view 600 pixels high, row 0 becomes 599 and row 599
    // becomes 0.
    return QPoint(d.x(), DeviceHeight() - 1 - d.y());
}

} // namespace tesmora::platform
