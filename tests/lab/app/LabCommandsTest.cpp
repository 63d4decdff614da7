// The laboratory's commands with a fake window, fake dialogs and a fake
// desktop: the save question, new, open, browse-open, save, opening by name
// from a program, pictures and printing, the clipboard, the exports and the
// small commands.
#include <sys/stat.h>
#include <unistd.h>

#include <QPrinter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CommandKit.h"
#include "lab/app/ExperimentDocument.h"
#include "lab/sim/Experiment.h"
#include "modelfile/PictureFile.h"
#include "modelfile/SuiteSettings.h"
#include "platform/TextLines.h"

namespace tesmora {
namespace {

using namespace lab;
using namespace cmdkit;
namespace fs = std::filesystem;
namespace Answer = platform::Answer;

// Reads the file byte for byte. A file that can't be opened gives an empty string, so a check on
// its first bytes or its contents fails instead of the program stopping.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held. It neither creates missing folders nor reports a failed write,
// so a test has to make the folder first.
void Spit(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Fixture shared by the command tests. The order of the members matters: scoped needs sink, doc
// needs lab, and cmd takes references to lab, doc and the three fakes, so each must be declared
// after what it uses. Destruction runs the other way round, so scoped ends while sink still
// exists.
class Commands : public ::testing::Test {
protected:
    Commands() : dir("labcmd"), scoped(sink), doc(lab), cmd(lab, doc, host, dialogs, desktop)
    {
        // The examples, res and help folders are looked up below app_dir, so pointing it at the
        // scratch folder keeps the tests away from an installed program. The examples folder has
        // to exist before Spit or Saved can write into it.
        lab.app_dir = dir.str();
        fs::create_directories(dir / "例子");
    }

    // A beaker with water and copper sulfate at (x, y).
    int Beaker(int x, int y)
    {
        RONGQI* r = create_rq(lab.exp);
        r->kind = RQ_SB;
        r->variant = 100;
        r->capacity = 100;
        r->x = x;
        r->y = y;
        r->wendu = 37;
        // append_rq_yp returns the index of the new substance, and the amount and the bound
        // variable are stored under the same index in parallel arrays. Water comes first and
        // copper sulfate second, so index 1 is the one with a bound variable.
        const int k = append_rq_yp(*r, "H2O(液体)");
        r->yp_mol[static_cast<size_t>(k)] = 2.5;
        const int c = append_rq_yp(*r, "CuSO4(溶解)");
        r->yp_mol[static_cast<size_t>(c)] = 0.01;
        r->yp_mol_bl[static_cast<size_t>(c)] = "cu";
        r->lizi_fcs = 1;
        r->speed = 3;
        r->label.lines = {"硫酸铜溶液"};
        // A new vessel goes to the end of the table, so its index is the count less one: the first
        // Beaker in an empty laboratory returns 0.
        return lab.exp.myrq_count() - 1;
    }
    // An experiment saved as `name` in the examples folder with n beakers.
    std::string Saved(const std::string& name, int beakers, double zoom = 1.0)
    {
        // A laboratory of its own keeps the experiment under test untouched while the file is
        // made, so Saved can be called at any point of a test.
        Laboratory other;
        LabDocument d(other);
        for (int i = 0; i < beakers; ++i) {
            RONGQI* r = create_rq(other.exp);
            r->kind = RQ_SB;
            r->variant = 100;
            // Capacity and position depend on i so that the beakers differ. Tests mostly tell the
            // files apart by their number of beakers, so files used together should have different
            // counts.
            r->capacity = 50 + i;
            r->x = 100 + 10 * i;
            r->y = 80;
        }
        other.exp.zoom = zoom;
        const std::string path = dir / ("例子/" + name);
        // A failed save marks the test as failed but still returns the path. Silent keeps this
        // helper's messages out of sink, whose entries the tests count.
        EXPECT_TRUE(d.save_file(path, 1, DocMessages::Silent).ok());
        return path;
    }
    // The whole experiment as text lines. Comparing the lines from before and after a command
    // shows a change in anything they hold, without naming the fields one by one.
    std::vector<std::string> Lines() { return experiment_lines(lab.exp); }

    ScratchDir dir;
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped;
    Laboratory lab;
    LabDocument doc;
    FakeHost host;
    FakeDialogs dialogs;
    FakeDesktop desktop;
    LabCommands cmd;
};

// --- The save question and new ---------------------------------------------------

TEST_F(Commands, TheSaveQuestionAsksWhenTitledOrTouchedAndYesNeedsASave)
{
    struct Case {
        const char* what;
        bool titled, touched;
        // No value means that no question may appear at all. Otherwise exactly one is expected and
        // this is the reply to it.
        std::optional<int> answer;
        std::optional<std::string> save_name; // the save dialog of an untitled experiment
        bool cleared;
        bool saved;
    };
    const Case cases[] = {
        {"untitled and never clicked", false, false, std::nullopt, std::nullopt, true, false},
        {"touched, No", false, true, Answer::No, std::nullopt, true, false},
        {"touched, Cancel", false, true, Answer::Cancel, std::nullopt, false, false},
        {"touched, Yes, save dialog cancelled", false, true, Answer::Yes, std::nullopt, false, false},
        {"touched, Yes, saved", false, true, Answer::Yes, "neu", true, true},
        {"titled, Yes saves without a dialog", true, false, Answer::Yes, std::nullopt, true, true},
        {"titled, No", true, false, Answer::No, std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases run in one fixture, so the experiment, the messages and the queued file names
        // of the case before have to go first. The single beaker added next is what a cleared
        // experiment loses.
        clear_lab(lab);
        sink.clear();
        dialogs.files.clear();
        Beaker(50, 50);
        // An untitled case looks for the file its save dialog would name, a titled one for its own
        // path. Either way one check on target tells whether something was saved.
        const std::string target = c.titled ? dir / "例子/titled.cem" : dir / "例子/neu.cem";
        // Without this a file left by an earlier case would pass for a save made by this one: the
        // titled No case follows one that wrote the same file.
        fs::remove(target);
        doc.doc_path = c.titled ? target : "";
        host.touched = c.touched;
        if (c.answer)
            sink.answers.push_back(*c.answer);
        if (c.save_name)
            dialogs.files.push_back(dir / ("例子/" + *c.save_name));

        cmd.new_experiment();

        EXPECT_EQ(sink.entries.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(sink.entries[0].text, kMsgSaveQuestion);
            EXPECT_EQ(sink.entries[0].caption, kMsgSaveQuestionCaption);
            EXPECT_EQ(sink.entries[0].buttons, platform::AskButtons::YesNoCancel);
        }
        // Only two outcomes are allowed: an empty, untitled experiment, or the one beaker still
        // there under the old path. A cancelled question or a cancelled save dialog must give the
        // second.
        EXPECT_EQ(lab.exp.myrq_count(), c.cleared ? 0 : 1);
        EXPECT_EQ(fs::exists(target), c.saved);
        if (c.cleared)
            EXPECT_EQ(doc.doc_path, "");
        else
            EXPECT_EQ(doc.doc_path, c.titled ? target : "");
    }
}

TEST_F(Commands, AFailedSaveInTheQuestionEndsTheCommandWithNothingChanged)
{
    Beaker(50, 50);
    // The folder doesn't exist, so the save that follows the answer Yes fails. The path is set, so
    // no save dialog comes in between.
    doc.doc_path = dir / "no-such-folder/x.cem";
    sink.answers.push_back(Answer::Yes);
    cmd.new_experiment();
    EXPECT_EQ(lab.exp.myrq_count(), 1);
    EXPECT_EQ(doc.doc_path, dir / "no-such-folder/x.cem");
    ASSERT_EQ(sink.entries.size(), 2u);
    // Finding the text at position 0 tests for a prefix, because the message may go on with
    // details after the fixed part. Entry 0 is the save question itself.
    EXPECT_EQ(sink.entries[1].text.rfind(kMsgCannotSaveDoc, 0), 0u);
}

// --- Open, save, save as ------------------------------------------------------------

TEST_F(Commands, OpenReadsTheChosenFileAndARefusedOneChangesNothing)
{
    const std::string good = Saved("two.cem", 2);
    const std::string bad = dir / "例子/bad.cem";
    Spit(bad, "Tesmora Ardenvik V9.0\r\n");
    Beaker(10, 10);
    doc.doc_path = dir / "例子/mine.cem";
    // Two answers are needed: the refused file leaves the experiment titled, so the second open
    // asks again.
    sink.answers = {Answer::No, Answer::No};

    dialogs.files = {bad};
    const auto before = Lines();
    cmd.open_experiment();
    // The version is refused before anything is replaced, so both the contents and the path are
    // still those from before the command, although the save question was already answered with
    // No.
    EXPECT_EQ(Lines(), before);
    EXPECT_EQ(doc.doc_path, dir / "例子/mine.cem");
    EXPECT_EQ(sink.texts().back(), kMsgWrongDocVersion);
    EXPECT_EQ(dialogs.requests.back().folder, dir / "例子");

    dialogs.files = {good};
    cmd.open_experiment();
    EXPECT_EQ(lab.exp.myrq_count(), 2);
    EXPECT_EQ(doc.doc_path, good);
    EXPECT_GE(host.prepars, 1);
}

TEST_F(Commands, SaveAsksForANameOnlyWhileUntitledAndKeepsTheNameAbsolute)
{
    Beaker(10, 10);
    const std::string cwd = fs::current_path();
    // The dialog returns a relative name, which has a meaning only against the current folder. The
    // folder is switched back right after the save, so the stored path must already be absolute to
    // pass the checks below. The name also gains the ending .cem.
    fs::current_path(dir.str());
    dialogs.files = {std::string("例子/lesson")};
    EXPECT_TRUE(cmd.save());
    fs::current_path(cwd);
    EXPECT_EQ(doc.doc_path, dir / "例子/lesson.cem");
    EXPECT_TRUE(fs::exists(dir / "例子/lesson.cem"));
    EXPECT_EQ(dialogs.requests.size(), 1u);

    EXPECT_TRUE(cmd.save()); // titled: no dialog
    EXPECT_EQ(dialogs.requests.size(), 1u);

    dialogs.files = {dir / "例子/other.cem"};
    EXPECT_TRUE(cmd.save_as());
    EXPECT_EQ(doc.doc_path, dir / "例子/other.cem");
    // The one queued file name was used up by the call before, so the dialog now counts as
    // cancelled; save_as returns false and the path stays.
    EXPECT_FALSE(cmd.save_as()); // cancelled
    EXPECT_EQ(doc.doc_path, dir / "例子/other.cem");
}

// --- Browse-open ----------------------------------------------------------------------

TEST_F(Commands, BrowseOpenPreviewsDocumentsAndCancelPutsTheExperimentBackExactly)
{
    const std::string one = Saved("one.cem", 1);
    const std::string three = Saved("THREE.CEM", 3);
    const std::string bad = dir / "例子/bad.cem";
    // The version line is accepted here, unlike V9.0 in the open test, so it is the body that
    // fails to read.
    Spit(bad, "Tesmora Ardenvik V3.0\r\n-1\r\n");
    // The folder has a document's ending and the copy below has a readable document's contents
    // under another ending. A preview must pass over both, so neither the name nor the contents
    // alone is enough.
    fs::create_directories(dir / "例子/folder.cem");
    fs::copy_file(one, dir / "例子/one.cem.bak");
    Beaker(10, 20);
    Beaker(30, 40);
    lab.exp.zoom = 1.5;
    doc.doc_path = dir / "例子/mine.cem";
    sink.answers = {Answer::No};
    const auto before = Lines();

    // The order matters, because a name that is passed over leaves the preview before it in place.
    // That is why the second and fourth counts repeat the first and third.
    dialogs.highlights = {one, dir / "例子/one.cem.bak", three, dir / "例子/folder.cem", bad};
    std::vector<int> seen;
    // Records the number of beakers after each highlight. The files hold 1 and 3 and the
    // experiment itself holds 2, so each number tells whose contents are on the workbench.
    dialogs.after_each_highlight = [&] { seen.push_back(lab.exp.myrq_count()); };
    cmd.browse_open();

    // one.cem, unchanged for ".bak", THREE.CEM, unchanged for a folder, and
    // the experiment before for a file that cannot be read.
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 3, 3, 2}));
    EXPECT_EQ(Lines(), before);
    EXPECT_EQ(lab.exp.zoom, 1.5);
    EXPECT_EQ(doc.doc_path, dir / "例子/mine.cem");
    // The one entry is the save question, answered with No before browsing starts.
    EXPECT_EQ(sink.entries.size(), 1u) << "previews are silent";
    // Browsing stops a run once and resets the zoom once for the whole dialog, not once for each
    // of the five highlights.
    EXPECT_EQ(host.stops, 1);
    EXPECT_EQ(host.zoom_resets, 1);
}

TEST_F(Commands, BrowseOpenAcceptingABadFileSaysSoAndKeepsTheBackup)
{
    const std::string bad = dir / "例子/bad.cem";
    // The file breaks off after its second line. Highlighting it reports nothing; accepting it
    // does, which is why exactly one message is expected below.
    Spit(bad, "Tesmora Ardenvik V3.0\r\n1\r\n");
    Beaker(10, 20);
    const auto before = Lines();
    dialogs.highlights = {bad};
    dialogs.browse_answer = bad;
    cmd.browse_open();
    EXPECT_EQ(Lines(), before);
    EXPECT_EQ(doc.doc_path, "");
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text.rfind(kMsgDocDamaged, 0), 0u);

