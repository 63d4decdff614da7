// What factshelf does when something else stands in the place of one of its
// files: a FIFO, a link to /dev/zero, a folder, a file nobody may read, a
// link that points at itself, a missing file or a huge one. Each is refused
// at once, without reading much, and said with its reason; a page that names
// such a picture shows without it.
#include "reference/FactshelfWindowKit.h"
#include "support/BoundedCall.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <QTextDocument>

#include <sys/stat.h>

#include <filesystem>

using namespace tesmora;
using namespace tesmora::reference;
using namespace tesmora::test;
namespace fs = std::filesystem;

namespace {

// Why a special file cannot be opened, as the messages say it;
// `tooLarge` is the reason of a file over the reader's bound.
std::string Reason(SpecialKind kind, const std::string& tooLarge)
{
    switch (kind) {
    case SpecialKind::Fifo:
    case SpecialKind::EndlessDevice: return "不是一个普通的文件";
    case SpecialKind::Folder: return "这是一个文件夹";
    case SpecialKind::Unreadable: return "没有访问权限";
    case SpecialKind::LinkLoop: return "符号链接太多，可能是一个循环的链接";
    case SpecialKind::Oversized: return tooLarge;
    case SpecialKind::Missing: return "文件或文件夹不存在";
    }
    return "";
}

// The database and the skin: the start ends with the message that names
// the file and why it cannot be opened.
TEST(FactshelfStart, SpecialFilesInPlaceOfItsFilesAreRefusedWithTheirReason)
{
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    const WithFilePermissions asAUser;
    {
        ProgramFolder warm; // the first window of the process takes its fonts
        TMainForm form({warm.dir(), warm.temp.path().string()});
        ASSERT_TRUE(form.Start());
    }
    for (const std::string file : {"chems.qdx", "default.ets"}) {
        ScratchDir dir("fsspecial");
        for (const SpecialFile& f : MakeSpecialFiles(dir, file)) {
            const fs::path program = fs::path(f.path).parent_path();
            for (const char* other : {"chems.qdx", "default.ets", "background.bmp"})
                if (other != file)
                    fs::copy_file(BinDir() + "/" + other, program / other);
            ScratchDir temp("fstemp");
            sink.clear();
            bool started = true;
            {
                BoundedCall call(file + " as " + f.what, 128);
                TMainForm form({program.string() + "/", temp.path().string()});
                started = form.Start();
            }
            EXPECT_FALSE(started) << file << " as " << f.what;
            ASSERT_EQ(sink.texts().size(), 1u) << file << " as " << f.what;
            const bool database = file == "chems.qdx";
            std::string second = "：无法打开（" + Reason(f.kind, "文件大于 64 MB") + "）。";
            if (f.kind == SpecialKind::Missing)
                second = "：文件不存在。";
            else if (f.kind == SpecialKind::Oversized && database)
                second = "：文件已损坏（不是资料库文件）。"; // the engine reads only what it needs
            const std::string skinHeadline = f.kind == SpecialKind::Missing ? "找不到默认界面设置文件,无法运行程序!"
                                                                            : "无法打开默认界面设置文件,无法运行程序!";
            EXPECT_EQ(sink.texts()[0], (database ? std::string("资料文件错误,无法运行程序!") : skinHeadline) + "\n" +
                                           f.path + second);
        }
    }
}

// The skin's start-up message: its headline says what the line under it
// says, for each way in which the skin cannot be used.
TEST(FactshelfStart, SkinHeadlineAgreesWithItsReason)
{
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    const WithFilePermissions asAUser;
    const std::string missing = "找不到默认界面设置文件,无法运行程序!\n";
    const std::string unopened = "无法打开默认界面设置文件,无法运行程序!\n";
    const auto replace = [](const fs::path& skin, const std::function<void()>& make) {
        fs::remove(skin);
        make();
    };
    const struct {
        const char* what;
        std::function<void(const fs::path&)> spoil;
        std::string headline;
        std::string detail; // what follows the file's name
    } cases[] = {
        {"missing", [&](const fs::path& s) { fs::remove(s); }, missing, "：文件不存在。"},
        {"a link loop", [&](const fs::path& s) { replace(s, [&] { fs::create_symlink(s, s); }); }, unopened,
         "：无法打开（符号链接太多，可能是一个循环的链接）。"},
        {"a device", [&](const fs::path& s) { replace(s, [&] { fs::create_symlink("/dev/zero", s); }); }, unopened,
         "：无法打开（不是一个普通的文件）。"},
        {"a FIFO", [&](const fs::path& s) { replace(s, [&] { ASSERT_EQ(::mkfifo(s.c_str(), 0644), 0); }); }, unopened,
         "：无法打开（不是一个普通的文件）。"},
        {"a folder", [&](const fs::path& s) { replace(s, [&] { fs::create_directory(s); }); }, unopened,
         "：无法打开（这是一个文件夹）。"},
        {"unreadable", [&](const fs::path& s) { fs::permissions(s, fs::perms::none); }, unopened,
         "：无法打开（没有访问权限）。"},
        // The picture's header says 5000 pixels wide.
        {"a picture too large",
         [&](const fs::path& s) {
             std::string bytes = ReadBytes(s);
             const char wide[4] = {char(0x88), char(0x13), 0, 0};
             bytes.replace(kSkinHeaderBytes + 18, 4, wide, 4);
             WriteBytes(s, bytes);
         },
         "默认界面设置文件的图片太大,无法运行程序!\n", "：图片大于 4096×4096 像素，不是元素周期表配置文件。"},
        {"damaged text", [&](const fs::path& s) { WriteBytes(s, "这不是元素周期表配置文件"); },
         "默认界面设置文件已损坏,无法运行程序!\n", "：文件已损坏或不是元素周期表配置文件。"},
    };
    for (const auto& c : cases) {
        ProgramFolder folder;
        const fs::path skin = folder.program / "default.ets";
        c.spoil(skin);
        sink.clear();
        bool started = true;
        {
            TMainForm form({folder.dir(), folder.temp.path().string()});
            started = form.Start();
        }
        EXPECT_FALSE(started) << c.what;
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.headline + skin.string() + c.detail}) << c.what;
    }
}

