// The scene drawn into its GL view on the X server, checked by reading the
// pixels back from the framebuffer and by picking.
#include "platform/Messages.h"
#include "scene/BuildScene.h"
#include "scene/GlyphSource.h"
#include "scene/Scene.h"
#include "scene/SceneView.h"

#include <QImage>
#include <QOpenGLContext>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "support/LargestModel.h"
#include "support/Patience.h"

namespace tesmora {
namespace {

// Counts outline requests per code, drawing through the real fonts.
class CountingGlyphs : public GlyphSource {
public:
    std::shared_ptr<GlyphSource> real = MakeFreetypeGlyphSource();
    std::map<uint32_t, int> outlines;
    bool Outline(const SceneFont& font, uint32_t code, GlyphOutline& out) override
    {
        ++outlines[code];
        return real->Outline(font, code, out);
    }
    bool Bitmap(const SceneFont& font, uint8_t code, GlyphBitmap& out) override
    {
        return real->Bitmap(font, code, out);
    }
};

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

class SceneFrame : public ::testing::Test {
protected:
    static constexpr int kW = 200, kH = 150; // 20 × 15 model units at scale 1

    void SetUp() override
    {
        sink = std::make_unique<platform::ScopedMessageSink>(messages);
        scene.ClearColor = {0.2f, 0.4f, 0.6f, 1};
        view = std::make_unique<SceneView>(&scene);
        view->resize(kW, kH);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), test::kPatienceMs));
        Frame(); // the first frame makes the context
        ASSERT_TRUE(view->GlUsable()) << "no OpenGL context under this display";
        ASSERT_DOUBLE_EQ(view->devicePixelRatio(), 1.0);
    }
    void TearDown() override
    {
        view.reset();
        store.FreeAll(scene);
        EXPECT_TRUE(messages.entries.empty()) << messages.entries.front().text; // a working context reports nothing
    }

    QImage Frame() { return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }

    TOGLObject* Sphere(Float3 at, float radius, Color3 colour)
    {
        float p[3] = {at.x, at.y, at.z};
        TOGLObject* obj = store.NewObject(kSphereObject, 1, p);
        obj->SetShape(kSphereObject, 0, radius, 0, 25);
        obj->Color = {colour.r, colour.g, colour.b, 1};
        obj->ApplyDefaultMaterial(scene.LastMaterial);
        scene.AddObject(obj);
        return obj;
    }

    static bool IsBackground(QRgb p) { return std::abs(qRed(p) - 51) <= 2 && std::abs(qGreen(p) - 102) <= 2 && std::abs(qBlue(p) - 153) <= 2; }

    static Box Drawn(const QImage& img)
    {
        Box b;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (!IsBackground(img.pixel(x, y))) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    }

    void Pick(int x, int y) { view->PickAt(QPoint(x, y)); }

    platform::RecordingMessageSink messages;
    std::unique_ptr<platform::ScopedMessageSink> sink;
    TSence scene{kW, kH};
    SceneStore store;
    std::unique_ptr<SceneView> view;
};

TEST_F(SceneFrame, EmptySceneShowsOnlyTheBackground)
{
    QImage img = Frame();
    ASSERT_EQ(img.width(), kW);
    EXPECT_TRUE(Drawn(img).empty());
    // A changed background shows from the next frame on.
    scene.ClearColor = {1, 1, 1, 1};
    Frame();
    QImage white = Frame();
    EXPECT_EQ(white.pixel(5, 5), qRgb(255, 255, 255));
}

TEST_F(SceneFrame, ResizeToHeightZeroGivesOnePixelViewport)
{
    Sphere({0, 0, 0}, 3, {1, 0, 0});
    view->makeCurrent();
    SceneGlScope scope(scene.Gl());
    scene.Resize(kW, 0);
    scene.Render();
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    GLfloat proj[16];
    glGetFloatv(GL_PROJECTION_MATRIX, proj);
    view->doneCurrent();
    EXPECT_EQ(vp[2], kW);
    EXPECT_EQ(vp[3], 1);
    for (float v : proj)
        EXPECT_TRUE(std::isfinite(v));
}

TEST_F(SceneFrame, FirstAddedObjectIsPickedEvenWhenFarther)
{
    TOGLObject* far = Sphere({0, 0, -20}, 3, {1, 0, 0});
    TOGLObject* near = Sphere({0, 0, 20}, 4, {0, 1, 0});
    QImage img = Frame();
    EXPECT_EQ(qGreen(img.pixel(kW / 2, kH / 2)), 255); // the nearer one is in front
    EXPECT_EQ(qRed(img.pixel(kW / 2, kH / 2)), 0);

    Pick(kW / 2, kH / 2);
    EXPECT_EQ(far->Selected, 1);
    EXPECT_EQ(near->Selected, 0);

    // The nearer one alone lies under this point: it is picked.
    Pick(kW / 2 + 35, kH / 2);
    EXPECT_EQ(far->Selected, 0);
    EXPECT_EQ(near->Selected, 1);

    // Empty space deselects everything.
    Pick(5, 5);
    EXPECT_EQ(far->Selected, 0);
    EXPECT_EQ(near->Selected, 0);
}

