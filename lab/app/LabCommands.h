// The laboratory window's document, export, clipboard and small commands
// without a window: new, open, browse-open, save, save as and opening an
// experiment by name from a program; the workbench picture to a file, to the
// clipboard and to the printer; copy, cut and paste; compiling, web
// courseware; the laboratory settings with the reload, the about box, help,
// the tool menu and the network menu.
//
// Everything that needs the window, a real dialog, the desktop's clipboard
// or an outside program comes in through three small interfaces, which tests
// replace: LabCommandHost (the window), LabDialogs (the dialogs) and
// LabDesktop (clipboard, URL handler, programs). Questions and messages go
// through the platform's message sink.
#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lab/app/CompiledExperiment.h"
#include "lab/app/Courseware.h"
#include "lab/app/LabDocument.h"
#include "lab/sim/Experiment.h"

class QPrinter;

namespace tesmora::lab {

inline constexpr const char* kExamplesFolder = "例子";
inline constexpr const char* kDocExtension = ".cem";

inline constexpr const char* kMsgSaveQuestion = "您是否保存当前的实验？";
inline constexpr const char* kMsgSaveQuestionCaption = "提示";
inline constexpr const char* kMsgSaveDocumentFirst = "请先保存当前的实验。";
inline constexpr const char* kMsgSelectBandFirst = "请先用鼠标在工作台上框选一个区域。";
inline constexpr const char* kMsgAnnotationsUsedUp = "您已经使用完了所有的注释。";
inline constexpr const char* kMsgBadAnnotationText = "剪贴板中的注释不完整，不能粘贴。";
inline constexpr const char* kMsgNoRoomForObject = "您已经使用完了1000个仪器。";
inline constexpr const char* kMsgCannotPrintBench = "不能打印，请检查打印机。";
inline constexpr const char* kMsgNoCalculator = "没有找到计算器程序。";
inline constexpr const char* kMsgCannotStartCalculator = "不能启动计算器程序：";
inline constexpr const char* kMsgNoHelpFile = "找不到帮助文件：";
inline constexpr const char* kMsgNoUrlHandler = "没有可以打开这个地址的程序：";
inline constexpr const char* kMsgLibraryNotReread = "药品库或方程式库不能重新读入，仍使用原来的内容：";
inline constexpr const char* kMsgReplaceCourseware = "下面的文件已经存在，是否替换？";
inline constexpr const char* kPrintJobName = "Kestrune";
// The desktop calculators tried in turn when no calculator is configured.
inline constexpr const char* kCalculatorPrograms[] = {"gnome-calculator", "kcalc", "galculator", "xcalc"};

// The annotation clipboard text's first three lines.
inline constexpr const char* kAnnotationClipHeader = "Tesmora 2003-4-8";
inline constexpr const char* kAnnotationClipRecord = "zhu_shi_s";
inline constexpr int kAnnotationClipKind = 1000;
// Paste takes a free annotation slot below this one.
inline constexpr int kPasteAnnotationSlots = 98;

// What a file dialog is for; the dialog starts in `folder`.
enum class FileDialogUse { OpenDocument, BrowseDocument, SaveDocument, SavePicture, SaveExecutable, SaveCourseware };
struct FileDialogRequest {
    FileDialogUse use = FileDialogUse::OpenDocument;
    std::string title;
    std::string folder; // the examples folder beside the program
    std::string filter; // in the file dialog's own form: "实验文件 (*.cem)"
    std::string default_suffix; // "cem"
    bool ask_overwrite = false;
};

// The window, as the commands need it.
class LabCommandHost {
public:
    virtual ~LabCommandHost() = default;
    // 1 once the mouse was released over the workbench (never cleared).
    virtual bool bench_touched() const = 0;
    // "停止" (SpeedButton20Click): a running experiment goes back to its
    // state before the run.
    virtual void stop_run() = 0;
    // Recompute, relink and repaint after the experiment was replaced.
    virtual void prepar() = 0;
    virtual void redraw() = 0;
    // The workbench fills the scroll area again.
    virtual void align_image() {}
    // "放大" enabled, "缩小" disabled.
    virtual void reset_zoom_buttons() {}
    // The experiment was replaced or cleared: the window forgets what it
    // held of the old one (the tube being laid, the selection's layers).
    virtual void experiment_replaced() {}
    // The workbench picture.
    virtual const QImage bench_picture() const = 0;
    // Where the last press or release on the workbench was.
    virtual std::array<int, 2> down_point() const = 0;
    // Deletes the selection (Menu_deleteClick).
    virtual void delete_selection() = 0;
    // Loads the pictures and particle systems of object i, just pasted.
    virtual void load_pictures(int /*i*/) {}
    // Shows the library editor (0 reagents, 1 equations) modally.
    virtual void library_editor(int /*which*/) {}
};

// The dialogs; each returns nothing when cancelled.
class LabDialogs {
public:
    virtual ~LabDialogs() = default;
    virtual std::optional<std::string> choose_file(const FileDialogRequest& request) = 0;
    // The browse dialog: `highlighted` runs for every file the user
    // highlights while the dialog is open.
    virtual std::optional<std::string> browse_file(const FileDialogRequest& request,
                                                   const std::function<void(const std::string&)>& highlighted) = 0;
    // TForm10: true when accepted; sets export_with_toolbar.
    virtual bool compile_settings(ExportWords& words) = 0;
    // Tnetbuilder_set: the page settings when accepted; sets export_with_toolbar.
    virtual std::optional<CoursewarePage> courseware_settings(ExportWords& words) = 0;
    // TForm11: sets pic_style when accepted.
    virtual void lab_settings(int32_t& pic_style) = 0;
    virtual void about() = 0;
    // The print dialog; true when the user chose to print.
    virtual bool choose_printer(QPrinter& printer) = 0;
    virtual void printer_setup(QPrinter& printer) = 0;
};

// The desktop: clipboard, URL handler and outside programs.
class LabDesktop {
public:
    virtual ~LabDesktop() = default;
    virtual void set_clipboard_text(const std::string& text) = 0;
    virtual std::string clipboard_text() = 0;
    virtual void set_clipboard_image(const QImage& image) = 0;
    // Hands an address (http, https, mailto or a file URL) to the desktop;
    // false when nothing took it.
    virtual bool open_url(const std::string& url) = 0;
    // Starts a program without a shell; false when it could not start.
    virtual bool start_program(const std::string& program, const std::vector<std::string>& args) = 0;
    // The full path of a program found on the PATH, "" when none.
    virtual std::string find_program(const std::string& name) = 0;
};

// --- Pieces the commands are made of (pure) ----------------------------------

// A name chosen in a save dialog gets `suffix` (".cem") when its file name
// has no extension.
std::string with_default_extension(const std::string& path, std::string_view suffix);

// The extension a file dialog's filter asks for: "jpg" for
// "图片文件 (*.jpg)", the first pattern's; "" when it names none.
std::string filter_suffix(std::string_view filter);

// Whether a highlighted name is a document the browse dialog previews: it
// ends in ".cem", the point exactly and the three letters in any case.
bool is_document_name(std::string_view name);

// The experiment that a program's "打开" names, relative to the folder of
// the document `doc_path`: "\" and "/" both separate folders; no absolute
// path, no "..", no link leading out of the folder; an existing regular
// file. The real path, or nothing when refused.
std::optional<std::string> resolve_experiment_name(const std::string& doc_path, std::string_view name);

// The inside of the rubber band (corners in any order; `band` is stored
// ordered) clipped to a w × h workbench: x, y, width, height. Nothing when
// less than 1 × 1 is left.
std::optional<std::array<int, 4>> band_inside(std::array<int32_t, 4>& band, int w, int h);

// The printed size of a w × h picture across a page `page_w` device pixels
// wide: page_w × (page_w × h / w), the quotient truncated.
std::array<int, 2> print_size(int page_w, int w, int h);
// Prints the picture across the page width at the top of one page; the job
// is named before it begins. False when the printer cannot be started.
bool print_picture(QPrinter& printer, const QImage& picture);

// The picture kind a name asks for by its last letter: "p" a bitmap, "g"
// a JPEG, either case.
enum class BenchPictureKind { Bmp, Jpeg, Unknown };
BenchPictureKind picture_kind_by_last_letter(std::string_view name);

// The annotation clipboard text (lines joined with CR LF).
std::string annotation_clip_text(const ZHU_SHI_S& a);
// Parses such a text whole. Nothing when the third line is not 1000
// (`is_annotation` false) or when a value is missing or not a strict
// integer (`is_annotation` true).
std::optional<ZHU_SHI_S> parse_annotation_clip_text(std::string_view text, const LabFont& base, bool& is_annotation);

// --- The commands -------------------------------------------------------------

class LabCommands {
public:
    LabCommands(Laboratory& lab, LabDocument& doc, LabCommandHost& host, LabDialogs& dialogs, LabDesktop& desktop);
    ~LabCommands();

