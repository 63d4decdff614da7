// Rebuilding the pictures of an experiment's objects from the picture folders
// the build drew beside the tests: each kind, variant, pour state and filter
// paper shows its picture (shared with every object that shows it), the
// picture set can be switched, wooden blocks and picture objects take their
// stored sizes, and missing or unreadable files are said once while the
// experiment still loads and draws.
#include "lab/app/ApparatusPictures.h"
#include "lab/app/LabTextures.h"
#include "lab/app/UserPictures.h"
#include "lab/draw/RqDrawing.h"
#include "platform/Messages.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

namespace tesmora::lab {
namespace {

using test::ScratchDir;

// Each test fills exp_, runs set_rq_bitmap with a Context, and compares the resulting drawings
// with what store_ hands out for the expected file. The loader and the expectations use the same
// store, so equal pointers prove sharing, not just equal pixels. Messages land in sink_, where a
// test counts them.
class ApparatusPicturesTest : public ::testing::Test {
protected:
    ApparatusPicturesTest() : scope_(sink_) {}

    // The reference stays in use after later Add calls, so the tests rely on the table not moving
    // its objects. create_rq yields null once the table is full, and this helper does not check
    // for that, so keep the object count small.
    RONGQI& Add(int kind, int variant, int pour = 0, int paper = 0)
    {
        RONGQI* r = create_rq(exp_);
        r->kind = kind;
        r->variant = variant;
        r->pour_state = pour;
        r->filter_paper() = paper;
        return *r;
    }
    // doc_ is read at the moment of the call, so a test must set or clear it before asking for a
    // context.
    PictureContext Context(int style = 1, std::string app = ".")
    {
        PictureContext ctx;
        ctx.store = &store_;
        ctx.app_dir = std::move(app);
        ctx.pic_style = style;
        ctx.wood = &wood_;
        ctx.doc_path = doc_;
        return ctx;
    }
    // Spells the path for the default program folder ".", with style 1 in res and any other style
    // in res/white. Comparing against it makes sense only for contexts built with that folder.
    std::shared_ptr<const Bitmap> Stored(const std::string& file, int style = 1)
    {
        return store_.get(std::string(style == 1 ? "./res/" : "./res/white/") + file);
    }
    static RqDrawing& Drawing(RONGQI& r) { return *rq_drawing(r); }