TEST_F(SceneFrame, InvisibleObjectIsNeitherDrawnNorPicked)
{
    TOGLObject* hidden = Sphere({0, 0, 0}, 3, {1, 0, 0});
    hidden->Visible = 0;
    EXPECT_TRUE(Drawn(Frame()).empty());
    Pick(kW / 2, kH / 2);
    EXPECT_EQ(hidden->Selected, 0);
}

TEST_F(SceneFrame, SelectedObjectTurnsLightAndBack)
{
    Sphere({0, 0, 0}, 3, {0.2f, 0.2f, 0.8f}); // no light applied: plain colours
    auto centre = [&] { return Frame().pixel(kW / 2, kH / 2); };
    EXPECT_EQ(centre(), qRgb(51, 51, 204));
    Pick(kW / 2, kH / 2);
    EXPECT_EQ(centre(), qRgb(230, 230, 230));
    Pick(5, 5);
    EXPECT_EQ(centre(), qRgb(51, 51, 204));
}

// A stick along -Z, seen from the side (the view turned 90° about Y), runs to
// the left of its start; one along +Z to the right.
TEST_F(SceneFrame, StickAlongMinusZIsDrawnAlongMinusZ)
{
    scene.Rotation = {0, 90, 0};
    for (float dz : {-1.0f, 1.0f}) {
        SCOPED_TRACE(dz);
        store.FreeAll(scene);
        scene.EmptyLists();
        float p[6] = {0, 0, 0, 0, 0, 8 * dz};
        TOGLObject* stick = store.NewObject(kStickObject, 2, p);
        stick->SetShape(kStickObject, 8, 0.5f, 0.5f, 25);
        stick->Color = {1, 1, 0, 1};
        stick->SetOrientation(90, 90, float(std::acos(dz) * 180.0 / 3.14159265358979));
        scene.AddObject(stick);
        Box b = Drawn(Frame());
        ASSERT_FALSE(b.empty());
        EXPECT_NEAR(b.width(), 80, 3);
        if (dz < 0)
            EXPECT_NEAR(b.right, kW / 2, 2);
        else
            EXPECT_NEAR(b.left, kW / 2, 2);
    }
}

TEST_F(SceneFrame, FlatLabelKeepsItsSizeAndSolidLabelScales)
{
    SceneFont font;
    font.Size = 12;
    TBTexts* flat = store.NewFlatText(font, ColorRef(255, 255, 255));
    flat->Text = "CH";
    scene.AddFlatText(flat);
    Box flat1 = Drawn(Frame());
    scene.Scale = {2, 2, 2};
    Box flat2 = Drawn(Frame());
    ASSERT_FALSE(flat1.empty());
    EXPECT_EQ(flat1.width(), flat2.width());
    EXPECT_EQ(flat1.height(), flat2.height());
    EXPECT_EQ(flat1.left, flat2.left); // starts at the projected origin either way

    // Bytes of 127 and above draw nothing: "C" + a double-byte character looks like "C".
    flat->Text = "C氢";
    Box mixed = Drawn(Frame());
    flat->Text = "C";
    Box single = Drawn(Frame());
    EXPECT_EQ(mixed.width(), single.width());

    store.FreeAll(scene);
    scene.EmptyLists();
    scene.Scale = {1, 1, 1};
    TOTexts* solid = store.NewSolidText(font, ColorRef(255, 255, 255), 10, scene.LastMaterial);
    solid->Text = "CH";
    scene.AddSolidText(solid);
    Box solid1 = Drawn(Frame());
    scene.Scale = {2, 2, 2};
    Box solid2 = Drawn(Frame());
    ASSERT_FALSE(solid1.empty());
    EXPECT_NEAR(double(solid2.width()) / solid1.width(), 2.0, 0.1);
    EXPECT_NEAR(double(solid2.height()) / solid1.height(), 2.0, 0.1);
}

