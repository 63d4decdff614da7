/*
 * Maps a vessel or apparatus kind and its state to the bitmap names that draw it, and says which
 * folder holds them. Vessels go through a table searched from the top by kind, variant and pour
 * state; the funnel and the other apparatus are chosen in code. The result carries flags beside
 * the names, and the flags are set even when no name fits the state. A second function gathers the
 * table's names and a handwritten list of the rest into one list without duplicates. Nothing here
 * opens a file or keeps state between calls.
 */
#include "lab/app/PictureCatalogue.h"

#include "lab/sim/Kinds.h"

#include <algorithm>

namespace tesmora::lab {

namespace {

constexpr int kAny = -999999;

struct VesselRow {
    int kind, variant, pour; // kAny: every value; pour -2: every value but 2
    const char* picture;
    const char* mask;
};

// Has this meaning in the pour column only; as a variant it would be compared as a plain number.
constexpr int kNotTwo = -2;

// The vessels' pictures: the first row that matches wins.
constexpr VesselRow kVessels[] = {
    {RQ_SG, 0, 0, "sg0", "_sg0"},
    {RQ_SG, 0, 2, "dsg", "_dsg"},
    {RQ_SG, 45, 0, "sg45", "_sg45"},
    {RQ_SG, 45, 2, "dsg", "_dsg"},
    {RQ_SG, 97, kAny, "sg97", "_sg97"},
    {RQ_SB, 100, 0, "sb100", "_sb100"},
    {RQ_SB, 200, 0, "sb200", "_sb200"},
    {RQ_SB, 500, 0, "sb500", "_sb500"},
    {RQ_SB, 100, 2, "dsb100", "_dsb100"},
    {RQ_SB, 200, 2, "dsb200", "_dsb200"},
    {RQ_SB, 500, 2, "dsb500", "_dsb500"},
    {RQ_ZXP, 100, 0, "zxp100", "_zxp100"},
    {RQ_ZXP, 250, 0, "zxp250", "_zxp250"},
    {RQ_ZXP, 100, 2, "dzxp100", "_dzxp100"},
    {RQ_ZXP, 250, 2, "dzxp250", "_dzxp250"},
    {RQ_YDSP, 100, 0, "ydsp100", "_ydsp100"},
    {RQ_YDSP, 100, 2, "dydsp100", "_dydsp100"},
    {RQ_PDSP, 100, 0, "pdsp100", "_pdsp100"},
    {RQ_PDSP, 100, 2, "dpdsp100", "_dpdsp100"},
    {RQ_BLG, 100, kNotTwo, "blg", "_blg"},
    {RQ_BLG, 100, 2, "dblg", "_dblg"},
    {RQ_JQP, 100, 0, "jqp", "_jqp"},
    {RQ_JQP, 100, 1, "d_jqp", "_d_jqp"},
    {RQ_UXG, 100, kAny, "uxg", "_uxg"},
    {RQ_ZFM, kAny, 0, "zfm_50", "_zfm_50"},
    {RQ_ZFM, kAny, 2, "dzfm_50", "_dzfm_50"},
    {RQ_GKP, 100, 0, "gkp", "_gkp"},
    {RQ_GKP, 100, 2, "dgkp", "_dgkp"},
    {RQ_GKP, 1000, 0, "gkp_z", "_gkp"},
    {RQ_GKP, 1000, 2, "dgkp_z", "_dgkp"},
    {RQ_XKP, 100, 0, "xkp", "_xkp"},
    {RQ_XKP, 100, 2, "dxkp", "_dxkp"},
    {RQ_XKP, 1000, 0, "xkp_z", "_xkp"},
    {RQ_XKP, 1000, 2, "dxkp_z", "_dxkp"},
    {RQ_JTDG, 1, kAny, "jtdg_1", "_jtdg_1"},
    {RQ_JTDG, 4, kAny, "jtdg_2", "_jtdg_2"},
    {RQ_SSDDG, 50, kAny, "ssddg", "_ssddg"},
    {RQ_JSDDG, 50, kAny, "jsddg", "_jsddg"},
    {RQ_CJLD, 50, kAny, "cjld", "_cjld"},
    {RQ_FYLD, 50, kAny, "fyld", "_fyld"},
    {RQ_SHUIC, 1000, kAny, "shuic", "_shuic"},
};

// Must list each kind that has rows in kVessels: rq_picture_files asks here first, so rows of an
// unlisted kind are never reached. RQ_LD is listed without rows because its picture depends on the
// filter paper.
bool IsKnownVessel(int kind)
{
    switch (kind) {
    case RQ_SG: case RQ_SB: case RQ_ZXP: case RQ_YDSP: case RQ_PDSP: case RQ_BLG: case RQ_JQP: case RQ_UXG:
    case RQ_ZFM: case RQ_GKP: case RQ_XKP: case RQ_JTDG: case RQ_SSDDG: case RQ_JSDDG: case RQ_LD: case RQ_CJLD:
    case RQ_FYLD: case RQ_SHUIC:
        return true;
    default:
        return false;
    }
}

std::string Bmp(const char* stem) { return std::string(stem) + ".bmp"; }

} // namespace

// Names are bare file names without a folder; picture_dir gives the folder. A kind handled by
// neither the vessel branch nor the switch returns the default-constructed result.
RqPictureFiles rq_picture_files(int kind, int variant, int pour_state, int filter_paper)
{
    RqPictureFiles f;
    if (IsKnownVessel(kind)) {
        f.source = PictureSource::Catalogue;
        f.has_src = f.has_mask = true;
        f.pic_is_copy = true;
        if (kind == RQ_LD) {
            // The funnel: with filter paper it shows the paper, with the
            // same mask.
            if (variant == 50 && (filter_paper == 0 || filter_paper == 1)) {
                f.pic_src = filter_paper == 1 ? "ld_lz.bmp" : "ld.bmp";
                f.pic_mask = "_ld.bmp";
            }
            return f;
        }
        for (const VesselRow& row : kVessels) {
            if (row.kind != kind || (row.variant != kAny && row.variant != variant))
                continue;
            // For RQ_BLG, variant 100, pour states 0 and 1 pass the kNotTwo row and give blg.bmp;
            // pour state 2 skips it and takes the next row, dblg.bmp.
            if (row.pour != kAny && (row.pour == kNotTwo ? pour_state == 2 : row.pour != pour_state))
                continue;
            f.pic_src = Bmp(row.picture);
            f.pic_mask = Bmp(row.mask);
            break;
        }
        // Also reached when no row fits, as with RQ_SG, variant 0, pour state 1: the flags are set
        // but both names keep their defaults.
        return f;
    }
    switch (kind) {
    case RQ_TIEJT:
        f.source = PictureSource::Catalogue;
        f.has_src = f.has_mask = f.has_extra = true;
        // Variant 1 gives tiejt1.bmp, tieq1.bmp, tiej1.bmp and shimm1.bmp; the first shimm name
        // has no digit, so it cannot be built from the variant.
        if (variant == 0 || variant == 1) {
            const std::string v = std::to_string(variant);
            f.pic = "tiejt" + v + ".bmp";
            f.pic_src = "tieq" + v + ".bmp";
            f.pic_mask = "tiej" + v + ".bmp";
            f.pic_extra = variant == 0 ? "shimm.bmp" : "shimm1.bmp";
        }
        return f;
    case RQ_JIUJD:
        f.source = PictureSource::Catalogue;
        f.has_src = true;
        f.pic = "jjd.bmp";
        f.pic_src = "jjd_g.bmp";
        return f;
    case RQ_WENDJ:
        f.source = PictureSource::Catalogue;
        f.pic = "wendj.bmp";
        return f;
    case RQ_BOLB:
        f.source = PictureSource::Catalogue;
        f.transparent = true;
        if (variant == 1)
            f.pic = "bolb.bmp";
        else if (variant == 2)
            f.pic = "bolb_x.bmp";
        return f;
    case RQ_MUK:
        f.source = PictureSource::WoodTexture;
        return f;
    case RQ_PICOBJ:
        f.source = PictureSource::UserPicture;
        f.has_extra = true;
        return f;
    default:
        return f;
    }
}

std::vector<std::string> catalogue_files()
{
    std::vector<std::string> files;
    // Rows share bitmaps, for example dsg in two RQ_SG rows and _gkp under both gkp and gkp_z; the
    // first occurrence fixes the place in the list.
    auto add = [&files](const std::string& name) {
        if (std::find(files.begin(), files.end(), name) == files.end())
            files.push_back(name);
    };
    for (const VesselRow& row : kVessels) {
        add(Bmp(row.picture));
        add(Bmp(row.mask));
    }
    // Names that rq_picture_files writes out itself; one added there must be added here too, since
    // only table rows are picked up by the loop above.
    for (const char* name : {"ld", "ld_lz", "_ld", "tiejt0", "tieq0", "tiej0", "shimm", "tiejt1", "tieq1", "tiej1",
                             "shimm1", "jjd", "jjd_g", "wendj", "bolb", "bolb_x"})
        add(Bmp(name));
    return files;
}

// Style 0 selects the res/white folder, any other value res. The slash is added here, so app_dir
// comes without one at its end.
std::string picture_dir(const std::string& app_dir, int pic_style)
{
    return app_dir + (pic_style == 0 ? "/res/white" : "/res");
}

} // namespace tesmora::lab