    Experiment exp_;
    PictureStore store_;
    // The path is relative, so the tests must run from the folder that holds res.
    Bitmap wood_ = Bitmap(QImage("res/muwen.jpg"));
    std::string doc_;
    platform::RecordingMessageSink sink_;
    // Must stay declared after sink_: members are built in declaration order and destroyed in
    // reverse, so the sink exists before this scope takes it and outlives it.
    platform::ScopedMessageSink scope_;
};

TEST_F(ApparatusPicturesTest, EachStateShowsItsSharedCataloguePicture)
{
    struct Case {
        int kind, variant, pour, paper;
        const char* src;
        const char* mask;
        int w, h;
    };
    // Row i describes exp_.myrq[i], because the objects are added in this order. A mask is
    // normally the picture's name with an underscore in front, but the brown bottle and the funnel
    // with paper use the mask of the plain kind: gkp_z.bmp goes with _gkp.bmp, and ld_lz.bmp with
    // _ld.bmp.
    const Case cases[] = {
        {RQ_SB, 200, 2, 0, "dsb200.bmp", "_dsb200.bmp", 60, 47},  // a tilted beaker reopened
        {RQ_BLG, 100, 2, 0, "dblg.bmp", "_dblg.bmp", 17, 97},
        {RQ_JQP, 100, 1, 0, "d_jqp.bmp", "_d_jqp.bmp", 40, 62},   // standing on its mouth
        {RQ_JQP, 100, 0, 0, "jqp.bmp", "_jqp.bmp", 40, 62},
        {RQ_SG, 97, 2, 0, "sg97.bmp", "_sg97.bmp", 98, 26},       // whatever its pour state
        {RQ_GKP, 1000, 0, 0, "gkp_z.bmp", "_gkp.bmp", 32, 56},    // brown glass
        {RQ_LD, 50, 0, 1, "ld_lz.bmp", "_ld.bmp", 44, 58},        // with filter paper
    };
    for (const Case& c : cases)
        Add(c.kind, c.variant, c.pour, c.paper);
    // An eighth object, index 7, with the same kind, variant and pour state as row 0. It has no
    // row of its own and serves the sharing check at the end.
    Add(RQ_SB, 200, 2);
    set_rq_bitmap(exp_, Context());
    EXPECT_TRUE(sink_.entries.empty());
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        RqDrawing& d = Drawing(exp_.myrq[i]);
        SCOPED_TRACE(c.src);
        EXPECT_EQ(d.pic_src, Stored(c.src));
        EXPECT_EQ(d.pic_mask, Stored(c.mask));
        EXPECT_EQ(d.pic_extra, nullptr);
        ASSERT_NE(d.pic, nullptr);
        EXPECT_EQ(d.pic->image(), d.pic_src->image()) << "the working picture is a copy of the loaded one";
        EXPECT_EQ(exp_.myrq[i].pic_w, c.w);
        EXPECT_EQ(exp_.myrq[i].pic_h, c.h);
        // The set number is the pic_style the context was built with.
        EXPECT_EQ(d.pic_set, 1);
    }
    // Two objects share the file's picture but paint on pictures of their own.
    EXPECT_EQ(Drawing(exp_.myrq[7]).pic_src, Drawing(exp_.myrq[0]).pic_src);
    EXPECT_NE(Drawing(exp_.myrq[7]).pic.get(), Drawing(exp_.myrq[0]).pic.get());
}

// These kinds do not follow the plain picture-and-mask pattern. The stand's working picture comes
// from a file other than its source picture, the lamp has no mask, the rod relies on a transparent
// colour, and a kind without pictures keeps null pointers.
TEST_F(ApparatusPicturesTest, StandsLampsThermometersRodsAndOtherKinds)
{
    RONGQI& stand = Add(RQ_TIEJT, 0);
    RONGQI& odd = Add(RQ_TIEJT, 5);
    RONGQI& lamp = Add(RQ_JIUJD, 0);
    RONGQI& thermometer = Add(RQ_WENDJ, 100);
    RONGQI& rod = Add(RQ_BOLB, 2);
    RONGQI& other = Add(250, 0);
    set_rq_bitmap(exp_, Context());
    // Compares images and not pointers, because the working picture is the object's own and would
    // differ from the stored one even when loaded correctly.
    EXPECT_EQ(Drawing(stand).pic->image(), Stored("tiejt0.bmp")->image());
    EXPECT_EQ(Drawing(stand).pic_src, Stored("tieq0.bmp"));
    EXPECT_EQ(Drawing(stand).pic_mask, Stored("tiej0.bmp"));
    EXPECT_EQ(Drawing(stand).pic_extra, Stored("shimm.bmp"));
    EXPECT_EQ(stand.pic_w, 110);
    EXPECT_EQ(stand.pic_h, 230);
    // A stand of another variant has all four pictures, empty.
    ASSERT_TRUE(Drawing(odd).pic && Drawing(odd).pic_src && Drawing(odd).pic_mask && Drawing(odd).pic_extra);
    EXPECT_TRUE(Drawing(odd).pic->empty() && Drawing(odd).pic_extra->empty());
    EXPECT_EQ(odd.pic_w, 0);
    EXPECT_EQ(Drawing(lamp).pic_src, Stored("jjd_g.bmp"));
    EXPECT_EQ(Drawing(lamp).pic_mask, nullptr);
    EXPECT_EQ(lamp.pic_h, 72);
    EXPECT_EQ(thermometer.pic_h, 132);
    EXPECT_TRUE(Drawing(rod).pic->transparent);
    EXPECT_EQ(Drawing(rod).pic->transparent_color, kWhite);
    EXPECT_EQ(rod.pic_w, 44);
    EXPECT_EQ(Drawing(other).pic, nullptr);
    EXPECT_EQ(Drawing(other).pic_src, nullptr);
    EXPECT_EQ(other.pic_w, 0);
    EXPECT_TRUE(sink_.entries.empty());
}

// Both sets use the same file names, so a switch changes only the folder: dsb500.bmp comes from
// res for style 1 and from res/white for style 0. The tilted picture is found again because the
// reload reads pour_state and leaves it at 2.
TEST_F(ApparatusPicturesTest, SwitchingThePictureSetKeepsEachObjectsState)
{
    RONGQI& beaker = Add(RQ_SB, 500, 2);
    RONGQI& rod = Add(RQ_BOLB, 1);
    set_rq_bitmap(exp_, Context(1));
    EXPECT_EQ(Drawing(beaker).pic_src, Stored("dsb500.bmp", 1));
    set_rq_bitmap(exp_, Context(0));
    EXPECT_EQ(Drawing(beaker).pic_src, Stored("dsb500.bmp", 0));
    EXPECT_EQ(Drawing(beaker).pic_mask, Stored("_dsb500.bmp", 0));
    EXPECT_EQ(Drawing(beaker).pic_set, 0);
    EXPECT_EQ(beaker.pour_state, 2);
    // A rod placed with the tool takes the shaded set and says so until the
    // next reload.
    std::vector<std::string> unreadable;
    // Loads this one object directly, which leaves the beaker in set 0 while the rod reports set
    // 1. The next set_rq_bitmap brings both back to one set.
    load_rq_pictures(rod, Context(1), unreadable);
    EXPECT_EQ(Drawing(rod).pic_set, 1);
    EXPECT_EQ(Drawing(rod).pic->image(), Stored("bolb.bmp", 1)->image());
    set_rq_bitmap(exp_, Context(0));
    EXPECT_EQ(Drawing(rod).pic_set, 0);
    EXPECT_EQ(Drawing(rod).pic->image(), Stored("bolb.bmp", 0)->image());
}

// A block takes its width and height from the first two numbers of mouth. {60, 20} is used as it
// is, while {900, 5} is limited to 800 wide and raised to 10 high.
TEST_F(ApparatusPicturesTest, WoodenBlocksShowTheTopLeftOfTheWood)
{
    RONGQI& block = Add(RQ_MUK, 1);
    block.mouth = {60, 20, 0, 0};
    RONGQI& big = Add(RQ_MUK, 1);
    big.mouth = {900, 5, 0, 0};
    set_rq_bitmap(exp_, Context());
    // Must hold before pixels are read, because (59, 19) is the last pixel of a 60 x 20 picture.
    ASSERT_EQ(block.pic_w, 60);
    ASSERT_EQ(block.pic_h, 20);
    // Equal coordinates on both sides show that the wood is neither scaled nor shifted.
    for (auto [x, y] : {std::pair{0, 0}, {59, 19}, {30, 10}})
        EXPECT_EQ(Drawing(block).pic->pixel(x, y), wood_.pixel(x, y));
    EXPECT_EQ(big.pic_w, 800);
    EXPECT_EQ(big.pic_h, 10);
}

TEST_F(ApparatusPicturesTest, PictureObjectsFoundBesideTheDocumentAtTheirStoredSize)
{
    ScratchDir dir("picobj");
    QImage photo(3000, 1500, QImage::Format_RGB32);
    photo.fill(QColor(30, 120, 200));
    // A red line in the last column that survives a cut at 2000. Had the photo been scaled to that
    // width instead, the line would have ended up near column 1333.
    for (int y = 0; y < 1500; ++y)
        photo.setPixel(1999, y, qRgb(250, 10, 10));
    ASSERT_TRUE(photo.save(QString::fromStdString(dir / "photo.bmp"), "BMP"));
    RONGQI& scaled = Add(RQ_PICOBJ, 0);
    // Only the name after the last backslash can match here, looked up in the folder of doc_. The
    // document itself is not written to disk; its path is enough.
    scaled.pic_file = "D:\\lessons\\photo.bmp";  // moved beside the document since
    scaled.mouth = {333, 250, 333, 250};
    RONGQI& natural = Add(RQ_PICOBJ, 0);
    natural.pic_file = "photo.bmp";
    // A stored size of zero means the natural size after the cut, here 2000 x 1500.
    natural.mouth = {0, 0, 0, 0};
    doc_ = dir / "lesson.cem";
    set_rq_bitmap(exp_, Context());
    EXPECT_TRUE(sink_.entries.empty());
    ASSERT_NE(Drawing(scaled).pic_extra, nullptr);
    EXPECT_EQ(Drawing(scaled).pic_extra->width(), 2000) << "cut to 2000 x 2000";
    EXPECT_EQ(Drawing(scaled).pic_extra->height(), 1500);
    EXPECT_EQ(Drawing(scaled).pic_extra->pixel(1999, 700), rgb(250, 10, 10));
    EXPECT_EQ(scaled.pic_w, 333) << "resampled to exactly its stored size";
    EXPECT_EQ(scaled.pic_h, 250);
    EXPECT_EQ(natural.pic_w, 2000);
    EXPECT_EQ(natural.pic_h, 1500);

    // Untitled, only the stored name is tried: the file beside the old
    // document is not found, and the object keeps its size as a placeholder.
    doc_.clear();
    set_rq_bitmap(exp_, Context());
    ASSERT_EQ(sink_.entries.size(), 1u);
    // Both objects fail, yet there is one message with a line for each, in table order. The
    // backslashes of the stored name become slashes and the program folder "." is put in front,
    // even of a drive path.
    EXPECT_EQ(sink_.entries[0].text,
              std::string(kMsgMissingPicture) + "./D:/lessons/photo.bmp\n./photo.bmp");
    EXPECT_EQ(scaled.pic_w, 333);
    EXPECT_EQ(scaled.pic_h, 250);
    EXPECT_EQ(Drawing(scaled).pic->pixel(100, 40), rgb(200, 200, 200));
    // This object still has a stored size of zero, so the placeholder falls back to its default
    // width, while the other keeps 333 x 250.
    EXPECT_EQ(natural.pic_w, kPlaceholderWidth);
    EXPECT_EQ(scaled.pic_file, "D:\\lessons\\photo.bmp") << "nothing lost";
}

TEST_F(ApparatusPicturesTest, UnreadablePictureObjectsShowAPlaceholderAndOneMessage)
{
    ScratchDir dir("picobj");
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::darkGreen);
    ASSERT_TRUE(small.save(QString::fromStdString(dir / "whole.bmp"), "BMP"));
    ASSERT_TRUE(small.save(QString::fromStdString(dir / "whole.jpg"), "JPEG"));
    const std::string bmp = test::ReadBytes(dir / "whole.bmp"), jpg = test::ReadBytes(dir / "whole.jpg");
    // The header stays whole and only the end of the pixel data is gone, so a reader that accepts
    // partial files would wrongly pass this one.
    test::WriteBytes(dir / "cut.bmp", bmp.substr(0, bmp.size() - 200));
    test::WriteBytes(dir / "cut.jpg", jpg.substr(0, jpg.size() / 2));
    // Keeps only the two bytes that start a JPEG, so the file looks right at its beginning and
    // fails afterwards.
    test::WriteBytes(dir / "noise.jpg", jpg.substr(0, 2) + std::string(300, '\x33'));
    // A whole, readable BMP under a .gif name. It still counts as unreadable, so good content does
    // not make up for the extension.
    test::WriteBytes(dir / "picture.gif", bmp);
    for (const char* name : {"cut.bmp", "cut.jpg", "noise.jpg", "picture.gif"}) {
        RONGQI& r = Add(RQ_PICOBJ, 0);
        r.pic_file = dir / name;
        r.mouth = {80, 60, 80, 60};
    }
    // A weak pointer does not keep the picture alive. A shared one would make the release check at
    // the end fail by itself.
    std::weak_ptr<const Bitmap> before;
    {
        set_rq_bitmap(exp_, Context());
        before = Drawing(exp_.myrq[0]).pic_extra;
    }
    ASSERT_EQ(sink_.entries.size(), 1u);
    EXPECT_EQ(sink_.entries[0].text, std::string(kMsgMissingPicture) + dir / "cut.bmp\n" + dir / "cut.jpg\n" +
                                         dir / "noise.jpg\n" + dir / "picture.gif");
    for (int i = 0; i < exp_.myrq_count(); ++i) {
        EXPECT_EQ(exp_.myrq[i].pic_w, 80);
        EXPECT_EQ(exp_.myrq[i].pic_h, 60);
        EXPECT_EQ(Drawing(exp_.myrq[i]).pic->pixel(40, 5), rgb(200, 200, 200));
    }
    // A reload releases the pictures it replaces.
    set_rq_bitmap(exp_, Context());
    EXPECT_TRUE(before.expired());
}

