// The OpenGL view a scene draws into (a compatibility-profile context: fixed
// function, GLU quadrics, display lists, GL selection). It only forwards to
// TSence: GL set-up, resize, one frame per paint, and picking with the
// context made current. Mouse positions are multiplied by the device pixel
// ratio before they reach the scene.
#pragma once

#include "platform/GlView.h"

#include <memory>
#include <string>
#include <vector>

namespace tesmora {

class TSence;
class SceneGl;

class SceneView : public platform::GlView {
    Q_OBJECT
public:
    // The scene must outlive the view, or be detached first with SetScene(nullptr).
    explicit SceneView(TSence* scene, QWidget* parent = nullptr);
    ~SceneView() override;

    void SetScene(TSence* scene);
    TSence* Scene() const { return scene_; }

    // Whether a usable GL context was had (false also before the first show).
    bool GlUsable() const { return hasValidContext(); }

    // Picks at a position in widget coordinates (logical pixels from the top
    // left), then repaints. The border offset is added to y as the scene's
    // Pick does.
    void PickAt(const QPoint& pos, int borderOffset = 0);
    // Asks for one frame (drawn when the event loop next runs).
    void RenderNow();
    // Frames drawn so far (a probe: a window that sits still draws none).
    int FramesDrawn() const { return framesDrawn_; }

protected:
    void InitGl() override;
    void PaintGl() override;
    void ResizeGl(int deviceWidth, int deviceHeight) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void ReleaseGl();
    void CheckContext();

    TSence* scene_ = nullptr;
    std::shared_ptr<SceneGl> gl_;
    bool reported_ = false;
    int framesDrawn_ = 0;
    QMetaObject::Connection contextConnection_;
};

extern const char* const kNoContextMessage;     // ":-)~ hrc == NULL"
extern const char* const kNoMakeCurrentMessage; // "Could not MakeCurrent"

// The messages for a view whose GL could not be set up, in the order they
// are shown: with no usable context both (making a missing context current
// fails too), with one that cannot be made current the second.
std::vector<std::string> ContextFailureMessages(bool contextMade, bool madeCurrent);
// Shows them through the current message sink.
void ReportContextFailure(bool contextMade, bool madeCurrent);

} // namespace tesmora
