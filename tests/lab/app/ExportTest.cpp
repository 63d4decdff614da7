// Compiled experiments (the trailer, its reader and the output file) and web
// courseware (the data file, the page and the sizes the dialog accepts).
#include "lab/app/CompiledExperiment.h"
#include "lab/app/Courseware.h"
#include "lab/app/ExperimentDocument.h"
#include "DocKit.h"
#include "modelfile/AttachedModel.h"
#include "modelfile/SuiteSettings.h"
#include "platform/FileWrite.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>

namespace tesmora {
namespace {

using namespace lab;
using namespace std::string_literals;

// Reads four bytes, lowest first, so 01 02 00 00 gives 1 + 2 * 256 = 513. The unsigned pointer
// keeps bytes above 7F from turning negative, and the cast lets the top byte be shifted by 24
// without overflowing a signed int. The caller must make sure that at + 4 is within the bytes.
uint32_t WordAt(const std::string& bytes, size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Takes its bytes from the real writer, so the export tests follow the document format without a
// copy of it. A failed write is reported here, but the calling test still goes on.
std::string EmptyDocumentBytes()
{
    std::string bytes;
    EXPECT_TRUE(document_bytes(experiment_lines(Experiment{}), bytes).ok());
    return bytes;
}

TEST(LabCompiledExperiment, TrailerCarriesTheDocumentThePackAndFourWords)
{
    // The first word is the toolbar choice and the third the confirmed settings; they differ here
    // so that swapping them would show.
    const ExportWords words{0, 0, 1};
    std::string trailer;
    ASSERT_TRUE(build_player_trailer(9, "D\r\n", "PACK", words, trailer));
    // The layout is document length, document, pack length, pack, the three words and the player's
    // size, each number with its low byte first. The s suffix keeps the zero bytes, at which a
    // plain C string would end.
    EXPECT_EQ(trailer, "\x03\0\0\0"s "D\r\n" "\x04\0\0\0"s "PACK" "\0\0\0\0"s "\0\0\0\0"s "\x01\0\0\0"s
                       "\x09\0\0\0"s);

    const std::string file = "MZplayer!" + trailer;
    const std::optional<PlayerTrailer> t = read_player_trailer(file);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->player_size, 9u);
    EXPECT_EQ(t->document, "D\r\n");
    EXPECT_EQ(t->pack, "PACK");
    EXPECT_EQ(t->words.export_with_toolbar, 0);
    EXPECT_EQ(t->words.export_settings_ok, 1);

    // Damaged trailers: every length must fit the file exactly.
    auto with_word = [&](size_t at, uint32_t v) {
        // Works on a copy, so each damaged file differs from the good one in a single word.
        std::string f = file;
        for (int i = 0; i < 4; ++i)
            f[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
        return f;
    };
    // In turn: one byte short, one byte too many, one byte less than the 24 the six numbers need,
    // a player as large as the whole file, and lengths off by one. The huge values would wrap
    // round if a reader added offsets in 32 bits, and could then seem to fit.
    const std::string damaged[] = {
        file.substr(0, file.size() - 1), file + "x",        file.substr(file.size() - 23),
        with_word(file.size() - 4, static_cast<uint32_t>(file.size())), with_word(file.size() - 4, 0xFFFFFFFF),
        with_word(9, 4),                 with_word(9, 0xFFFFFFF0), with_word(16, 5),
        with_word(16, 0xFFFFFFFF),       "",
    };
    for (const std::string& f : damaged)
        EXPECT_FALSE(read_player_trailer(f)) << testing::PrintToString(f);
}

// A program folder with a fake player and both picture packs.
struct FakeProgramFolder {
    // The output has a folder of its own, so its file count shows only what an export left behind.
    test::ScratchDir app{"labapp"};
    test::ScratchDir out{"labout"};
    // The literal is split after \x7F because the E that follows is a hex digit and would be read
    // as part of the escape. The zero byte inside checks that the player is copied as bytes and
    // not as text.
    const std::string player = "\x7F" "ELF fake player\0\x01\x02"s;

    FakeProgramFolder()
    {
        // Creates res along with res/white, and must run before the files are written into them.
        std::filesystem::create_directories(app.path() / "res/white");
        test::WriteBytes(app / "res/data.obj", player);
        test::WriteBytes(app / "res/pic.obj", "SHADED PICTURES");
        test::WriteBytes(app / "res/white/pic.obj", "WHITE");
    }
    std::string dir() const { return app.path().string(); }
};

TEST(LabCompiledExperiment, CompilesThePlayerWithTheTrailer)
{
    FakeProgramFolder f;
    const std::string doc = EmptyDocumentBytes();
    const std::string target = f.out / "实验.exe";
    // The shaded pack goes first because it is longer, 15 bytes against 5. If the second compile
    // wrote over the first without shortening it, the size check would catch the 10 bytes left
    // over.
    for (const int32_t pic_style : {1, 0}) {
        const CompileOutcome r = compile_experiment(f.dir(), pic_style, doc, {1, 0, 1}, target);
        ASSERT_TRUE(r.ok) << r.detail;
        EXPECT_EQ(r.message, kMsgLabCompileDone);
        const std::string bytes = test::ReadBytes(target);
        const size_t p = f.player.size();
        const std::string pack = pic_style ? "SHADED PICTURES" : "WHITE";
        // The 24 bytes are six numbers of four: two lengths, three words and the player's size.
        EXPECT_EQ(bytes.size(), p + 24 + doc.size() + pack.size());
        EXPECT_EQ(bytes.substr(0, p), f.player);
        // The last word gives the player's size, and that is where the trailer starts, so the next
        // check finds the document length right behind the player.
        EXPECT_EQ(WordAt(bytes, bytes.size() - 4), p);
        EXPECT_EQ(WordAt(bytes, p), doc.size());
        const std::optional<PlayerTrailer> t = read_player_trailer(bytes);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->document, doc);
        EXPECT_EQ(t->pack, pack);
        EXPECT_EQ(t->words.export_with_toolbar, 1);
        struct stat st{};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        // The mask drops the file type that st_mode also carries and leaves the permission bits.
        EXPECT_EQ(st.st_mode & 07777, ExecutableMode());
    }
    EXPECT_EQ(f.out.FileCount(), 1); // compiled over the first one, whole
}

TEST(LabCompiledExperiment, MissingFilesAndFailuresLeaveNoFile)
{
    FakeProgramFolder f;
    const std::string doc = EmptyDocumentBytes();
    // Only the white pack is removed, which picture style 0 needs. The next step uses style 1,
    // whose pack is still there, so the missing player is the one thing left to report.
    std::filesystem::remove(f.app / "res/white/pic.obj");
    CompileOutcome r = compile_experiment(f.dir(), 0, doc, {1, 0, 1}, f.out / "a.exe");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "找不到" + (f.app / "res/white/pic.obj") + "，不能编译成可执行文件。");
    std::filesystem::remove(f.app / "res/data.obj");
    r = compile_experiment(f.dir(), 1, doc, {1, 0, 1}, f.out / "a.exe");
    EXPECT_EQ(r.message, "找不到" + (f.app / "res/data.obj") + "，不能编译成可执行文件。");
    EXPECT_EQ(f.out.FileCount(), 0);