TEST_F(ApparatusPicturesTest, AMissingCataloguePictureIsSaidOnceAndTheExperimentStillDraws)
{
    ScratchDir app("program");
    std::filesystem::create_directories(app.path() / "res");
    // sb100.bmp is left out but its mask is copied, so the test can tell a missing source from a
    // missing mask.
    for (const char* file : {"_sb100.bmp", "sb200.bmp", "_sb200.bmp", "sg0.bmp", "_sg0.bmp"})
        std::filesystem::copy_file(std::filesystem::path("res") / file, app.path() / "res" / file);
    Add(RQ_SB, 100);
    Add(RQ_SB, 200);
    Add(RQ_SB, 100);
    Add(RQ_SG, 0);
    // The context points at the scratch program folder, so the full res folder beside the tests
    // cannot fill the gap.
    set_rq_bitmap(exp_, Context(1, app.path().string()));
    set_rq_buble_and_deposit(exp_);
    ASSERT_EQ(sink_.entries.size(), 1u);
    // Objects 0 and 2 both need sb100.bmp, yet it is named once.
    EXPECT_EQ(sink_.entries[0].text, std::string(kMsgMissingApparatusPictures) + app / "res/sb100.bmp");
    for (int i : {0, 2}) {
        EXPECT_EQ(exp_.myrq[i].pic_w, 0);
        // The working picture exists but is empty. The drawing loop below dereferences it without
        // a check, so a null pointer here would crash it.
        EXPECT_TRUE(Drawing(exp_.myrq[i]).pic->empty());
        EXPECT_FALSE(Drawing(exp_.myrq[i]).pic_mask->empty());
    }
    EXPECT_EQ(exp_.myrq[1].pic_w, 54);
    // Every object still draws, the empty ones as nothing.
    Bitmap bench(300, 200);
    for (int i = 0; i < exp_.myrq_count(); ++i) {
        ASSERT_NE(exp_.myrq[i].rq_buble.get(), nullptr);
        bench.canvas().draw(10 + 60 * i, 10, *Drawing(exp_.myrq[i]).pic);
    }
    // Object 1 is drawn with its left edge at 10 + 60 and its top at 10, so this samples a point
    // 20 across and 40 down inside the 54 pixel wide beaker.
    EXPECT_NE(bench.pixel(10 + 60 + 20, 10 + 40), kWhite);
    // Reloading says nothing new.
    set_rq_bitmap(exp_, Context(1, app.path().string()));
    EXPECT_EQ(sink_.entries.size(), 1u);
}