    const std::string good = Saved("good.cem", 3);
    dialogs.highlights.clear();
    dialogs.browse_answer = good;
    // The refused file left the experiment untitled, so touched alone decides whether the save
    // question comes. No answer is queued, and none may be needed.
    host.touched = false;
    cmd.browse_open();
    EXPECT_EQ(lab.exp.myrq_count(), 3);
    EXPECT_EQ(doc.doc_path, good);
}

TEST(DocumentNames, PreviewedNamesEndInDotCemInAnyCase)
{
    // Only the ending counts, in any mix of upper and lower case: a.cem.bak has .cem in the
    // middle, acem lacks the dot and a.cm lacks a letter.
    for (auto [name, yes] : {std::pair{"a.cem", true}, {"a.CEM", true}, {"a.Cem", true}, {"a.cem.bak", false},
                             {"acem", false}, {"a.cm", false}, {"", false}})
        EXPECT_EQ(is_document_name(name), yes) << name;
    EXPECT_EQ(with_default_extension("/x/lesson", ".cem"), "/x/lesson.cem");
    EXPECT_EQ(with_default_extension("/x/lesson.txt", ".cem"), "/x/lesson.txt");
    // The dot in the folder name x.y is no extension of the file, so .cem is still added. Looking
    // for a dot in the whole path would get this wrong.
    EXPECT_EQ(with_default_extension("/x.y/lesson", ".cem"), "/x.y/lesson.cem");
}