    // Any other failure says why, as a save does.
    FakeProgramFolder g;
    r = compile_experiment(g.dir(), 1, doc, {1, 0, 1}, g.out / "no/folder/a.exe");
    EXPECT_FALSE(r.ok);
    // rfind with start 0 matches only at the very beginning, so this checks how the message
    // starts. The system's own words are searched for separately, since text may surround them.
    EXPECT_EQ(r.message.rfind("不能正常编译：" + (g.out / "no/folder/a.exe") + "\n", 0), 0u) << r.message;
    EXPECT_NE(r.message.find(platform::SystemErrorText(ENOENT)), std::string::npos) << r.message;
    EXPECT_FALSE(r.detail.empty());
    EXPECT_EQ(g.out.FileCount(), 0);
    test::WriteBytes(g.out / "kept.exe", "kept");
    // Without write permission the existing file must be refused and keep its contents, not be
    // replaced by a new one.
    ASSERT_EQ(::chmod((g.out / "kept.exe").c_str(), 0444), 0);
    r = compile_experiment(g.dir(), 1, doc, {1, 0, 1}, g.out / "kept.exe");
    EXPECT_EQ(r.message, "不能正常编译：" + (g.out / "kept.exe") + "\n" + platform::kReadOnlyFileText + "。");
    EXPECT_EQ(test::ReadBytes(g.out / "kept.exe"), "kept");
}

// ---- Web courseware -------------------------------------------------------------

TEST(LabCourseware, DataFileIsTheDocumentAndFourWords)
{
    const std::string doc = EmptyDocumentBytes();
    const std::string nem = nem_file_bytes(doc, 1, {0, 0, 1});
    // The 20 bytes are the document length and four words behind the document: the picture style,
    // then the three export words. There is no picture pack and no player size, as there is in a
    // compiled experiment.
    ASSERT_EQ(nem.size(), 20 + doc.size());
    EXPECT_EQ(WordAt(nem, 0), doc.size());
    EXPECT_EQ(nem.substr(4, doc.size()), doc);
    EXPECT_EQ(WordAt(nem, 4 + doc.size()), 1u);
    EXPECT_EQ(WordAt(nem, 8 + doc.size()), 0u);
    EXPECT_EQ(WordAt(nem, 12 + doc.size()), 0u);
    EXPECT_EQ(WordAt(nem, 16 + doc.size()), 1u);
    // Only the style changes to 0 while the first and last export words are 1, which proves that
    // the word right after the document is the style.
    EXPECT_EQ(WordAt(nem_file_bytes(doc, 0, {1, 0, 1}), 4 + doc.size()), 0u);
}

// The values hold markup characters, both kinds of quotes and a width with a leading zero, so the
// page has to escape them. The result is compared byte for byte with lesson.htm, so a change here
// needs the same change there.
CoursewarePage GoldenPage()
{
    CoursewarePage page;
    page.title = "化学 <实验> & \"课件\"";
    page.intro = courseware_intro({"第一行", "第二行", "第三行 's"});
    page.author = "制作:王老师";
    page.width = "0700";
    page.height = "500";
    return page;
}

TEST(LabCourseware, WritesTheDataFileAndTheGoldenPage)
{
    test::ScratchDir dir("labnem");
    // Quotes and angle brackets are allowed in file names here, but they have to be escaped where
    // the page refers to the data file.
    const std::string nem = courseware_data_path(dir / "铁的\"置换\"<1>");
    EXPECT_EQ(nem, dir / "铁的\"置换\"<1>.nem");
    const std::string doc = EmptyDocumentBytes();
    const CoursewareOutcome r =
        write_courseware(doc, 1, {1, 0, 1}, GoldenPage(), "01234567-89AB-CDEF-0123-456789ABCDEF", nem);
    ASSERT_TRUE(r.ok) << r.detail;
    EXPECT_EQ(r.message, "生成网络课件已完成。\n网页要用课件播放控件才能显示实验，本软件不带这个控件。");
    EXPECT_EQ(test::ReadBytes(nem), nem_file_bytes(doc, 1, {1, 0, 1}));
    EXPECT_EQ(test::ReadBytes(dir / "铁的\"置换\"<1>.htm"), test::ReadBytes(dockit::GoldenPath("lesson.htm")));
    // Just the data file and the page: a leftover temporary file would make it three.
    EXPECT_EQ(dir.FileCount(), 2);

    // Names: ".nem" added when missing, the page beside the data file.
    EXPECT_EQ(courseware_data_path("/k/lesson"), "/k/lesson.nem");
    // The ending is recognised in either case and kept as typed, so no second ".nem" is added.
    EXPECT_EQ(courseware_data_path("/k/lesson.NEM"), "/k/lesson.NEM");
    EXPECT_EQ(courseware_page_path("/k/lesson.nem"), "/k/lesson.htm");
    EXPECT_EQ(courseware_page_path("/k/lesson.NEM"), "/k/lesson.htm");
    // An empty page and an empty class id show the fallbacks: a default title and a classid with
    // nothing after "clsid:".
    const std::vector<std::string> page = courseware_page_lines(CoursewarePage{}, "", "lesson.nem");
    ASSERT_EQ(page.size(), 21u);
    EXPECT_EQ(page[1], "<title>Tesmora 网络课件</title>");
    EXPECT_EQ(page[9], "    classid=\"clsid:\"");
    EXPECT_EQ(page[18], "    qelm1.filename=\"lesson.nem\"");
}

TEST(LabCourseware, NothingIsWrittenUnlessBothFilesAre)
{
    test::ScratchDir dir("labnem");
    const std::string doc = EmptyDocumentBytes();
    CoursewarePage page = GoldenPage();
    EXPECT_FALSE(write_courseware(doc, 1, {1, 0, 1}, page, "", dir / "no/folder/a.nem").ok);

    // The emoji has no place in code page 936, so the page cannot be encoded. The message quotes
    // the whole page line that holds it, not just the title.
    page.title = "笑\xF0\x9F\x98\x80";
    CoursewareOutcome r = write_courseware(doc, 1, {1, 0, 1}, page, "", dir / "a.nem");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, kMsgCannotWriteCourseware + (dir / "a.nem") +
                             "\n“<title>笑\xF0\x9F\x98\x80</title>”中有不能保存到文件里的字符。");