TEST_F(SceneFrame, DoubleByteGlyphIsOutlinedOnceAndReleased)
{
    auto glyphs = std::make_shared<CountingGlyphs>();
    scene.SetGlyphSource(glyphs);
    std::string h = LabelBytes("氢");
    uint32_t code = uint8_t(h[0]) * 256u + uint8_t(h[1]);

    TOTexts* twice = store.NewSolidText(SceneFont{"宋体", 9}, kAqua, 9, scene.LastMaterial);
    twice->Text = "氢氢";
    scene.AddSolidText(twice);
    TOTexts* chlorine = store.NewSolidText(SceneFont{}, kAqua, 9, scene.LastMaterial);
    chlorine->Text = "Cl";
    scene.AddSolidText(chlorine);
    Frame();
    Frame();
    EXPECT_EQ(glyphs->outlines[code], 1);
    EXPECT_EQ(twice->GlyphCount(), 1);
    EXPECT_EQ(chlorine->GlyphCount(), 0);
    EXPECT_EQ(glyphs->outlines['C'], 2); // single bytes are outlined on every frame
    EXPECT_EQ(glyphs->outlines['l'], 2);

    // A destroyed label's lists go at the next frame; the rest when the view goes.
    auto resources = scene.Gl().resources;
    ASSERT_EQ(resources->cachedLists.size(), 1u);
    GLuint list = *resources->cachedLists.begin();
    store.FreeAll(scene);
    scene.EmptyLists();
    EXPECT_TRUE(resources->cachedLists.empty());
    Frame();
    view->makeCurrent();
    EXPECT_FALSE(glIsList(list));
    view->doneCurrent();

    TOTexts* again = store.NewSolidText(SceneFont{"宋体", 9}, kAqua, 9, scene.LastMaterial);
    again->Text = "氢";
    scene.AddSolidText(again);
    Frame();
    EXPECT_EQ(resources->cachedLists.size(), 1u);
    view.reset();
    EXPECT_FALSE(scene.GlReady());
    EXPECT_TRUE(resources->cachedLists.empty());
    EXPECT_TRUE(resources->pendingDelete.empty());
}

// The largest model at the stored view (most of it outside, spheres cut by
// the far plane), turned, and zoomed out (all of it inside): the frame that
// skips what cannot show is the frame that draws everything.
TEST_F(SceneFrame, SkippingWhatCannotShowKeepsEveryPixel)
{
    static const largest::LargestModel model;
    DisplaySettings settings;
    settings.precision = 8; // coarse spheres and sticks keep the frames that draw everything short
    settings.reducedPrecision = 6;
    RebuildScene(SceneBuildContext{.store = store, .scene = scene, .molecules = *model.table,
                                   .library = *model.library, .settings = settings,
                                   .libraryItemCount = 2 * kMaxLibraryItems});
    ASSERT_GT(store.ObjectCount(), 20000);
    view->resize(400, 300);
    QTest::qWait(50);
    struct View {
        const char* what;
        Float3 rotation;
        float scale;
    } views[] = {{"stored", {0, 0, 0}, 1}, {"turned", {25, 50, 0}, 1}, {"zoomed out", {25, 50, 0}, 0.05f}};
    for (const View& v : views) {
        SCOPED_TRACE(v.what);
        scene.Rotation = v.rotation;
        scene.Scale = {v.scale, v.scale, v.scale};
        scene.SkipUnseen = false;
        const QImage all = Frame();
        scene.SkipUnseen = true;
        const QImage skipped = Frame();
        EXPECT_FALSE(Drawn(all).empty());
        EXPECT_TRUE(all == skipped) << "the frames differ";
        if (std::string(v.what) == "zoomed out") {
            EXPECT_TRUE(all.save("scene-largest-model-zoomed-out.png"));
        }
    }
}

TEST(SceneView, WithoutAContextNothingIsDrawnAndTheFailureIsShown)
{
    // Before the view is shown there is no context: picking and rendering do nothing.
    TSence scene(100, 100);
    SceneStore store;
    TOGLObject* obj = store.NewObject(kSphereObject, 1, nullptr);
    scene.AddObject(obj);
    SceneView view(&scene);
    EXPECT_EQ(view.format().samples(), platform::GlView::kSmoothSamples) << "the 3D views ask for smooth edges";
    EXPECT_FALSE(view.GlUsable());
    view.PickAt(QPoint(50, 50));
    scene.Render();
    scene.Pick(50, 50);
    EXPECT_EQ(obj->Selected, 0);

    using Texts = std::vector<std::string>;
    EXPECT_EQ(ContextFailureMessages(false, false), (Texts{":-)~ hrc == NULL", "Could not MakeCurrent"}));
    EXPECT_EQ(ContextFailureMessages(true, false), (Texts{"Could not MakeCurrent"}));
    EXPECT_EQ(ContextFailureMessages(true, true), Texts{});
    platform::RecordingMessageSink messages;
    platform::ScopedMessageSink scoped(messages);
    ReportContextFailure(false, false);
    EXPECT_EQ(messages.texts(), (Texts{":-)~ hrc == NULL", "Could not MakeCurrent"}));
}

} // namespace
} // namespace tesmora