// --- Opening by name ------------------------------------------------------------------------

TEST_F(Commands, OpenFileByNameOpensOnlyFilesInTheDocumentsFolder)
{
    const std::string current = Saved("lesson1.cem", 1);
    const std::string lesson2 = Saved("lesson2.cem", 2);
    fs::create_directories(dir / "例子/sub");
    Saved("sub/lesson3.cem", 3);
    // Lands one level above the examples folder. The four files hold 1 to 4 beakers, so a count of
    // 4 would mean that the outside file had been opened.
    Saved("../outside.cem", 4);
    // The link lies inside the folder but leads out of it. It has to be judged by the file it
    // points to; a comparison of the path's text would let it through.
    fs::create_symlink(dir / "outside.cem", dir / "例子/link.cem");
    doc.doc_path = current;
    // Setting doc_path alone loads nothing. Opening the file puts its one beaker on the workbench,
    // so that the count of 1 checked in the loop means no other file was opened.
    ASSERT_TRUE(doc.open_file(current, 1).ok());

    // Refused are names that climb out with either kind of slash, absolute paths, the empty name,
    // a link leading out, a missing file, a folder and a path with a drive letter.
    for (const std::string& name : {std::string("../outside.cem"), dir / "outside.cem", std::string(""),
                                   std::string("a\\..\\..\\outside.cem"), std::string("link.cem"),
                                   std::string("missing.cem"), std::string("sub"), std::string("C:\\x.cem")}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(cmd.OpenFile_By_Name(name));
        EXPECT_EQ(lab.exp.myrq_count(), 1);
        EXPECT_EQ(doc.doc_path, current);
    }
    EXPECT_EQ(host.stops, 0) << "nothing is stopped for a refused name";

    // Backslashes are taken as folder separators, so names written the Windows way work as long as
    // they stay inside the folder.
    EXPECT_TRUE(cmd.OpenFile_By_Name("sub\\lesson3.cem"));
    EXPECT_EQ(lab.exp.myrq_count(), 3);
    EXPECT_EQ(doc.doc_path, dir / "例子/sub/lesson3.cem");
    // The documents folder is that of the open document, which is now sub. lesson2.cem lies one
    // level higher, so the name that climbs to it is refused until doc_path is set back.
    EXPECT_FALSE(cmd.OpenFile_By_Name("../lesson2.cem"));
    doc.doc_path = current;
    EXPECT_TRUE(cmd.OpenFile_By_Name("lesson2.cem"));
    EXPECT_EQ(lab.exp.myrq_count(), 2);
    EXPECT_EQ(doc.doc_path, lesson2);
    // One stop for each of the two successful opens; the refused names add none and show no
    // message either.
    EXPECT_EQ(host.stops, 2);
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(Commands, OpenFileByNameReadsBeforeStoppingAndNeedsATitledExperiment)
{
    // Without a path there is no folder to look in, so the command asks for a save first. That
    // check comes before the file is looked for: lesson2.cem doesn't exist yet.
    EXPECT_FALSE(cmd.OpenFile_By_Name("lesson2.cem"));
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kMsgSaveDocumentFirst});

    const std::string current = Saved("lesson1.cem", 1);
    Spit(dir / "例子/broken.cem", "Tesmora Ardenvik V3.0\r\n");
    Saved("lesson2.cem", 2);
    doc.doc_path = current;
    sink.clear();
    EXPECT_FALSE(cmd.OpenFile_By_Name("broken.cem"));
    EXPECT_EQ(host.stops, 0);
    EXPECT_EQ(sink.entries.size(), 1u);

    // A run going on is stopped (put back) after the new file was read, and
    // the new experiment replaces what the stop put back.
    int count_at_stop = -1;
    // Plays the part of a run being put back: the stop itself replaces the experiment with one
    // beaker. If the new file were put in place before the stop, this would overwrite it and the
    // count at the end would be 1 instead of 2.
    host.on_stop = [&] {
        count_at_stop = lab.exp.myrq_count();
        clear_lab(lab);
        Beaker(1, 1);
    };
    Beaker(5, 5);
    EXPECT_TRUE(cmd.OpenFile_By_Name("lesson2.cem"));
    // At the stop the workbench still holds the one beaker of the old experiment, not the two of
    // lesson2.cem.
    EXPECT_EQ(count_at_stop, 1);
    EXPECT_EQ(lab.exp.myrq_count(), 2);
}