    // 文件
    void new_experiment();   // SpeedButton_newClick: "新建"
    void open_experiment();  // SpeedButton_openClick: "打开"
    void browse_open();      // N33Click: "浏览打开"
    bool save();             // SpeedButton_saveClick: "保存"; true when saved
    bool save_as();          // Menu_save_asClick: "另存为..."
    void save_bench_picture();  // Menu_save_to_pictureClick: "另存为图片"
    void print_setup();      // Menu_print_setClick: "打印设置"
    void print();            // Menu_printClick: "打印"
    void compile();          // N27Click: "编译成可执行文件"
    void courseware();       // N29Click: "生成网络课件"
    // The program statement "打开" with an experiment's name: true when it
    // was opened, false (nothing changed) when refused or unreadable.
    bool OpenFile_By_Name(const std::string& name);
    // An experiment file already found: read aside first, so one that cannot
    // be read changes nothing; then the run stops and the experiment is
    // replaced. True when it was opened.
    bool open_experiment_file(const std::string& path);

    // 编辑 and the pop-up menus
    void lab_settings();     // Menu_lab_setClick: "实验室设置"
    void copy();             // Menu_copyClick: "复制"
    void cut();              // Menu_cutClick: "剪切"
    void paste();            // Menu_pasteClick: "粘贴"
    void copy_band_picture();   // N36Click: "复制图片到剪贴版"
    void save_band_picture();   // N38Click: pop-up "保存为图片"

