// Which files an apparatus object draws with, by kind, variant, pour state
// and filter paper; and every file the catalogue can name is in both picture
// sets that the build draws.
#include "lab/app/PictureCatalogue.h"
#include "lab/sim/Kinds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace tesmora::lab {
namespace {

// Checks the picture lookup as a plain function from kind, variant, pour state and filter paper to
// a set of file names and flags. Vessels are covered by a table of cases run through one loop,
// while the other apparatus are checked one by one because they fill different slots. The last
// test sweeps the inputs, gathers each name returned and compares the result with the catalogue's
// own list and with the files on disk. The tests share no state and can run in any order.
struct Case {
    int kind, variant, pour, paper;
    const char* src;   // vessels: pic_src; others: pic
    const char* mask;  // vessels: pic_mask; stands: the clamp
};

TEST(PictureCatalogue, VesselsTakeTheirPictureAndMaskByVariantAndPourState)
{
    const Case cases[] = {
        {RQ_SG, 0, 0, 0, "sg0.bmp", "_sg0.bmp"},
        {RQ_SG, 0, 2, 0, "dsg.bmp", "_dsg.bmp"},
        {RQ_SG, 45, 0, 0, "sg45.bmp", "_sg45.bmp"},
        {RQ_SG, 45, 2, 0, "dsg.bmp", "_dsg.bmp"},
        {RQ_SG, 97, 0, 0, "sg97.bmp", "_sg97.bmp"},
        {RQ_SG, 97, 2, 0, "sg97.bmp", "_sg97.bmp"},  // whatever its pour state
        {RQ_SB, 200, 2, 0, "dsb200.bmp", "_dsb200.bmp"},
        {RQ_SB, 500, 0, 0, "sb500.bmp", "_sb500.bmp"},
        {RQ_ZXP, 250, 2, 0, "dzxp250.bmp", "_dzxp250.bmp"},
        {RQ_YDSP, 100, 2, 0, "dydsp100.bmp", "_dydsp100.bmp"},
        {RQ_PDSP, 100, 0, 0, "pdsp100.bmp", "_pdsp100.bmp"},
        {RQ_BLG, 100, 2, 0, "dblg.bmp", "_dblg.bmp"},
        {RQ_BLG, 100, 1, 0, "blg.bmp", "_blg.bmp"},  // any value but 2
        {RQ_JQP, 100, 0, 0, "jqp.bmp", "_jqp.bmp"},
        {RQ_JQP, 100, 1, 0, "d_jqp.bmp", "_d_jqp.bmp"},  // standing on its mouth
        {RQ_UXG, 100, 2, 0, "uxg.bmp", "_uxg.bmp"},
        {RQ_ZFM, 7, 2, 0, "dzfm_50.bmp", "_dzfm_50.bmp"},  // any variant
        {RQ_GKP, 1000, 0, 0, "gkp_z.bmp", "_gkp.bmp"},      // brown glass, the clear bottle's mask
        {RQ_GKP, 1000, 2, 0, "dgkp_z.bmp", "_dgkp.bmp"},
        {RQ_XKP, 100, 2, 0, "dxkp.bmp", "_dxkp.bmp"},
        {RQ_XKP, 1000, 0, 0, "xkp_z.bmp", "_xkp.bmp"},
        {RQ_JTDG, 1, 0, 0, "jtdg_1.bmp", "_jtdg_1.bmp"},
        {RQ_JTDG, 4, 2, 0, "jtdg_2.bmp", "_jtdg_2.bmp"},
        {RQ_SSDDG, 50, 0, 0, "ssddg.bmp", "_ssddg.bmp"},
        {RQ_JSDDG, 50, 0, 0, "jsddg.bmp", "_jsddg.bmp"},
        {RQ_LD, 50, 0, 0, "ld.bmp", "_ld.bmp"},
        {RQ_LD, 50, 0, 1, "ld_lz.bmp", "_ld.bmp"},  // filter paper, the same mask
        {RQ_CJLD, 50, 2, 0, "cjld.bmp", "_cjld.bmp"},
        {RQ_FYLD, 50, 0, 0, "fyld.bmp", "_fyld.bmp"},
        {RQ_SHUIC, 1000, 0, 0, "shuic.bmp", "_shuic.bmp"},
        // No row: the slots exist but stay empty.
        {RQ_SG, 10, 0, 0, "", ""},
        {RQ_SB, 300, 0, 0, "", ""},
        {RQ_ZXP, 500, 0, 0, "", ""},
        {RQ_JQP, 100, 2, 0, "", ""},
        {RQ_LD, 50, 0, 2, "", ""},
    };
    for (const Case& c : cases) {
        const RqPictureFiles f = rq_picture_files(c.kind, c.variant, c.pour, c.paper);
        // Names the inputs in a failure message, as in kind/45/2/0, since all rows share the same
        // assertions.
        SCOPED_TRACE(::testing::Message() << c.kind << "/" << c.variant << "/" << c.pour << "/" << c.paper);
        EXPECT_EQ(f.source, PictureSource::Catalogue);
        // These hold for the rows without names too: a vessel keeps its source and mask slots even
        // when no file fits, so the flags alone do not prove that there is a file to load.
        EXPECT_TRUE(f.has_src && f.has_mask && f.pic_is_copy);
        EXPECT_FALSE(f.has_extra);
        EXPECT_EQ(f.pic_src, c.src);
        EXPECT_EQ(f.pic_mask, c.mask);
        // For vessels pic has no file name of its own, although pic_is_copy is set.
        EXPECT_EQ(f.pic, "");
    }
}

TEST(PictureCatalogue, OtherApparatusTakeTheirOwnSlots)
{
    // A stand fills all four slots with different names, so two swapped slots would show up here.
    const RqPictureFiles stand = rq_picture_files(RQ_TIEJT, 1, 0, 0);
    EXPECT_EQ(stand.pic, "tiejt1.bmp");
    EXPECT_EQ(stand.pic_src, "tieq1.bmp");
    EXPECT_EQ(stand.pic_mask, "tiej1.bmp");
    EXPECT_EQ(stand.pic_extra, "shimm1.bmp");
    EXPECT_EQ(rq_picture_files(RQ_TIEJT, 0, 0, 0).pic_extra, "shimm.bmp");
    // A stand of another variant has its four slots, all empty.
    const RqPictureFiles odd = rq_picture_files(RQ_TIEJT, 3, 0, 0);
    EXPECT_TRUE(odd.has_src && odd.has_mask && odd.has_extra);
    // The joined string is empty only if all four names are.
    EXPECT_EQ(odd.pic + odd.pic_src + odd.pic_mask + odd.pic_extra, "");

    const RqPictureFiles lamp = rq_picture_files(RQ_JIUJD, 0, 0, 0);
    EXPECT_EQ(lamp.pic, "jjd.bmp");
    EXPECT_EQ(lamp.pic_src, "jjd_g.bmp");
    // Unlike a vessel, the lamp has a second picture but no mask, and its pic is a file of its own
    // and not a copy.
    EXPECT_FALSE(lamp.has_mask || lamp.has_extra || lamp.pic_is_copy);
    EXPECT_EQ(rq_picture_files(RQ_WENDJ, 100, 0, 0).pic, "wendj.bmp");
    EXPECT_EQ(rq_picture_files(RQ_BOLB, 1, 0, 0).pic, "bolb.bmp");
    EXPECT_EQ(rq_picture_files(RQ_BOLB, 2, 0, 0).pic, "bolb_x.bmp");
    EXPECT_TRUE(rq_picture_files(RQ_BOLB, 2, 0, 0).transparent);
    EXPECT_EQ(rq_picture_files(RQ_BOLB, 3, 0, 0).pic, "");
    // These two do not take their picture from the catalogue, so the source must be looked at
    // before the names.
    EXPECT_EQ(rq_picture_files(RQ_MUK, 1, 0, 0).source, PictureSource::WoodTexture);
    EXPECT_EQ(rq_picture_files(RQ_PICOBJ, 0, 0, 0).source, PictureSource::UserPicture);
    // Compared with a default-constructed value, so every field that the comparison covers must be
    // untouched, not just the names.
    for (int kind : {203, 205, 206, 213, 300, 304, 312, 317, 999})
        EXPECT_EQ(rq_picture_files(kind, 0, 0, 0), RqPictureFiles{}) << kind;
}

TEST(PictureCatalogue, EveryFileItNamesIsInBothDrawnSets)
{
    // A set, because several inputs share a file: dsg.bmp comes back for variants 0 and 45 alike.
    std::set<std::string> named;
    // The sweep makes 221 x 13 x 3 x 2 = 17238 lookups, most of which may name nothing. A file
    // reached only through a variant missing from this list would be in the catalogue but not in
    // the set, and the comparison below would fail; add new variants here.
    for (int kind = 100; kind <= 320; ++kind)
        for (int variant : {-100, 0, 1, 2, 4, 45, 50, 97, 100, 200, 250, 500, 1000})
            for (int pour : {0, 1, 2})
                for (int paper : {0, 1}) {
                    const RqPictureFiles f = rq_picture_files(kind, variant, pour, paper);
                    for (const std::string& name : {f.pic, f.pic_src, f.pic_mask, f.pic_extra})
                        if (!name.empty())
                            named.insert(name);
                }
    const std::vector<std::string> files = catalogue_files();
    // Works both ways: a name returned but not listed fails, and so does one listed but never
    // returned.
    EXPECT_EQ(named, std::set<std::string>(files.begin(), files.end()));
    // The vector still counts duplicates, which the set above hides, so a name listed twice is
    // caught by the total of 92.
    EXPECT_EQ(files.size(), 42u + 37u + 13u);
    // The tests run in a program folder the build drew the pictures into.
    for (const std::string& name : files)
        for (const char* set : {"res/", "res/white/"})
            EXPECT_TRUE(std::filesystem::is_regular_file(set + name)) << set << name;
    // The second argument picks the set: 1 gives res, 0 gives res/white. The folder is passed
    // without a trailing slash and the result has none either.
    EXPECT_EQ(picture_dir("/opt/lab", 1), "/opt/lab/res");
    EXPECT_EQ(picture_dir("/opt/lab", 0), "/opt/lab/res/white");
}

} // namespace
} // namespace tesmora::lab
