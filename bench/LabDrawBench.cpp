// The laboratory's lower drawing layer: the pixel routines on a vessel-sized
// picture, one precipitate repaint with a full grain table, and a full set
// of bubbles stepped and drawn, and the frame of a curve whose origin lies
// far off its picture (goal: well under a millisecond; it must not walk the
// grid from the origin). Pixel counts are reported as items, so the
// per-pixel time reads off items_per_second.
#include "lab/draw/ParticleDraw.h"
#include "lab/draw/PixelOps.h"
#include "lab/draw/RqDrawing.h"
#include "lab/sim/Curves.h"
#include "lab/sim/Random.h"

#include <benchmark/benchmark.h>

namespace tesmora::lab {
namespace {

// A 100 x 150 vessel picture: glass, a liquid column and some white.
Bitmap VesselPicture(TColor liquid)
{
    Bitmap b(100, 150);
    Canvas& c = b.canvas();
    c.brush.color = liquid;
    c.pen.color = rgb(120, 140, 160);
    c.rectangle(10, 60, 90, 140);
    c.ellipse(30, 20, 70, 50);
    return b;
}

// One pixel routine over a 100 x 150 picture, again and again.
template <class Op>
void PerPixel(benchmark::State& state, Op op)
{
    Bitmap glass = VesselPicture(rgb(180, 200, 230));
    Bitmap layer = VesselPicture(rgb(90, 30, 200));
    for (auto _ : state) {
        op(glass, layer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100 * 150);
}

void BM_BlendBitmaps(benchmark::State& state)
{
    PerPixel(state, [](const Bitmap& back, Bitmap& layer) { blend_bitmaps(0, 0, back, layer, 0.5); });
}
BENCHMARK(BM_BlendBitmaps);

void BM_ShadeBitmaps(benchmark::State& state)
{
    PerPixel(state, [](const Bitmap& glass, Bitmap& contents) { shade_bitmaps(0, 0, glass, contents, 1.0); });
}
BENCHMARK(BM_ShadeBitmaps);

void BM_TintBitmap(benchmark::State& state)
{
    PerPixel(state, [](const Bitmap&, Bitmap& b) { tint_bitmap(b, rgb(200, 200, 200), 0.15); });
}
BENCHMARK(BM_TintBitmap);

void BM_ZoomBitmapTwice(benchmark::State& state)
{
    Bitmap src = VesselPicture(rgb(90, 30, 200));
    Bitmap dst;
    for (auto _ : state) {
        zoom_bitmap(src, dst, 2.0f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 200 * 300); // destination pixels
}
BENCHMARK(BM_ZoomBitmapTwice);

// One repaint of a vessel's precipitate with 4000 grains in a 70 x 100
// liquid column: move, paint into A, settle into B, draw B.
void BM_PrecipitateRepaint(benchmark::State& state)
{
    Random::seed(3);
    TDeposit d(LabRect{0, 0, 70, 100});
    DepositLayers layers;
    layers.reset(d);
    const TColor water = rgb(200, 225, 255), grain = rgb(40, 90, 220);
    layers.set_color(d, water, kStopped);
    layers.set_rect(d, {0, 0, 70, 100}, kStopped);
    for (float amount : {1999.0f, 2001.0f})
        d.add_grains(&grain, &amount, 1, 35, 50);
    // Spread them over the column at every age, and keep that as the start
    // of every repaint.
    for (int i = 0; i < d.count(); ++i) {
        Grain& g = d.grains()[static_cast<size_t>(i)];
        g.x = static_cast<float>(Random::below(70));
        g.y = static_cast<float>(Random::below(100));
        int age = Random::below(30);
        g.size = 6.0f + 0.2f * static_cast<float>(age);
        g.life = 0.35f - 0.01f * static_cast<float>(age);
    }
    std::vector<Grain> start(d.grains().begin(), d.grains().end());
    Bitmap picture(70, 140);
    for (auto _ : state) {
        std::copy(start.begin(), start.end(), d.grains().begin());
        layers.set_color(d, water, kRunning);
        layers.set_rect(d, {0, 40, 70, 140}, kRunning);
        d.move_grains();
        layers.draw_grains(d, picture.canvas(), kRunning);
        benchmark::ClobberMemory();
    }
    state.counters["grains"] = d.count();
}
BENCHMARK(BM_PrecipitateRepaint)->Unit(benchmark::kMillisecond);

// 400 bubbles stepped and drawn into a vessel's picture.
void BM_BubblesStepAndDraw(benchmark::State& state)
{
    Random::seed(5);
    TBuble start(LabRect{0, 0, 100, 150}, kBlack);
    for (int i = 0; i < 3; ++i)
        start.add_buble(10, 100, 5, 400, 1, 3, 0, 0, 0);
    for (Buble& u : start.bubles())
        u.y = static_cast<float>(20 + Random::below(120));
    start.set_surface(5);
    Bitmap picture = VesselPicture(rgb(200, 225, 255));
    for (auto _ : state) {
        TBuble b = start;
        b.move_buble();
        draw_buble(b, picture.canvas());
        benchmark::ClobberMemory();
    }
    state.counters["bubbles"] = start.count();
}
BENCHMARK(BM_BubblesStepAndDraw)->Unit(benchmark::kMicrosecond);

// A 240 by 240 curve picture whose origin lies 1e12 pixels away.
void BM_CurveFrameFarFromItsOrigin(benchmark::State& state)
{
    FUN_GRAPH g;
    g.x_scale = 0.1;
    g.y_scale = 2;
    g.x_org = -1e12;
    g.y_org = 1e12;
    for (auto _ : state)
        benchmark::DoNotOptimize(fun_graph_frame(g));
}
BENCHMARK(BM_CurveFrameFarFromItsOrigin)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tesmora::lab