    // Starting again from the good page leaves the width as the only thing wrong. It holds markup
    // that would end the attribute it is written into.
    page = GoldenPage();
    page.width = "700\"><script>";
    r = write_courseware(doc, 1, {1, 0, 1}, page, "", dir / "a.nem");
    EXPECT_FALSE(r.ok);
    // Covers all the attempts above: a bad page must not leave the data file behind, even though
    // the document itself was fine.
    EXPECT_EQ(dir.FileCount(), 0);
}

// A courseware that cannot be written says why, as a save does, and names
// the page when it was the page that could not be written.
TEST(LabCourseware, AFailureSaysWhy)
{
    test::ScratchDir dir("labnem");
    const std::string doc = EmptyDocumentBytes();
    CoursewareOutcome r = write_courseware(doc, 1, {1, 0, 1}, GoldenPage(), "", dir / "no/folder/a.nem");
    EXPECT_EQ(r.message.rfind(kMsgCannotWriteCourseware + (dir / "no/folder/a.nem") + "\n", 0), 0u) << r.message;
    EXPECT_NE(r.message.find(platform::SystemErrorText(ENOENT)), std::string::npos) << r.message;
    for (const char* name : {"a.nem", "a.htm"}) {
        SCOPED_TRACE(name);
        // Each round has a fresh folder in which just one of the two files exists and is
        // read-only, so the rounds cannot affect each other.
        test::ScratchDir folder("labnem");
        test::WriteBytes(folder / name, "kept");
        ASSERT_EQ(::chmod((folder / name).c_str(), 0444), 0);
        r = write_courseware(doc, 1, {1, 0, 1}, GoldenPage(), "", folder / "a.nem");
        EXPECT_FALSE(r.ok);
        // The message always begins with the data file, so the page's path is added only when the
        // page is what blocks the write.
        const std::string named = std::string(name) == "a.htm" ? (folder / name) + "：" : "";
        EXPECT_EQ(r.message, kMsgCannotWriteCourseware + (folder / "a.nem") + "\n" + named +
                                 platform::kReadOnlyFileText + "。");
        EXPECT_EQ(test::ReadBytes(folder / name), "kept");
        // With the page blocked, this shows that no data file stays beside it, so the pair is
        // written together or not at all.
        EXPECT_EQ(folder.FileCount(), 1);
    }
}