// --- Pictures and printing ------------------------------------------------------------------

TEST(BenchPictures, TheBandsInsideIsCutOutOrderedAndClipped)
{
    // The inside leaves out the band's own lines: it starts one pixel after the left and top edge
    // and is two less than the difference across. A band from 10 to 110 gives start 11 and width
    // 110 - 10 - 2 = 98. What lies outside the 400 by 300 workbench is then cut off: from 390 to
    // 900 the inside starts at 391 and 9 pixels are left.
    struct Case {
        std::array<int32_t, 4> band;
        std::optional<std::array<int, 4>> inside;
    };
    const Case cases[] = {
        {{10, 10, 110, 60}, std::array<int, 4>{11, 11, 98, 48}},
        {{110, 60, 10, 10}, std::array<int, 4>{11, 11, 98, 48}},
        {{110, 10, 10, 60}, std::array<int, 4>{11, 11, 98, 48}},
        {{10, 10, 110, 11}, std::nullopt},  // one pixel high
        {{10, 10, 110, 12}, std::nullopt},  // two: no inside
        {{10, 10, 110, 13}, std::array<int, 4>{11, 11, 98, 1}},
        {{-50, -50, 20, 20}, std::array<int, 4>{0, 0, 19, 19}},
        {{390, 290, 900, 900}, std::array<int, 4>{391, 291, 9, 9}},
        {{500, 10, 600, 60}, std::nullopt}, // beside the workbench
        {{0, 0, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        // band_inside puts the corners in order in the band it is given, so it gets a copy. The
        // order is checked for bands without an inside too.
        std::array<int32_t, 4> band = c.band;
        EXPECT_EQ(band_inside(band, 400, 300), c.inside) << c.band[0] << "," << c.band[1];
        EXPECT_LE(band[0], band[2]);
        EXPECT_LE(band[1], band[3]);
    }
    // The height follows the picture's proportions and is rounded down: 4800 * 600 / 800 = 3600,
    // and 1000 * 2 / 3 gives 666. A picture of width 0 gives height 0 instead of a division by
    // zero.
    EXPECT_EQ(print_size(4800, 800, 600), (std::array<int, 2>{4800, 3600}));
    EXPECT_EQ(print_size(1000, 3, 2), (std::array<int, 2>{1000, 666}));
    EXPECT_EQ(print_size(1000, 0, 2), (std::array<int, 2>{1000, 0}));
}

TEST_F(Commands, BandPicturesNeedABandAndGoToTheClipboardOrAFile)
{
    // This is the first pixel inside a band whose corner is at (10, 10), so it must turn up at (0,
    // 0) of the copied picture. A cut that is off by one would miss it.
    host.bench.setPixelColor(11, 11, QColor(255, 0, 0));
    lab.exp.rubber_band = {10, 10, 110, 11};
    cmd.copy_band_picture();
    cmd.save_band_picture();
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{kMsgSelectBandFirst, kMsgSelectBandFirst}));
    EXPECT_EQ(desktop.images, 0);
    EXPECT_TRUE(dialogs.requests.empty()) << "no dialog without a band";

    lab.exp.rubber_band = {110, 60, 10, 10};
    cmd.copy_band_picture();
    ASSERT_EQ(desktop.images, 1);
    EXPECT_EQ(desktop.image.size(), QSize(98, 48));
    EXPECT_EQ(desktop.image.pixelColor(0, 0), QColor(255, 0, 0));
    // The copy leaves the experiment's own band with its corners in order, not just the picture.
    EXPECT_EQ(lab.exp.rubber_band, (std::array<int32_t, 4>{10, 10, 110, 60}));

    dialogs.files = {dir / "band.jpg"};
    cmd.save_band_picture();
    // JPEG data begins with the bytes FF D8. JPEG compression changes colours, so the saved file
    // is checked by its size and not by its pixels.
    EXPECT_EQ(Slurp(dir / "band.jpg").substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(QImage(QString::fromStdString(dir / "band.jpg")).size(), QSize(98, 48));
}

TEST_F(Commands, TheWorkbenchPictureTakesItsFormatFromTheLastLetter)
{
    // Any name ending in g is JPEG data, whatever its extension says.
    for (auto [name, head] : {std::pair{"a.bmp", "BM"}, {"b.BMP", "BM"}, {"c.jpg", "\xFF\xD8"},
                              {"d.jpeg", "\xFF\xD8"}, {"e.png", "\xFF\xD8"}, {"f.gif", ""}, {"h", ""}}) {
        SCOPED_TRACE(name);
        sink.clear();
        dialogs.files = {dir / name};
        cmd.save_bench_picture();
        // An empty head marks a name whose last letter is neither p nor g, in either case: it must
        // give the message and leave no file behind.
        if (*head) {
            EXPECT_EQ(Slurp(dir / name).substr(0, 2), head);
            EXPECT_TRUE(sink.texts().empty());
        } else {
            EXPECT_FALSE(fs::exists(dir / name));
            EXPECT_EQ(sink.texts(), std::vector<std::string>{kMsgUnknownPictureKind});
        }
    }
}

TEST_F(Commands, APdfPrintHoldsTheWorkbenchAcrossThePage)
{
    host.bench.fill(QColor(30, 140, 60));
    const std::string pdf = dir / "bench.pdf";
    // The output is set on the printer object that cmd keeps between calls, so print writes a
    // file. Declining the print dialog must leave no file, which is checked first, while none
    // exists.
    cmd.printer().setOutputFormat(QPrinter::PdfFormat);
    cmd.printer().setOutputFileName(QString::fromStdString(pdf));
    dialogs.print_accepted = false;
    cmd.print();
    EXPECT_FALSE(fs::exists(pdf));
    dialogs.print_accepted = true;
    cmd.print();
    const std::string bytes = Slurp(pdf);
    EXPECT_EQ(bytes.substr(0, 4), "%PDF");
    // The picture is embedded as an image object, whose dictionary stands as plain text in the
    // PDF. Finding it shows that the page isn't just blank.
    EXPECT_NE(bytes.find("/Subtype /Image"), std::string::npos);
    EXPECT_EQ(cmd.printer().docName(), lab::kPrintJobName) << "the job is named";
    EXPECT_TRUE(sink.texts().empty());
    cmd.print_setup();
    EXPECT_EQ(dialogs.printer_setups, 1);
}

// --- Clipboard ------------------------------------------------------------------------------

TEST_F(Commands, ABeakerPastedTwiceGetsNewNamesAndKeepsItsReactionOptions)
{
    const int b = Beaker(50, 60);
    RONGQI& src = lab.exp.myrq[b];
    // These values differ from what a pasted vessel is expected to have or from a likely default,
    // so the checks below can tell a field that is copied from one that is reset: parent and
    // all_qiti_ml must be cleared, rongjie must keep its 0.
    src.parent = "容器9";
    src.all_qiti_ml = 12;
    src.rongjie = 0;
    lab.exp.sel_kind = RQ_SB;
    lab.exp.sel_index = b;
    cmd.copy();
    EXPECT_EQ(lab.exp.clip_kind, RQ_SB);
    host.down = {222, 111};
    cmd.paste();
    cmd.paste();
    ASSERT_EQ(lab.exp.myrq_count(), 3);
    for (int i : {1, 2}) {
        const RONGQI& p = lab.exp.myrq[i];
        // The number in a new name equals the vessel's index here, so the second paste gets 容器2
        // and doesn't repeat the name of the first.
        EXPECT_EQ(p.name, "容器" + std::to_string(i));
        EXPECT_EQ(p.x, 222);
        EXPECT_EQ(p.y, 111);
        EXPECT_EQ(p.yp_name, src.yp_name);
        EXPECT_EQ(p.yp_mol, src.yp_mol);
        EXPECT_EQ(p.wendu, 37);
        EXPECT_EQ(p.label.lines, src.label.lines);
        EXPECT_EQ(p.yp_mol_bl[1], "") << "no variable bound";
        EXPECT_EQ(p.parent, "");
        EXPECT_EQ(p.lizi_fcs, 1) << "the reaction options are the original's";
        EXPECT_EQ(p.rongjie, 0);
        EXPECT_EQ(p.speed, 3);
        EXPECT_EQ(p.all_qiti_ml, 0);
    }
    // The host is told of each new vessel by its index, in the order of the pastes.
    EXPECT_EQ(host.pictured, (std::vector<int>{1, 2}));
    EXPECT_EQ(lab.exp.sel_index, b) << "the selection stays";

    // Cut keeps the object for a paste after its deletion.
    lab.exp.sel_index = 2;
    cmd.cut();
    EXPECT_EQ(host.deletes, 1);
    ASSERT_NE(cmd.clip_rq(), nullptr);
    EXPECT_EQ(cmd.clip_rq()->name, "容器2");
}

// A copy of a vessel that holds an indicator considers ionic reactions, as
// adding the indicator would have made it; the original keeps what its
// document stored.
TEST_F(Commands, APastedVesselWithAnIndicatorReactsAsIons)
{
    const int b = Beaker(50, 60);
    RONGQI& src = lab.exp.myrq[b];
    src.yp_mol[static_cast<size_t>(append_rq_yp(src, "酚酞(指示剂)"))] = 1e-4;
    // Both originals are set to 0, so a 1 in a copy can come only from the paste.
    src.lizi_fcs = 0;
    const int plain = Beaker(150, 60);
    lab.exp.myrq[plain].lizi_fcs = 0;
    lab.exp.sel_kind = RQ_SB;
    // The order fixes which copy is which: index 2 comes from the vessel with the indicator, index
    // 3 from the plain one.
    for (const int i : {b, plain}) {
        lab.exp.sel_index = i;
        cmd.copy();
        cmd.paste();
    }
    ASSERT_EQ(lab.exp.myrq_count(), 4);
    EXPECT_EQ(lab.exp.myrq[2].lizi_fcs, 1);
    EXPECT_EQ(lab.exp.myrq[3].lizi_fcs, 0) << "no indicator in it";
    EXPECT_EQ(lab.exp.myrq[b].lizi_fcs, 0);
}

TEST_F(Commands, PasteIntoAFullTableSaysSo)
{
    Beaker(1, 1);
    lab.exp.sel_kind = RQ_SB;
    lab.exp.sel_index = 0;
    cmd.copy();
    // create_rq returns null once the table is full, which ends the loop with kMaxRq vessels.
    while (create_rq(lab.exp)) {
    }
    cmd.paste();
    EXPECT_EQ(lab.exp.myrq_count(), kMaxRq);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kMsgNoRoomForObject});
}