// set_rq_bitmap runs first, since the particle systems are built over the loaded pictures. The
// tube gets bubbles, the dish gets a deposit, and the bottle gets neither.
TEST_F(ApparatusPicturesTest, OpenVesselsGetNewParticleSystemsOverTheirPictures)
{
    RONGQI& tube = Add(RQ_SG, 45);
    RONGQI& bottle = Add(RQ_GKP, 100);
    RONGQI& dish = Add(RQ_ZFM, 50);
    set_rq_bitmap(exp_, Context());
    set_rq_buble_and_deposit(exp_);
    ASSERT_NE(tube.rq_buble.get(), nullptr);
    EXPECT_EQ(tube.rq_buble->width(), 80);
    EXPECT_EQ(tube.rq_buble->height(), 80);
    EXPECT_EQ(tube.rq_buble->color(), kBlack);
    EXPECT_NE(dish.rq_deposit.get(), nullptr);
    EXPECT_EQ(bottle.rq_buble.get(), nullptr);
    EXPECT_EQ(bottle.rq_deposit.get(), nullptr);
    // Kept only to compare addresses. The object it points to may be gone after the next call, so
    // it must not be dereferenced.
    const TBuble* old = tube.rq_buble.get();
    set_rq_buble_and_deposit(exp_);
    EXPECT_NE(tube.rq_buble.get(), old);
}

} // namespace
} // namespace tesmora::lab