TEST(LabCourseware, SizesAreWholeNumbersWithinTheBounds)
{
    struct Case {
        const char* text;
        const char* width_error;
        const char* height_error;
    };
    // An empty error means accepted. Both sizes start at 50; the width ends at 1024 and the height
    // at 768, with the values just outside tried as well. The twenty nines do not fit in 64 bits,
    // yet count as a number that is too large and not as something that is no number. Signs,
    // spaces and exponents are not accepted.
    const Case cases[] = {
        {"700", "", ""},
        {"0700", "", ""},
        {"50", "", ""},
        {"768", "", ""},
        {"1024", "", kMsgCoursewareHeight},
        {"769", "", kMsgCoursewareHeight},
        {"1025", kMsgCoursewareWidth, kMsgCoursewareHeight},
        {"49", kMsgCoursewareWidth, kMsgCoursewareHeight},
        {"99999999999999999999", kMsgCoursewareWidth, kMsgCoursewareHeight},
        {"abc", kMsgNotAnInteger, kMsgNotAnInteger},
        {"", kMsgNotAnInteger, kMsgNotAnInteger},
        {"-100", kMsgNotAnInteger, kMsgNotAnInteger},
        {" 700", kMsgNotAnInteger, kMsgNotAnInteger},
        {"7e2", kMsgNotAnInteger, kMsgNotAnInteger},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(courseware_width_error(c.text), c.width_error) << c.text;
        EXPECT_EQ(courseware_height_error(c.text), c.height_error) << c.text;
    }
    EXPECT_EQ(script_string_escape("a\\b\n\xE2\x80\xA8'"), "a\\\\b\\x0A\\u2028\\'");
}

TEST(LabCourseware, ViewerClassIdIsASetting)
{
    EXPECT_EQ(ParseSuiteSettings("").coursewareViewerClsid, "");
    // The braces around the id are dropped, while its letters keep the case they were typed in.
    SuiteSettings s = ParseSuiteSettings("courseware_viewer_clsid = {01234567-89ab-CDEF-0123-456789ABCDEF}\n");
    EXPECT_EQ(s.coursewareViewerClsid, "01234567-89ab-CDEF-0123-456789ABCDEF");
    EXPECT_TRUE(s.problems.empty());
    // One has a G where a hex digit belongs, one lacks the hyphens, and one is a good id followed
    // by markup, which a check of the beginning alone would let through.
    for (const char* bad : {"01234567-89AB-CDEF-0123-456789ABCDEG", "0123456789ABCDEF0123456789ABCDEF",
                            "01234567-89AB-CDEF-0123-456789ABCDEF\"><x"}) {
        s = ParseSuiteSettings("courseware_viewer_clsid = " + std::string(bad) + "\n");
        EXPECT_EQ(s.coursewareViewerClsid, "") << bad;
        // A bad id leaves the setting empty and is reported once. The settings are parsed anew
        // each round, so problems do not add up.
        EXPECT_EQ(s.problems.size(), 1u) << bad;
    }
}

} // namespace
} // namespace tesmora