// Sample annotation for the text and clipboard tests. Its numbers differ enough that the width 120
// and the charset 134 can each be found in the text and damaged on their own.
ZHU_SHI_S Note()
{
    ZHU_SHI_S a;
    a.used = 1;
    a.x = 40;
    a.y = 50;
    a.w = 120;
    a.h = 36;
    a.font_charset = 134;
    a.font_color = 0x800000;
    a.font_height = -14;
    a.font_pitch = 0;
    a.font_size = 11;
    a.font_style = kFontBold | kFontUnderline;
    a.font_name = "宋体";
    a.lines = {"铁钉放入硫酸铜溶液", "表面有红色的铜"};
    return a;
}

TEST(AnnotationText, TheTextIsTheDocumentsRecordAfterThreeHeaderLines)
{
    // Numbers are written in decimal, so the colour 0x800000 becomes 8388608. The font style
    // becomes four lines of 0 or 1; bold and underline give 1, 0, 1, 0. The 2 after the font name
    // is the number of text lines that follow.
    const std::string text = annotation_clip_text(Note());
    EXPECT_EQ(text, "Tesmora 2003-4-8\r\nzhu_shi_s\r\n1000\r\n1\r\n40\r\n50\r\n120\r\n36\r\n134\r\n8388608\r\n"
                    "-14\r\n0\r\n11\r\n1\r\n0\r\n1\r\n0\r\n宋体\r\n2\r\n铁钉放入硫酸铜溶液\r\n表面有红色的铜\r\n");
    // Set by the parser even when it refuses the text. It separates a damaged annotation, which
    // deserves a message, from a text that was something else all along.
    bool is_annotation = false;
    const auto back = parse_annotation_clip_text(text, LabFont{}, is_annotation);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->lines, Note().lines);
    EXPECT_EQ(back->font_style, Note().font_style);
    EXPECT_EQ(back->font_color, Note().font_color);

    // A damaged text is refused whole; a third line other than 1000 is no annotation.
    const std::pair<std::string, bool> damaged[] = {
        {"x\r\ny\r\n999\r\n1\r\n", false},
        {"", false},
        {text.substr(0, text.size() - 30), true},          // fewer text lines than n
        {std::string(text).replace(text.find("\r\n120\r\n"), 7, "\r\n12x\r\n"), true},
        {std::string(text).replace(text.find("\r\n134\r\n"), 7, "\r\n999\r\n"), true}, // charset
        {std::string(text).replace(text.find("\r\n2\r\n铁"), 5, "\r\n-1\r\n"), true},
    };
    for (const auto& [t, annotation] : damaged) {
        EXPECT_FALSE(parse_annotation_clip_text(t, LabFont{}, is_annotation)) << t;
        EXPECT_EQ(is_annotation, annotation) << t;
    }
}

