// The retained-mode 3D scene of one model window: the view, non-owning lists
// of objects, lights and labels, one frame of rendering and picking by GL
// selection. The items are owned by the window's SceneStore; the scene only
// refers to them. Everything here except InitGl, Render, DrawAll and Pick
// works without a GL context; those four run only inside a SceneGlScope
// (the view's set-up, paint and pick) and do nothing outside one. View
// changes made outside a frame (Resize, ResetView, the light and material
// calls) are given to GL at the next frame.
#pragma once

#include "scene/SceneGl.h"
#include "scene/SceneObject.h"
#include "scene/TextLabels.h"

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tesmora {

class TLight {
public:
    // n <= 0 gives light 0, n > 7 light 7.
    explicit TLight(int n);

    GLenum LightNumber = GL_LIGHT0;
    float Ambient[4] = {0.5f, 0.5f, 0.5f, 1};
    float Diffuse[4] = {1, 1, 1, 1};
    float Specular[4] = {1, 1, 1, 1};
    float Position[4] = {1, 1, 1, 0};
    float Attenuation[3] = {1, 0, 0}; // constant, linear, quadratic
    uint8_t Off = 0;
    int ListIndex = -1;

    // Records the light's values as they are now; the scene gives them to GL
    // (and enables lighting) at every frame from then on. It does not switch
    // the light on: the scene does that after each frame's items, by Off.
    void Apply();
    bool Applied() const { return applied_; }

    // GL halves, context current.
    void ApplyToGl() const;
    void SwitchOn() const;
    void SwitchOff() const;

private:
    bool applied_ = false;
    float appliedAmbient_[4] = {}, appliedDiffuse_[4] = {}, appliedSpecular_[4] = {}, appliedPosition_[4] = {};
    float appliedAttenuation_[3] = {};
};

class TSence {
public:
    static constexpr int kSelectBufferSize = 512;

    TSence(float width, float height);
    ~TSence() = default;
    TSence(const TSence&) = delete;
    TSence& operator=(const TSence&) = delete;

    float ViewWidth = 0;
    float ViewHeight = 0;
    float NearPlane = -80;
    float FarPlane = 80;
    std::vector<TOGLObject*> ObjectList;   // drawing order; 1-based position is the selection name
    std::vector<TLight*> LightList;
    std::vector<TOTexts*> SolidTextList;
    std::vector<TBTexts*> FlatTextList;
    GLuint SelectBuffer[kSelectBufferSize] = {};
    Float3 AxisPoint;
    Float3 AxisDirection;
    Float3 Rotation;
    float ZoomDivisor = 20.0f;
    float AngleStep = 2.0f;
    Float4 ClearColor{0, 0, 0, 1};
    Float4 Ambient{0.3f, 0.3f, 0.3f, 1.0f};
    Float3 Scale{1, 1, 1};

    // Shared material state left by the builders' material calls.
    MaterialRecord LastMaterial;

    // A frame leaves out the objects that lie wholly outside the view volume
    // and the inside of every sphere that no depth plane cuts: the pixels are
    // the same either way. False draws everything (for comparing).
    bool SkipUnseen = true;

    // Gives the view fields their first values again (the axis stays) and,
    // when GL is up, re-applies the GL state, viewport and projection.
    void ResetView(float width, float height);
    // New viewport size; a height of 0 becomes 1.
    void Resize(float width, float height);

    // Recorded light-model calls, given to GL at every frame.
    void EnableNormalize() { normalize_ = true; }
    void ApplyAmbient();
    void SetLocalViewer(bool flag) { localViewer_ = flag; }

    void AddObject(TOGLObject* obj);
    void AddSolidText(TOTexts* text);
    void AddFlatText(TBTexts* text);
    void AddLight(TLight* light);

    // Takes the item off the scene: its list entry becomes null (the entry
    // itself stays until EmptyLists/ClearLists). The SceneStore that owns the
    // item destroys it. Items not in the list are ignored.
    void FreeObject(TOGLObject* obj);
    void FreeSolidText(TOTexts* text);
    void FreeFlatText(TBTexts* text);
    void FreeLight(TLight* light);

    void EmptyLists();
    void ClearLists();

    // ---- GL: these need the scene's context current (a SceneGlScope);
    // outside one they do nothing ----
    // Steps of construction that touch GL (depth test, culling, clear
    // colour, ambient, viewport, projection, depth function, flat shading).
    void InitGl();
    bool GlReady() const { return gl_->ready; }
    // The context is going away (called with it current when possible).
    void ReleaseGl(bool contextCurrent);
    void DrawAll();
    // One frame. The view swaps buffers afterwards.
    void Render();
    // Selects the object under (x, y), window pixels from the top left of
    // the view. borderOffset is added to y (the view's own offset in its
    // window; 0 when the coordinates are relative to the view).
    void Pick(int x, int y, int borderOffset = 0);
    void MarkPicked(const GLuint* buffer);
    void DrawNamed();

    // Glyphs for labels; a FreeType source unless one is injected.
    void SetGlyphSource(std::shared_ptr<GlyphSource> source);
    SceneGl& Gl() { return *gl_; }
    std::shared_ptr<SceneGl> SharedGl() const { return gl_; }

private:
    void ApplyProjection();
    void ApplyRecordedState();
    void InitViewFields(float width, float height);

    std::shared_ptr<SceneGl> gl_ = std::make_shared<SceneGl>();
    bool glResetPending_ = false;
    bool normalize_ = false;
    bool localViewer_ = false;
    Float4 appliedAmbient_{0.3f, 0.3f, 0.3f, 1.0f};
};

// Marks the scene's context as current for the scope; the caller has made
// it current (the view does so around its set-up, paint and pick).
class SceneGlScope {
public:
    explicit SceneGlScope(SceneGl& gl) : gl_(gl), was_(gl.current) { gl_.current = true; }
    ~SceneGlScope() { gl_.current = was_; }
    SceneGlScope(const SceneGlScope&) = delete;
    SceneGlScope& operator=(const SceneGlScope&) = delete;

private:
    SceneGl& gl_;
    bool was_;
};

// The items of one window's scene, in creation order. The store owns them;
// the scene's lists refer to them. "Count" is the size of each vector.
//
// Objects that FreeAll takes off the scene are kept and made anew in place
// for the next build: a rebuild of a large scene allocates nothing. A new
// object is exactly what its constructor makes, whether it is fresh or kept.
class SceneStore {
public:
    std::vector<std::unique_ptr<TOGLObject>> SceneObjects;
    std::vector<std::unique_ptr<TOTexts>> SolidTexts;
    std::vector<std::unique_ptr<TBTexts>> FlatTexts;

    // Append a new item and return it (not yet added to a scene).
    TOGLObject* NewObject(int kind, int vertexCount, const float* points);
    TOTexts* NewSolidText(const SceneFont& font, uint32_t colour, int size, MaterialRecord& material);
    TBTexts* NewFlatText(const SceneFont& font, uint32_t colour);

    int ObjectCount() const { return int(SceneObjects.size()); }
    int SolidTextCount() const { return int(SolidTexts.size()); }
    int FlatTextCount() const { return int(FlatTexts.size()); }

    // Takes every item off the scene (FreeObject / FreeSolidText /
    // FreeFlatText), destroys it and sets the three counts to 0. The scene's
    // lists keep their (now null) entries until EmptyLists/ClearLists.
    void FreeAll(TSence& scene);

private:
    std::vector<std::unique_ptr<TOGLObject>> spareObjects_;
};

} // namespace tesmora