// Started while another program holds the database locked, factshelf says
// that it is locked in the headline as well as in the line under it (how
// soon it says so is measured by bench/reference_bench); once the lock is
// gone it starts.
TEST(FactshelfStart, ALockedDatabaseIsSaidAsLockedInTheHeadline)
{
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    ProgramFolder folder;
    const std::string database = folder.program / "chems.qdx";
    auto other = db::Connection::OpenExisting(database);
    other->ExecScript("BEGIN EXCLUSIVE");
    {
        BoundedCall call("a start while the database is locked");
        TMainForm form({folder.dir(), folder.temp.path().string()});
        EXPECT_FALSE(form.Start());
    }
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"资料文件被另一个程序锁定,无法运行程序!\n" + database +
                                                     "：无法打开（资料库被另一个程序锁定）。"});
    other->ExecScript("COMMIT");
    sink.clear();
    TMainForm form({folder.dir(), folder.temp.path().string()});
    EXPECT_TRUE(form.Start());
    EXPECT_TRUE(sink.entries.empty());
}

// The page background, the help page, a user's pages and pictures, and the
// pictures a page names.
TEST_F(WindowTest, SpecialFilesInPlaceOfPagesAndPicturesAreRefused)
{
    const WithFilePermissions asAUser;
    HtmlPane& pane = form->pane();
    const auto tiled = [&] { return !pane.viewport()->palette().brush(QPalette::Base).texture().isNull(); };
    QTest::mouseClick(form->Frame31->Image1, Qt::LeftButton, {}, QPoint(30, 40));
    ASSERT_EQ(form->nowelenum(), 1);
    EXPECT_TRUE(tiled());
    const std::string help = folder.dir() + "使用说明/index.htm";
    fs::create_directories(folder.program / "使用说明");
    ScratchDir dir("fsspecial");
    const fs::path lesson = dir.path() / "课件";
    fs::create_directories(lesson);
    std::string names;
    for (const SpecialFile& f : MakeSpecialFiles(dir, "图.bmp"))
        names += "<img src='" + f.path + "'><table background='" + f.path + "'><tr><td>格</td></tr></table>";
    test::WriteBytes(lesson / "页.htm", "<html><body background='" + (dir / "fifo/图.bmp") + "'>课件的图：" + names +
                                            "</body></html>");
    sink.clear();
    {
        BoundedCall call("a page that names them");
        form->OpenResourceFile((lesson / "页.htm").string());
        pane.document()->size();
        pane.grab();
    }
    EXPECT_TRUE(sink.texts().empty()) << sink.texts().front();
    EXPECT_NE(PaneText().find("课件的图："), std::string::npos);
    EXPECT_FALSE(tiled());

    for (const SpecialFile& f : MakeSpecialFiles(dir, "资源.htm")) {
        const std::string what = f.what;
        const std::string reason = Reason(f.kind, "文件大于 16 MB");
        // The page background.
        fs::remove(folder.program / "background.bmp");
        fs::create_symlink(f.path, folder.program / "background.bmp");
        sink.clear();
        {
            BoundedCall call("the background as " + what);
            QTest::mouseClick(form->Frame31->Image1, Qt::LeftButton, {}, QPoint(30, 40));
        }
        EXPECT_NE(PaneText().find("元素名称：氢"), std::string::npos) << what;
        EXPECT_FALSE(tiled()) << what;
        EXPECT_TRUE(sink.texts().empty()) << what;
        // The help page.
        fs::remove(help);
        fs::create_symlink(f.path, help);
        {
            BoundedCall call("the help page as " + what);
            form->N25Click();
        }
        EXPECT_TRUE(opened.empty()) << what;
        EXPECT_EQ(sink.texts().back(), f.kind == SpecialKind::Missing
                                           ? "找不到使用说明文件：" + help
                                           : "无法打开使用说明文件：" + help + "（" + reason + "）");
        // A skin the user chooses: the table keeps its skin.
        form->chooseOpenFile = [&](const QString&, const QString&) { return std::optional<std::string>(f.path); };
        const QImage table = form->Frame31->Image1->picture();
        {
            BoundedCall call("a chosen skin as " + what);
            form->N2Click();
        }
        EXPECT_EQ(sink.texts().back(), "无法打开界面设置文件：" + f.path + "（" +
                                           Reason(f.kind, "文件大于 64 MB") + "），仍使用原来的界面。")
            << what;
        EXPECT_EQ(form->Frame31->Image1->picture(), table) << what;
        // A user's page and picture.
        const std::string picture = dir / "图.bmp";
        fs::remove(picture);
        fs::create_symlink(f.path, picture);
        for (const std::string& resource : {f.path, picture}) {
            sink.clear();
            {
                BoundedCall call("a resource as " + what);
                form->OpenResourceFile(resource);
            }
            EXPECT_EQ(sink.texts(), std::vector<std::string>{f.kind == SpecialKind::Missing
                                                                 ? "找不到资源文件：" + resource
                                                                 : "无法打开资源文件：" + resource + "（" + reason + "）"});
            EXPECT_NE(PaneText().find("元素名称：氢"), std::string::npos) << what; // the page shown stays
        }
    }
}

} // namespace