TEST_F(Commands, AnAnnotationPastesFromTheClipboardTextAtThePressPoint)
{
    lab.exp.myzhu_shi_s[0] = Note();
    lab.exp.sel_kind = kAnnotationClipKind;
    lab.exp.sel_index = 0;
    cmd.copy();
    // An annotation is copied as text to the desktop's clipboard, and the paste below reads that
    // text back. This is how a changed clipboard can reach paste at all.
    EXPECT_EQ(desktop.text, annotation_clip_text(Note()));
    host.down = {7, 8};
    cmd.paste();
    // Slot 0 holds the original, so the paste takes slot 1. Its position is the press point and
    // not the 40, 50 stored in the text.
    const ZHU_SHI_S& p = lab.exp.myzhu_shi_s[1];
    EXPECT_EQ(p.used, 1);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 8);
    EXPECT_EQ(p.lines, Note().lines);
    EXPECT_EQ(p.font_style, kFontBold | kFontUnderline);

    // Another program's damaged text creates nothing; a text of another kind is passed over.
    desktop.text = desktop.text.substr(0, desktop.text.rfind("表面"));
    cmd.paste();
    EXPECT_EQ(lab.exp.myzhu_shi_s[2].used, 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kMsgBadAnnotationText});
    desktop.text = "hello";
    cmd.paste();
    // Still only the message about the damaged text: plain text is no annotation and is ignored
    // without a word.
    EXPECT_EQ(sink.texts().size(), 1u);

    // Slots 0 to 97 in use: no room.
    desktop.text = annotation_clip_text(Note());
    for (int i = 0; i < kPasteAnnotationSlots; ++i)
        lab.exp.myzhu_shi_s[static_cast<size_t>(i)].used = 1;
    cmd.paste();
    EXPECT_EQ(sink.texts().back(), kMsgAnnotationsUsedUp);
    // The table goes on beyond the slots a paste may use. This slot is free, and the paste must
    // still refuse it.
    EXPECT_EQ(lab.exp.myzhu_shi_s[kPasteAnnotationSlots].used, 0);
}

