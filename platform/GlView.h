// Base of the 3D views: a QOpenGLWidget with a compatibility-profile
// context, so that the fixed-function pipeline, display lists and selection
// buffer picking are available. Subclasses draw in the hooks below.
#pragma once

#include <QOpenGLWidget>
#include <QPoint>
#include <QPointF>
#include <QSurfaceFormat>

namespace tesmora::platform {

class GlView : public QOpenGLWidget {
    Q_OBJECT
public:
    // Smooth edges: the view is drawn multisampled (kSmoothSamples samples a
    // pixel) where the driver offers it. Pixels are then read back with
    // grabFramebuffer(), not glReadPixels during the paint.
    enum class Edges { Plain, Smooth };
    static constexpr int kSmoothSamples = 4;

    explicit GlView(QWidget* parent = nullptr, Edges edges = Edges::Plain);
    ~GlView() override;

    // OpenGL 2.1 (compatibility), RGBA with 8 bits per channel, 24-bit
    // depth buffer (what Mesa offers everywhere; ample for molecule scenes),
    // double buffered.
    static QSurfaceFormat RequestedFormat();

    // True once a context was created that can run the fixed-function
    // pipeline; false before the first initialisation and when none could
    // be had (then the paint and resize hooks are never called).
    bool hasValidContext() const { return validContext_; }
    // The GL_VERSION / GL_RENDERER texts of the context, empty before.
    const QString& glVersion() const { return glVersion_; }
    const QString& glRenderer() const { return glRenderer_; }

    // Size of the drawing surface in device pixels (what glViewport takes).
    int DeviceWidth() const;
    int DeviceHeight() const;
    // A widget position (logical pixels, top-left origin, as mouse events
    // give it) in device pixels, still with the origin at the top left.
    QPoint DevicePos(const QPointF& widgetPos) const;
    // The same in OpenGL window coordinates: origin at the bottom left, as
    // glReadPixels and gluPickMatrix expect.
    QPoint GlPos(const QPointF& widgetPos) const;

protected:
    // Called with the context current: once after it is created (again if
    // it is ever re-created, for example after moving to another window).
    virtual void InitGl() {}
    // Draws the whole view; the context is current and the viewport set.
    virtual void PaintGl() {}
    // The surface got a new size, in device pixels. The default sets the
    // viewport to the whole surface.
    virtual void ResizeGl(int deviceWidth, int deviceHeight);

private:
    void initializeGL() final;
    void paintGL() final;
    void resizeGL(int w, int h) final;

    bool validContext_ = false;
    QString glVersion_;
    QString glRenderer_;
};

} // namespace tesmora::platform
