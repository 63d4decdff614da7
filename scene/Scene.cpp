/*
 * Keeps the scene's view values and display lists, and the store that owns what the lists point
 * to. An item is created by SceneStore, then added to a TSence list, which holds a bare pointer
 * and writes the position into the item. Freeing goes the other way: the store has the scene blank
 * the item's slot, then destroys the item or sets it aside for reuse. The emptied slots stay until
 * EmptyLists or ClearLists runs, and neither of these touches the lights.
 */
#include "scene/Scene.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace tesmora {

// ---- TLight ----

TLight::TLight(int n)
{
    // OpenGL guarantees eight lights with consecutive constants, so 9 becomes GL_LIGHT7 and -1
    // becomes GL_LIGHT0.
    LightNumber = GLenum(GL_LIGHT0 + std::clamp(n, 0, 7));
}

// Takes a snapshot: later writes to the public fields leave the applied copies alone until the
// next call.
void TLight::Apply()
{
    std::memcpy(appliedAmbient_, Ambient, sizeof Ambient);
    std::memcpy(appliedDiffuse_, Diffuse, sizeof Diffuse);
    std::memcpy(appliedSpecular_, Specular, sizeof Specular);
    std::memcpy(appliedPosition_, Position, sizeof Position);
    std::memcpy(appliedAttenuation_, Attenuation, sizeof Attenuation);
    applied_ = true;
}

// ---- TSence: the parts without GL ----

TSence::TSence(float width, float height)
{
    InitViewFields(width, height);
    // Must follow InitViewFields, which sets the ambient colour copied here.
    ApplyAmbient();
}

void TSence::InitViewFields(float width, float height)
{
    ViewWidth = width;
    ViewHeight = height;
    NearPlane = -80;
    FarPlane = 80;
    Rotation = {0, 0, 0};
    ZoomDivisor = 20.0f;
    AngleStep = 2.0f;
    ClearColor = {0, 0, 0, 1};
    Ambient = {0.3f, 0.3f, 0.3f, 1.0f};
    Scale = {1, 1, 1};
}

void TSence::ApplyAmbient()
{
    appliedAmbient_ = Ambient;
}

// Puts the starting values back over any changed rotation, scale, clear colour or ambient light;
// the item lists are kept.
void TSence::ResetView(float width, float height)
{
    InitViewFields(width, height);
    ApplyAmbient();
    // The GL half (clear colour, viewport, projection) is given to GL at the
    // next frame: the context is current only while the view draws.
    glResetPending_ = true;
}

void TSence::Resize(float width, float height)
{
    // Keeps a width-to-height ratio finite when the window is squeezed to nothing.
    if (height == 0)
        height = 1.0f;
    ViewWidth = width;
    ViewHeight = height;
}

void TSence::AddObject(TOGLObject* obj)
{
    ObjectList.push_back(obj);
    // Detach finds the item by this index. Adding an item twice leaves only the later position
    // recorded.
    obj->ListIndex = int(ObjectList.size()) - 1;
}

void TSence::AddSolidText(TOTexts* text)
{
    SolidTextList.push_back(text);
    text->ListIndex = int(SolidTextList.size()) - 1;
}

void TSence::AddFlatText(TBTexts* text)
{
    FlatTextList.push_back(text);
    // This index is a float, which holds whole numbers exactly up to 16,777,216; FreeFlatText
    // converts it back.
    text->ListIndex = float(FlatTextList.size() - 1);
}

void TSence::AddLight(TLight* light)
{
    LightList.push_back(light);
    light->ListIndex = int(LightList.size()) - 1;
}

namespace {

// Blanks the slot instead of erasing it, so the other items' indices stay right: freeing B from A,
// B, C leaves A, null, C with C still at 2. Code that walks the lists must expect nulls. The
// pointer comparison keeps a stale index from blanking another item's slot.
template <class T>
void Detach(std::vector<T*>& list, T* item, long index)
{
    if (!item || index < 0 || size_t(index) >= list.size())
        return;
    if (list[size_t(index)] == item)
        list[size_t(index)] = nullptr;
}

} // namespace

void TSence::FreeObject(TOGLObject* obj)
{
    if (obj)
        Detach(ObjectList, obj, obj->ListIndex);
}

void TSence::FreeSolidText(TOTexts* text)
{
    if (text)
        Detach(SolidTextList, text, text->ListIndex);
}

void TSence::FreeFlatText(TBTexts* text)
{
    if (text)
        Detach(FlatTextList, text, long(text->ListIndex));
}

void TSence::FreeLight(TLight* light)
{
    if (light)
        Detach(LightList, light, light->ListIndex);
}

void TSence::EmptyLists()
{
    ObjectList.clear();
    SolidTextList.clear();
    FlatTextList.clear();
}

void TSence::ClearLists()
{
    // clear() alone would keep the capacity; the swapped-in temporary takes the old buffer and
    // releases it.
    std::vector<TOGLObject*>().swap(ObjectList);
    std::vector<TOTexts*>().swap(SolidTextList);
    std::vector<TBTexts*>().swap(FlatTextList);
}

void TSence::SetGlyphSource(std::shared_ptr<GlyphSource> source)
{
    gl_->glyphs = std::move(source);
}

// ---- SceneStore ----

TOGLObject* SceneStore::NewObject(int kind, int vertexCount, const float* points)
{
    if (spareObjects_.empty()) {
        SceneObjects.push_back(std::make_unique<TOGLObject>(kind, vertexCount, points));
    } else {
        std::unique_ptr<TOGLObject> obj = std::move(spareObjects_.back());
        spareObjects_.pop_back();
        // Ends the old object and builds a new one in the same memory, saving an allocation. An
        // address kept from an earlier build may therefore refer to a different object now.
        std::destroy_at(obj.get());
        std::construct_at(obj.get(), kind, vertexCount, points);
        SceneObjects.push_back(std::move(obj));
    }
    return SceneObjects.back().get();
}

TOTexts* SceneStore::NewSolidText(const SceneFont& font, uint32_t colour, int size, MaterialRecord& material)
{
    SolidTexts.push_back(std::make_unique<TOTexts>(font, colour, size, material));
    // The store keeps ownership. Growth of the vector moves the unique_ptrs, not the texts, so the
    // returned pointer holds until FreeAll.
    return SolidTexts.back().get();
}

TBTexts* SceneStore::NewFlatText(const SceneFont& font, uint32_t colour)
{
    FlatTexts.push_back(std::make_unique<TBTexts>(font, colour));
    return FlatTexts.back().get();
}

void SceneStore::FreeAll(TSence& scene)
{
    // Kept in reverse, so that the next build takes them in the same order.
    spareObjects_.reserve(spareObjects_.size() + SceneObjects.size());
    for (auto it = SceneObjects.rbegin(); it != SceneObjects.rend(); ++it) {
        scene.FreeObject(it->get());
        // Spares are not destroyed yet; that happens when NewObject reuses them. Objects A, B, C
        // are pushed as C, B, A, and pop_back hands out A first.
        spareObjects_.push_back(std::move(*it));
    }
    SceneObjects.clear();
    for (auto& text : SolidTexts) {
        // Has to precede the reset, because the scene reads the text's ListIndex to find its slot.
        scene.FreeSolidText(text.get());
        text.reset();
    }
    SolidTexts.clear();
    for (auto& text : FlatTexts) {
        scene.FreeFlatText(text.get());
        text.reset();
    }
    FlatTexts.clear();
}

} // namespace tesmora