TEST_F(Commands, AnApparatusCopyAfterAnAnnotationCopyIsWhatPastes)
{
    lab.exp.myzhu_shi_s[0] = Note();
    Beaker(1, 1);
    lab.exp.sel_kind = kAnnotationClipKind;
    lab.exp.sel_index = 0;
    cmd.copy();
    // The index stays 0 and only the kind changes, so the same selection now means the beaker.
    lab.exp.sel_kind = RQ_SB;
    cmd.copy();
    // The text of the annotation is still on the clipboard. What decides is the kind remembered
    // from the last copy, so the beaker is pasted.
    cmd.paste();
    EXPECT_EQ(lab.exp.myrq_count(), 2);
    EXPECT_EQ(lab.exp.myzhu_shi_s[1].used, 0);
    EXPECT_EQ(desktop.text, annotation_clip_text(Note())) << "the text stays on the clipboard";

    lab.exp.sel_kind = 1001; // tubes are not copied
    cmd.copy();
    EXPECT_EQ(lab.exp.clip_kind, RQ_SB);
}

// --- Compile and courseware --------------------------------------------------------------------

TEST_F(Commands, CompileNeedsThePlayerAndThePackAndWritesAnExecutable)
{
    const std::string exe = dir / "例子/lesson.exe";
    // No choice means that the toolbar question was cancelled, which ends the command before a
    // file name is asked for.
    dialogs.toolbar_choice.reset();
    cmd.compile();
    EXPECT_TRUE(dialogs.requests.empty());

    dialogs.toolbar_choice = 0;
    dialogs.files = {exe};
    cmd.compile();
    // Both parts are looked for before the file dialog opens, data.obj first. With both missing
    // the message names that one, and pic.obj comes up only once the first exists.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{std::string(kMsgCompileMissingHead) + dir / "res/data.obj" +
                                                      kMsgCompileMissingTail});
    fs::create_directories(dir / "res/white");
    Spit(dir / "res/data.obj", std::string(1000, 'P'));
    sink.clear();
    cmd.compile();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{std::string(kMsgCompileMissingHead) + dir / "res/pic.obj" +
                                                      kMsgCompileMissingTail});
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_FALSE(fs::exists(exe));

    Spit(dir / "res/pic.obj", std::string(77, 'Q'));
    sink.clear();
    Beaker(5, 5);
    // The file name queued before the two failed attempts is used only now, because neither of
    // them got as far as the dialog.
    cmd.compile();
    ASSERT_EQ(sink.texts(), std::vector<std::string>{kMsgLabCompileDone});
    const std::string bytes = Slurp(exe);
    // Reads the finished file back as its parts. The sizes 1000 and 77 are those written above,
    // and the document must equal what doc produces for the experiment on the workbench.
    const auto trailer = read_player_trailer(bytes);
    ASSERT_TRUE(trailer);
    EXPECT_EQ(trailer->player_size, 1000u);
    EXPECT_EQ(trailer->pack, std::string(77, 'Q'));
    EXPECT_EQ(trailer->words.export_with_toolbar, 0);
    EXPECT_EQ(trailer->words.export_settings_ok, 1);
    std::string expected;
    ASSERT_TRUE(doc.document_bytes(expected).ok());
    EXPECT_EQ(trailer->document, expected);
    struct stat st{};
    ASSERT_EQ(::stat(exe.c_str(), &st), 0);
    // The file must be executable by its owner, which a plainly written file isn't by default.
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
}

TEST_F(Commands, CoursewareAsksOnceBeforeReplacingAndWritesBothFiles)
{
    const std::string nem = dir / "例子/lesson.nem";
    dialogs.page.reset();
    cmd.courseware();
    EXPECT_TRUE(dialogs.requests.empty());

    dialogs.page = CoursewarePage{};
    // The name has no ending, so .nem is added. The page is written beside it under the same name,
    // ending in .htm.
    dialogs.files = {dir / "例子/lesson"};
    cmd.courseware();
    EXPECT_TRUE(fs::exists(nem));
    EXPECT_TRUE(fs::exists(dir / "例子/lesson.htm"));
    EXPECT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, platform::RecordingMessageSink::Kind::Info);

    const std::string before = Slurp(nem);
    // Changes the experiment so that a rewritten file would differ from the old one. Without this
    // the comparison after the answer No would prove nothing.
    Beaker(1, 1);
    sink.clear();
    sink.answers = {Answer::No};
    dialogs.files = {nem};
    cmd.courseware();
    EXPECT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, platform::RecordingMessageSink::Kind::Ask);
    EXPECT_EQ(Slurp(nem), before);

    sink.clear();
    sink.answers = {Answer::Yes};
    dialogs.files = {nem};
    cmd.courseware();
    EXPECT_NE(Slurp(nem), before);
    // One question and one further entry: although lesson.nem and lesson.htm both exist by now,
    // there is a single question for the pair.
    EXPECT_EQ(sink.entries.size(), 2u);
}

// --- Settings, tools, help and network ----------------------------------------------------------