    // 工具, 帮助, 网络
    void reagent_editor();   // N31Click: "药品编辑器"
    void equation_editor();  // N32Click: "方程式编辑器"
    void calculator();       // Menu_calculatorClick: "计算器"
    void show_help();        // Menu_show_helpClick: "帮助"
    void about();            // Menu_aboutClick: "关于Tesmora"
    void home_page();        // Menu_home_pageClick: "访问软件主页"
    void update_page();      // Menu_update_pageClick: "软件最近更新"
    void mail_to_work_group();  // Menu_mail_to_work_groupClick: "写信给项目组"

    // The save question of new, open and browse-open: false when the
    // command must end with nothing changed.
    bool save_question();
    // True while the experiment is what was last saved under, or opened
    // from, the current document, or the empty bench of "新建" unchanged:
    // the save question is then not asked.
    bool unchanged_since_saved() const;

    ExportWords& export_words() { return words_; }
    const RONGQI* clip_rq() const { return clip_rq_.get(); }
    QPrinter& printer();

private:
    FileDialogRequest request(FileDialogUse use) const;
    bool save_to(const std::string& path, const platform::KnownFile* chosen = nullptr);
    bool open_into_bench(const std::string& path, DocMessages messages);
    void restore_lines(const std::vector<std::string>& lines);
    std::optional<QImage> band_picture();
    void write_bench_picture(const std::string& path, const QImage& picture);
    void reread_library(int which);
    void open_address(const std::string& url);
    // The document now equals the file at doc_path.
    void mark_saved();

    Laboratory& lab_;
    LabDocument& doc_;
    LabCommandHost& host_;
    LabDialogs& dialogs_;
    LabDesktop& desktop_;
    ExportWords words_;
    std::unique_ptr<RONGQI> clip_rq_;
    std::unique_ptr<QPrinter> printer_;
    // The document text at the last save or open, and its path.
    std::string saved_path_;
    std::vector<std::string> saved_lines_;
    bool saved_known_ = false;
};

} // namespace tesmora::lab
