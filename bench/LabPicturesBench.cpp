// reactbench's apparatus pictures: reading a whole picture set into the
// store, and rebuilding the pictures of 1000 objects of every kind from a
// store that already holds the set (as every reload after the first does).
// The picture folders are the ones the build draws beside the programs.
#include "lab/app/ApparatusPictures.h"
#include "lab/app/LabTextures.h"
#include "lab/app/PictureCatalogue.h"

#include <benchmark/benchmark.h>


namespace tesmora::lab {
namespace {

const std::string kApp = TESMORA_BIN_DIR;

struct Kind {
    int kind, variant, pour, paper;
};

// One object of every kind the catalogue or the wood gives pictures to, in
// several states.
const Kind kKinds[] = {
    {RQ_SG, 0, 0, 0},     {RQ_SG, 45, 2, 0},    {RQ_SG, 97, 0, 0},      {RQ_SB, 100, 0, 0},
    {RQ_SB, 500, 2, 0},   {RQ_ZXP, 250, 0, 0},  {RQ_YDSP, 100, 0, 0},   {RQ_PDSP, 100, 2, 0},
    {RQ_BLG, 100, 0, 0},  {RQ_JQP, 100, 1, 0},  {RQ_UXG, 100, 0, 0},    {RQ_ZFM, 50, 0, 0},
    {RQ_GKP, 1000, 0, 0}, {RQ_XKP, 100, 2, 0},  {RQ_JTDG, 4, 0, 0},     {RQ_SSDDG, 50, 0, 0},
    {RQ_JSDDG, 50, 0, 0}, {RQ_LD, 50, 0, 1},    {RQ_CJLD, 50, 0, 0},    {RQ_FYLD, 50, 0, 0},
    {RQ_SHUIC, 1000, 0, 0}, {RQ_TIEJT, 0, 0, 0}, {RQ_TIEJT, 1, 0, 0},   {RQ_JIUJD, 0, 0, 0},
    {RQ_WENDJ, 100, 0, 0}, {RQ_BOLB, 2, 0, 0},  {RQ_MUK, 1, 0, 0},
};

void BM_LoadPictureSet(benchmark::State& state)
{
    const std::vector<std::string> files = catalogue_files();
    const std::string dir = picture_dir(kApp, 1);
    for (auto _ : state) {
        PictureStore store;
        for (const std::string& f : files)
            benchmark::DoNotOptimize(store.get(dir + "/" + f));
        if (store.loaded() != files.size())
            state.SkipWithError("the picture folder is incomplete");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files.size()));
}
BENCHMARK(BM_LoadPictureSet)->Unit(benchmark::kMillisecond);

void BM_SetRqBitmap1000(benchmark::State& state)
{
    Experiment exp;
    for (int i = 0; i < 1000; ++i) {
        const Kind& k = kKinds[i % std::size(kKinds)];
        RONGQI* r = create_rq(exp);
        r->kind = k.kind;
        r->variant = k.variant;
        r->pour_state = k.pour;
        r->filter_paper() = k.paper;
        r->mouth = {35, 30, 0, 0};
    }
    const LabTextures textures = load_lab_textures(kApp);
    PictureStore store;
    PictureContext ctx;
    ctx.store = &store;
    ctx.app_dir = kApp;
    ctx.wood = &textures.wood;
    set_rq_bitmap(exp, ctx); // the set is read once
    for (auto _ : state)
        set_rq_bitmap(exp, ctx);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SetRqBitmap1000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tesmora::lab
