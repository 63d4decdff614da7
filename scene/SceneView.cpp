#include "scene/SceneView.h"

#include "platform/Messages.h"
#include "scene/Scene.h"

#include <QOpenGLContext>
#include <QResizeEvent>

namespace tesmora {

const char* const kNoContextMessage = ":-)~ hrc == NULL";
const char* const kNoMakeCurrentMessage = "Could not MakeCurrent";

std::vector<std::string> ContextFailureMessages(bool contextMade, bool madeCurrent)
{
    std::vector<std::string> out;
    if (!contextMade)
        out.push_back(kNoContextMessage);
    if (!contextMade || !madeCurrent)
        out.push_back(kNoMakeCurrentMessage);
    return out;
}

void ReportContextFailure(bool contextMade, bool madeCurrent)
{
    for (const std::string& text : ContextFailureMessages(contextMade, madeCurrent))
        platform::CurrentMessageSink().Info(text, "");
}

SceneView::SceneView(TSence* scene, QWidget* parent) : GlView(parent, Edges::Smooth)
{
    SetScene(scene);
}

SceneView::~SceneView()
{
    // The base class destroys the context after this body has run.
    disconnect(contextConnection_);
    ReleaseGl();
}

void SceneView::SetScene(TSence* scene)
{
    if (scene_ == scene)
        return;
    if (scene_)
        ReleaseGl();
    scene_ = scene;
    gl_ = scene ? scene->SharedGl() : nullptr;
    if (scene_ && hasValidContext()) {
        makeCurrent();
        SceneGlScope scope(*gl_);
        scene_->InitGl();
        scene_->Resize(float(DeviceWidth()), float(DeviceHeight()));
        doneCurrent();
    }
}

void SceneView::ReleaseGl()
{
    if (!gl_)
        return;
    bool current = false;
    if (hasValidContext() && context() && context()->isValid()) {
        makeCurrent();
        current = QOpenGLContext::currentContext() == context();
    }
    // Only the shared GL state is touched: the scene may be gone already.
    if (current) {
        SceneGlScope scope(*gl_);
        gl_->Release();
    }
    else
        gl_->Abandon();
    if (current)
        doneCurrent();
}

void SceneView::InitGl()
{
    // A context that is re-created (the view moved to another window) has
    // none of the old lists: they are released with the old one.
    disconnect(contextConnection_);
    contextConnection_ = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { ReleaseGl(); });
    if (scene_) {
        SceneGlScope scope(*gl_);
        scene_->InitGl();
        scene_->Resize(float(DeviceWidth()), float(DeviceHeight()));
    }
}

void SceneView::ResizeGl(int deviceWidth, int deviceHeight)
{
    GlView::ResizeGl(deviceWidth, deviceHeight);
    if (scene_)
        scene_->Resize(float(deviceWidth), float(deviceHeight));
}

void SceneView::PaintGl()
{
    ++framesDrawn_;
    if (scene_) {
        SceneGlScope scope(*gl_);
        scene_->Render();
    }
}

// The context is made when the view first gets a size on screen; when that
// gave no usable one, say so once and draw nothing from then on.
void SceneView::CheckContext()
{
    if (reported_ || hasValidContext() || !isVisible() || size().isEmpty())
        return;
    reported_ = true;
    QOpenGLContext* ctx = context();
    bool made = ctx && ctx->isValid() && ctx->format().profile() != QSurfaceFormat::CoreProfile && !ctx->isOpenGLES();
    ReportContextFailure(made, made && isValid());
}

void SceneView::resizeEvent(QResizeEvent* e)
{
    GlView::resizeEvent(e);
    CheckContext();
}

void SceneView::paintEvent(QPaintEvent* e)
{
    GlView::paintEvent(e);
    CheckContext();
}

void SceneView::PickAt(const QPoint& pos, int borderOffset)
{
    if (!hasValidContext() || !scene_)
        return;
    makeCurrent();
    if (QOpenGLContext::currentContext() == context()) {
        QPoint d = DevicePos(QPointF(pos));
        SceneGlScope scope(*gl_);
        scene_->Pick(d.x(), d.y(), borderOffset);
    }
    doneCurrent();
    update();
}

void SceneView::RenderNow()
{
    update();
}

} // namespace tesmora