TEST_F(Commands, TheSettingsReloadTheExperimentWithTheChosenPictureSet)
{
    Beaker(10, 10);
    lab.exp.zoom = 2.0;
    lab.exp.sel_kind = RQ_SB;
    cmd.copy();
    const auto before = Lines();
    dialogs.pic_style_choice = 0;
    cmd.lab_settings();
    EXPECT_EQ(lab.pic_style, 0);
    EXPECT_EQ(lab.pic_dir, dir / "res/white");
    // The experiment is loaded again because of the new pictures, and its contents must come
    // through unchanged.
    EXPECT_EQ(Lines(), before);
    EXPECT_EQ(lab.exp.clip_kind, 0) << "the clipboard empties";

    dialogs.pic_style_choice.reset(); // cancelled: reloaded all the same
    const int prepars = host.prepars;
    cmd.lab_settings();
    EXPECT_EQ(lab.pic_style, 0);
    EXPECT_EQ(host.prepars, prepars + 1);
}

TEST_F(Commands, TheLibrariesAreReadAgainAfterTheirEditorsUnlessUnreadable)
{
    fs::create_directories(dir / "res");
    // Starts from the shipped reagent list, so the first reading after the editor succeeds with
    // real data.
    fs::copy_file(std::string(TESMORA_SHIPPED_DATA_DIR) + "/res/allyp.txt", dir / "res/allyp.txt");
    cmd.reagent_editor();
    EXPECT_EQ(host.editors, std::vector<int>{0});
    EXPECT_GT(lab.lib.allyp_count(), 10);
    EXPECT_TRUE(sink.texts().empty());

    const int reagents = lab.lib.allyp_count();
    // Removes the list while the editor is open, so the reading afterwards fails. The reagents
    // already loaded must stay in use, with one message.
    host.on_editor = [&](int) { fs::remove(dir / "res/allyp.txt"); };
    cmd.reagent_editor();
    EXPECT_EQ(lab.lib.allyp_count(), reagents);
    ASSERT_EQ(sink.texts().size(), 1u);
    EXPECT_EQ(sink.texts()[0].rfind(kMsgLibraryNotReread, 0), 0u);
    cmd.equation_editor();
    EXPECT_EQ(host.editors, (std::vector<int>{0, 0, 1}));
}

// Adds a private settings folder to the fixture, so that the settings of whoever runs the tests
// play no part.
class Desktop : public Commands {
protected:
    Desktop()
    {
        // The value is copied into a string because a later setenv may invalidate the pointer from
        // getenv. had_ keeps apart a variable that was unset and one that was empty, so the
        // destructor can restore either.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        old_ = old ? old : "";
        had_ = old != nullptr;
        fs::create_directories(dir / "config/tesmora");
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    }
    ~Desktop() override
    {
        if (had_)
            ::setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    // Replaces the whole settings file, so keys from an earlier call are gone. Calls in the middle
    // of a test take effect because the commands read the settings when they run.
    void Conf(const std::string& text) { Spit(dir / "config/tesmora/tesmora.conf", text); }

    std::string old_;
    bool had_ = false;
};

TEST_F(Desktop, HelpNetworkAndCalculatorReachTheConfiguredTargets)
{
    // With empty settings the update command uses the same default address as the home page.
    Conf("");
    cmd.home_page();
    cmd.update_page();
    cmd.mail_to_work_group();
    EXPECT_EQ(desktop.urls, (std::vector<std::string>{kDefaultProductWebAddress, kDefaultProductWebAddress,
                                                      kDefaultContactMailAddress}));
    Conf("product_web_address = https://school.example/lab\n"
         "update_web_address = http://school.example/new\n"
         "contact_mail_address = mailto:teacher@school.example\n"
         "calculator_command = /opt/calc/bin/calc\n");
    desktop.urls.clear();
    cmd.home_page();
    cmd.update_page();
    cmd.mail_to_work_group();
    EXPECT_EQ(desktop.urls, (std::vector<std::string>{"https://school.example/lab", "http://school.example/new",
                                                      "mailto:teacher@school.example"}));
    cmd.calculator();
    EXPECT_EQ(desktop.started, std::vector<std::string>{"/opt/calc/bin/calc"});

    // Without a setting the first known calculator on the PATH; without one a message.
    Conf("update_web_address = ftp://nowhere\n");
    desktop.started.clear();
    // Both programs are on the PATH and only kcalc may start. The settings file was just replaced,
    // so the calculator named earlier no longer counts.
    desktop.on_path = {{"kcalc", "/usr/bin/kcalc"}, {"xcalc", "/usr/bin/xcalc"}};
    cmd.calculator();
    EXPECT_EQ(desktop.started, std::vector<std::string>{"/usr/bin/kcalc"});
    desktop.on_path.clear();
    cmd.calculator();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kMsgNoCalculator});
    desktop.urls.clear();
    cmd.update_page();
    EXPECT_EQ(desktop.urls, std::vector<std::string>{kDefaultProductWebAddress}) << "a bad address is not taken";

    // Help opens the page beside the program, or says that it is missing.
    sink.clear();
    cmd.show_help();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kMsgNoHelpFile + dir / "help/index.htm"});
    fs::create_directories(dir / "help");
    Spit(dir / "help/index.htm", "<html></html>");
    desktop.urls.clear();
    cmd.show_help();
    ASSERT_EQ(desktop.urls.size(), 1u);
    // The help page is opened as a file address with its full path, through the same call that
    // opens web pages.
    EXPECT_EQ(desktop.urls[0].rfind("file:///", 0), 0u);
    EXPECT_NE(desktop.urls[0].find("/help/index.htm"), std::string::npos);
    cmd.about();
    EXPECT_EQ(dialogs.abouts, 1);
}

} // namespace
} // namespace tesmora
