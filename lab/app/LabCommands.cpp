#include "lab/app/LabCommands.h"
#include "platform/CodePage.h"

#include <sys/stat.h>

#include <QPainter>
#include <QPrinter>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

#include "lab/app/ExperimentDocument.h"
#include "lab/draw/RqDrawing.h"
#include "lab/sim/Library.h"
#include "lab/sim/SettledIons.h"
#include "modelfile/PictureFile.h"
#include "modelfile/SuiteSettings.h"
#include "platform/Messages.h"
#include "platform/NumberText.h"

namespace tesmora::lab {

namespace {

// The bubble outline of a pasted vessel.
constexpr TColor kPastedBubbleColor = 0x646464;

platform::MessageSink& sink() { return platform::CurrentMessageSink(); }

bool is_regular_file(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool exists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

std::string absolute_path(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    char* cwd = ::getcwd(nullptr, 0);
    std::string out = cwd ? std::string(cwd) + "/" + path : path;
    std::free(cwd);
    return out;
}

std::string real_path(const std::string& path)
{
    char* p = ::realpath(path.c_str(), nullptr);
    if (!p)
        return {};
    std::string out(p);
    std::free(p);
    return out;
}

bool ends_with_nocase(std::string_view s, std::string_view tail)
{
    if (s.size() < tail.size())
        return false;
    const std::string_view end = s.substr(s.size() - tail.size());
    return std::equal(end.begin(), end.end(), tail.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// The text split at CR LF, LF or a lone CR; an empty piece after the last
// line end is no line.
std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

RgbImage rgb_from_image(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    RgbImage out(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        std::copy_n(rgb.constScanLine(y), static_cast<size_t>(rgb.width()) * 3, out.at(0, y));
    return out;
}

} // namespace

// --- Pieces -------------------------------------------------------------------

std::string with_default_extension(const std::string& path, std::string_view suffix)
{
    const size_t slash = path.find_last_of('/');
    const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.empty() || name.find('.') != std::string_view::npos)
        return path;
    return path + std::string(suffix);
}

std::string filter_suffix(std::string_view filter)
{
    const size_t star = filter.find("*.");
    if (star == std::string_view::npos)
        return {};
    const std::string_view rest = filter.substr(star + 2);
    const size_t end = rest.find_first_of(" ;)");
    const std::string_view ext = rest.substr(0, end);
    if (ext.empty() || ext.find_first_of("*?") != std::string_view::npos)
        return {};
    return std::string(ext);
}

bool is_document_name(std::string_view name)
{
    return ends_with_nocase(name, kDocExtension);
}

std::optional<std::string> resolve_experiment_name(const std::string& doc_path, std::string_view name)
{
    if (doc_path.empty() || name.empty())
        return std::nullopt;
    std::string rel(name);
    std::replace(rel.begin(), rel.end(), '\\', '/');
    if (rel[0] == '/' || (rel.size() >= 2 && rel[1] == ':'))
        return std::nullopt;
    size_t start = 0;
    for (;;) {
        const size_t end = rel.find('/', start);
        if (rel.substr(start, end == std::string::npos ? std::string::npos : end - start) == "..")
            return std::nullopt;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    const size_t slash = doc_path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : doc_path.substr(0, slash);
    const std::string real_folder = real_path(folder.empty() ? std::string("/") : folder);
    const std::string real_file = real_path(folder + "/" + rel);
    if (real_folder.empty() || real_file.empty())
        return std::nullopt;
    const std::string inside = real_folder == "/" ? real_folder : real_folder + "/";
    if (real_file.compare(0, inside.size(), inside) != 0 || !is_regular_file(real_file))
        return std::nullopt;
    return real_file;
}

std::optional<std::array<int, 4>> band_inside(std::array<int32_t, 4>& band, int w, int h)
{
    if (band[0] > band[2])
        std::swap(band[0], band[2]);
    if (band[1] > band[3])
        std::swap(band[1], band[3]);
    // The inside of the dotted frame, clipped to the workbench.
    const int64_t x1 = std::max<int64_t>(int64_t{band[0]} + 1, 0);
    const int64_t y1 = std::max<int64_t>(int64_t{band[1]} + 1, 0);
    const int64_t x2 = std::min<int64_t>(int64_t{band[2]} - 1, w);
    const int64_t y2 = std::min<int64_t>(int64_t{band[3]} - 1, h);
    if (x2 - x1 < 1 || y2 - y1 < 1)
        return std::nullopt;
    return std::array<int, 4>{static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1),
                              static_cast<int>(y2 - y1)};
}

std::array<int, 2> print_size(int page_w, int w, int h)
{
    if (page_w <= 0 || w <= 0 || h <= 0)
        return {std::max(page_w, 0), 0};
    const int64_t ph = int64_t{page_w} * h / w;
    return {page_w, static_cast<int>(std::min<int64_t>(ph, INT_MAX))};
}

bool print_picture(QPrinter& printer, const QImage& picture)
{
    printer.setDocName(QString::fromUtf8(kPrintJobName));
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const int page_w = printer.pageLayout().paintRectPixels(printer.resolution()).width();
    const auto [w, h] = print_size(page_w, picture.width(), picture.height());
    p.drawImage(QRect(0, 0, w, h), picture);
    return p.end();
}

BenchPictureKind picture_kind_by_last_letter(std::string_view name)
{
    if (name.empty())
        return BenchPictureKind::Unknown;
    switch (name.back()) {
    case 'p': case 'P': return BenchPictureKind::Bmp;
    case 'g': case 'G': return BenchPictureKind::Jpeg;
    default: return BenchPictureKind::Unknown;
    }
}

std::string annotation_clip_text(const ZHU_SHI_S& a)
{
    std::string text = std::string(kAnnotationClipHeader) + "\r\n" + kAnnotationClipRecord + "\r\n" +
                       std::to_string(kAnnotationClipKind) + "\r\n";
    for (const std::string& line : annotation_record_lines(a))
        text += line + "\r\n";
    return text;
}

std::optional<ZHU_SHI_S> parse_annotation_clip_text(std::string_view text, const LabFont& base, bool& is_annotation)
{
    const std::vector<std::string_view> lines = split_lines(text);
    const auto kind = lines.size() > 2 ? platform::ParseInt(lines[2]) : std::nullopt;
    is_annotation = kind && *kind == kAnnotationClipKind;
    if (!is_annotation)
        return std::nullopt;

    size_t next = 3;
    bool bad = false;
    auto integer = [&](int64_t lo, int64_t hi) -> int32_t {
        const auto v = next < lines.size() ? platform::ParseInt(lines[next]) : std::nullopt;
        ++next;
        if (!v || *v < lo || *v > hi) {
            bad = true;
            return 0;
        }
        return *v;
    };
    auto line = [&]() -> std::string {
        if (next >= lines.size()) {
            bad = true;
            return {};
        }
        return std::string(lines[next++]);
    };

    ZHU_SHI_S a;
    a.used = integer(0, 1);
    integer(INT32_MIN, INT32_MAX); // x, y: the paste point takes their place
    integer(INT32_MIN, INT32_MAX);
    a.w = integer(0, kDocPositionLimit);
    a.h = integer(0, kDocPositionLimit);
    a.font_charset = static_cast<uint8_t>(integer(0, 255));
    a.font_color = integer(INT32_MIN, INT32_MAX);
    a.font_height = integer(-10000, 10000);
    a.font_pitch = static_cast<uint8_t>(integer(-128, 255));
    a.font_size = integer(-10000, 10000);
    a.font_style = base.style;
    for (const uint8_t bit : {kFontBold, kFontItalic, kFontUnderline, kFontStrikeOut})
        if (line() == "1")
            a.font_style |= bit;
    a.font_name = line();
    const int32_t n = integer(0, INT32_MAX);
    if (bad || static_cast<size_t>(n) > lines.size() - next)
        return std::nullopt;
    for (int32_t i = 0; i < n; ++i)
        a.lines.emplace_back(lines[next++]);
    return a;
}

// --- Commands -----------------------------------------------------------------

LabCommands::LabCommands(Laboratory& lab, LabDocument& doc, LabCommandHost& host, LabDialogs& dialogs,
                         LabDesktop& desktop)
    : lab_(lab), doc_(doc), host_(host), dialogs_(dialogs), desktop_(desktop)
{
}

LabCommands::~LabCommands() = default;

QPrinter& LabCommands::printer()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

FileDialogRequest LabCommands::request(FileDialogUse use) const
{
    struct Form {
        FileDialogUse use;
        const char* title;
        const char* filter;
        const char* suffix;
        bool ask_overwrite;
    };
    static const Form kForms[] = {
        {FileDialogUse::OpenDocument, "打开实验", "实验文件 (*.cem)", "cem", false},
        {FileDialogUse::BrowseDocument, "浏览打开", "实验文件 (*.cem)", "cem", false},
        {FileDialogUse::SaveDocument, "保存实验", "实验文件 (*.cem)", "cem", true},
        {FileDialogUse::SavePicture, "保存为图片", "图片文件 (*.bmp);;图片文件 (*.jpg)", "bmp", true},
        {FileDialogUse::SaveExecutable, "保存实验", "可执行程序 (*.exe)", "exe", true},
        {FileDialogUse::SaveCourseware, "保存网络课件", "网络课件 (*.nem)", "nem", false},
    };
    FileDialogRequest r;
    r.use = use;
    r.folder = lab_.app_dir + "/" + kExamplesFolder;
    for (const Form& f : kForms)
        if (f.use == use) {
            r.title = f.title;
            r.filter = f.filter;
            r.default_suffix = f.suffix;
            r.ask_overwrite = f.ask_overwrite;
        }
    return r;
}

void LabCommands::mark_saved()
{
    saved_path_ = doc_.doc_path;
    saved_lines_ = experiment_lines(lab_.exp);
    saved_known_ = true;
}

bool LabCommands::unchanged_since_saved() const
{
    return saved_known_ && saved_path_ == doc_.doc_path && experiment_lines(lab_.exp) == saved_lines_;
}

bool LabCommands::save_question()
{
    if (doc_.doc_path.empty() && !host_.bench_touched())
        return true;
    if (unchanged_since_saved())
        return true;
    const int a = sink().Ask(kMsgSaveQuestion, kMsgSaveQuestionCaption, platform::AskButtons::YesNoCancel);
    if (a == platform::Answer::Yes)
        return save();
    return a == platform::Answer::No;
}

void LabCommands::new_experiment()
{
    if (!save_question())
        return;
    host_.align_image();
    clear_lab(lab_);
    doc_.doc_path.clear();
    doc_.disk_file.Forget();
    // An empty bench that nobody changes is not worth a question.
    mark_saved();
    host_.experiment_replaced();
    host_.redraw();
}

bool LabCommands::open_into_bench(const std::string& path, DocMessages messages)
{
    if (!doc_.open_file(path, 1, messages).ok())
        return false;
    doc_.doc_path = path;
    host_.align_image();
    host_.experiment_replaced();
    host_.prepar();
    mark_saved();
    return true;
}

void LabCommands::restore_lines(const std::vector<std::string>& lines)
{
    doc_.doc_lines = lines;
    doc_.open_file("", 0);
    host_.align_image();
    host_.experiment_replaced();
    host_.prepar();
}

void LabCommands::open_experiment()
{
    if (!save_question())
        return;
    const auto chosen = dialogs_.choose_file(request(FileDialogUse::OpenDocument));
    if (chosen)
        open_into_bench(absolute_path(*chosen), DocMessages::Show);
}

void LabCommands::browse_open()
{
    if (!save_question())
        return;
    host_.stop_run();
    doc_.save_file("", 0);
    const std::vector<std::string> backup = doc_.doc_lines;
    const std::string path_before = doc_.doc_path;
    const platform::KnownFile file_before = doc_.disk_file;
    bool previewed = false;
    const auto chosen = dialogs_.browse_file(request(FileDialogUse::BrowseDocument), [&](const std::string& name) {
        if (!is_document_name(name) || !is_regular_file(name))
            return;
        // A file that cannot be read previews as the experiment before.
        if (doc_.open_file(name, 1, DocMessages::Silent).ok()) {
            host_.align_image();
            host_.experiment_replaced();
            host_.prepar();
            previewed = true;
        } else if (previewed) {
            restore_lines(backup);
            previewed = false;
        }
    });
    doc_.doc_path = path_before;
    doc_.disk_file = file_before; // the previews were read, not opened
    host_.reset_zoom_buttons();
    if (chosen && open_into_bench(absolute_path(*chosen), DocMessages::Show))
        return;
    restore_lines(backup);
}

bool LabCommands::save_to(const std::string& path, const platform::KnownFile* chosen)
{
    if (!doc_.save_file(path, 1, DocMessages::Show, chosen).ok())
        return false;
    doc_.doc_path = path;
    mark_saved();
    return true;
}

bool LabCommands::save()
{
    if (!doc_.doc_path.empty())
        return save_to(doc_.doc_path);
    return save_as();
}

bool LabCommands::save_as()
{
    const auto chosen = dialogs_.choose_file(request(FileDialogUse::SaveDocument));
    if (!chosen)
        return false;
    const std::string path = absolute_path(with_default_extension(*chosen, kDocExtension));
    // What the dialog found there: a file another window saved there since
    // is asked about.
    const platform::KnownFile found = platform::ChosenFile(path);
    return save_to(path, &found);
}

bool LabCommands::OpenFile_By_Name(const std::string& name)
{
    if (doc_.doc_path.empty()) {
        sink().Info(kMsgSaveDocumentFirst, "");
        return false;
    }
    const auto path = resolve_experiment_name(doc_.doc_path, name);
    if (!path || !ends_with_nocase(*path, "cem"))
        return false;
    return open_experiment_file(*path);
}

bool LabCommands::open_experiment_file(const std::string& path)
{
    LabDocument::ReadAside read;
    if (!doc_.read_file_aside(path, read, DocMessages::Show).ok())
        return false;
    host_.stop_run();
    doc_.replace_with(std::move(read));
    doc_.doc_path = path;
    host_.experiment_replaced();
    host_.prepar();
    mark_saved();
    return true;
}

// --- Pictures and printing ------------------------------------------------------

std::optional<QImage> LabCommands::band_picture()
{
    const QImage bench = host_.bench_picture();
    const auto inside = band_inside(lab_.exp.rubber_band, bench.width(), bench.height());
    if (!inside) {
        sink().Info(kMsgSelectBandFirst, "");
        return std::nullopt;
    }
    return bench.copy((*inside)[0], (*inside)[1], (*inside)[2], (*inside)[3]);
}

void LabCommands::write_bench_picture(const std::string& path, const QImage& picture)
{
    PictureKind kind = PictureKind::Unknown;
    switch (picture_kind_by_last_letter(path)) {
    case BenchPictureKind::Bmp: kind = PictureKind::Bmp; break;
    case BenchPictureKind::Jpeg: kind = PictureKind::Jpeg; break;
    case BenchPictureKind::Unknown: break;
    }
    const PictureResult r = WritePictureAs(path, rgb_from_image(picture), kind);
    if (r.status == PictureStatus::UnknownKind)
        sink().Error(kMsgUnknownPictureKind, "");
    else if (!r.ok())
        sink().Error(std::string(kMsgCannotWritePicture) + "：" + r.detail, "");
}

void LabCommands::save_bench_picture()
{
    const auto chosen = dialogs_.choose_file(request(FileDialogUse::SavePicture));
    if (chosen)
        write_bench_picture(*chosen, host_.bench_picture());
}

void LabCommands::save_band_picture()
{
    const auto picture = band_picture();
    if (!picture)
        return;
    const auto chosen = dialogs_.choose_file(request(FileDialogUse::SavePicture));
    if (chosen)
        write_bench_picture(*chosen, *picture);
}

void LabCommands::copy_band_picture()
{
    if (const auto picture = band_picture())
        desktop_.set_clipboard_image(*picture);
}

void LabCommands::print_setup()
{
    dialogs_.printer_setup(printer());
}

void LabCommands::print()
{
    if (!dialogs_.choose_printer(printer()))
        return;
    if (!print_picture(printer(), host_.bench_picture()))
        sink().Error(kMsgCannotPrintBench, "");
}

// --- Clipboard ------------------------------------------------------------------

void LabCommands::copy()
{
    Experiment& e = lab_.exp;
    if (e.sel_kind >= 101 && e.sel_kind <= 399 && e.myrq.valid(e.sel_index)) {
        clip_rq_ = std::make_unique<RONGQI>(e.myrq[e.sel_index]);
        e.clip_kind = e.sel_kind;
    } else if (e.sel_kind == kAnnotationClipKind && e.sel_index >= 0 && e.sel_index < kZhuShiSlots &&
               e.myzhu_shi_s[static_cast<size_t>(e.sel_index)].used) {
        desktop_.set_clipboard_text(annotation_clip_text(e.myzhu_shi_s[static_cast<size_t>(e.sel_index)]));
        e.clip_kind = kAnnotationClipKind;
    }
}

void LabCommands::cut()
{
    copy();
    host_.delete_selection();
}

void LabCommands::paste()
{
    Experiment& e = lab_.exp;
    const auto [down_x, down_y] = host_.down_point();
    if (e.clip_kind >= 101 && e.clip_kind <= 399 && clip_rq_) {
        if (e.myrq.full()) {
            sink().Info(kMsgNoRoomForObject, "");
            return;
        }
        auto r = std::make_unique<RONGQI>(*clip_rq_);
        // The copy keeps the species, the equations and the reaction options,
        // so it reacts as its original does; in place of the copied links,
        // bindings, totals and working values of the run it has what a new
        // object has.
        RONGQI fresh;
        init_rq(fresh);
        r->used = 1;
        r->name = kRqNamePrefix + std::to_string(e.rq_next_id++);
        r->x = down_x;
        r->y = down_y;
        r->parent = fresh.parent;
        r->attach = fresh.attach;
        r->yp_g_bl = fresh.yp_g_bl;
        r->yp_mol_bl = fresh.yp_mol_bl;
        r->all_qiti_mol = fresh.all_qiti_mol;
        r->all_qiti_ml = fresh.all_qiti_ml;
        r->all_guti_ml = fresh.all_guti_ml;
        r->rod_hit_x = fresh.rod_hit_x;
        r->spare_int = fresh.spare_int;
        const int i = append_rq(e, std::move(r));
        if (i < 0)
            return;
        host_.load_pictures(i);
        RONGQI& pasted = e.myrq[i];
        indicator_turns_ions_on(pasted);
        if (pasted.kind >= 101 && pasted.kind <= 199)
            make_rq_particles(pasted, pasted.pic_w, pasted.pic_h, kPastedBubbleColor);
        host_.prepar();
        return;
    }
    if (e.clip_kind != kAnnotationClipKind)
        return;
    bool is_annotation = false;
    auto a = parse_annotation_clip_text(desktop_.clipboard_text(), lab_.annotation_font, is_annotation);
    if (!is_annotation)
        return;
    int slot = 0;
    while (slot < kZhuShiSlots && e.myzhu_shi_s[static_cast<size_t>(slot)].used != 0)
        ++slot;
    if (slot >= kPasteAnnotationSlots) {
        sink().Info(kMsgAnnotationsUsedUp, "");
        return;
    }
    if (!a) {
        sink().Error(kMsgBadAnnotationText, "");
        return;
    }
    a->x = down_x;
    a->y = down_y;
    e.myzhu_shi_s[static_cast<size_t>(slot)] = std::move(*a);
    host_.prepar();
}

// --- Exports --------------------------------------------------------------------

void LabCommands::compile()
{
    words_ = ExportWords{};
    words_.export_with_toolbar = 1;
    if (!dialogs_.compile_settings(words_) || words_.export_settings_ok != 1)
        return;
    for (const char* rel : {kLabPlayerRelPath, picture_pack_rel_path(lab_.pic_style)}) {
        const std::string file = lab_.app_dir + "/" + rel;
        if (!is_regular_file(file)) {
            sink().Error(std::string(kMsgCompileMissingHead) + platform::ShownName(file) + kMsgCompileMissingTail, "");
            return;
        }
    }
    const auto chosen = dialogs_.choose_file(request(FileDialogUse::SaveExecutable));
    if (!chosen)
        return;
    std::string document;
    if (!doc_.document_bytes(document).ok())
        return;
    const CompileOutcome out =
        compile_experiment(lab_.app_dir, lab_.pic_style, document, words_, absolute_path(*chosen));
    if (out.ok)
        sink().Info(out.message, "");
    else
        sink().Error(out.message, "");
}

void LabCommands::courseware()
{
    words_ = ExportWords{};
    words_.export_with_toolbar = 1;
    const auto page = dialogs_.courseware_settings(words_);
    if (!page || words_.export_settings_ok != 1)
        return;
    const auto chosen = dialogs_.choose_file(request(FileDialogUse::SaveCourseware));
    if (!chosen)
        return;
    const std::string data_path = courseware_data_path(absolute_path(*chosen));
    const std::string page_path = courseware_page_path(data_path);
    std::string existing;
    for (const std::string& f : {data_path, page_path})
        if (exists(f))
            existing += "\n" + platform::ShownName(f);
    if (!existing.empty() &&
        sink().Ask(kMsgReplaceCourseware + existing, kMsgSaveQuestionCaption, platform::AskButtons::YesNo) !=
            platform::Answer::Yes)
        return;
    std::string document;
    if (!doc_.document_bytes(document).ok())
        return;
    const CoursewareOutcome out = write_courseware(document, lab_.pic_style, words_, *page,
                                                   LoadSuiteSettings().coursewareViewerClsid, data_path);
    if (out.ok)
        sink().Info(out.message, "");
    else
        sink().Error(out.message, "");
}

// --- Settings, help, tools and network ------------------------------------------

void LabCommands::lab_settings()
{
    int32_t style = lab_.pic_style;
    dialogs_.lab_settings(style);
    lab_.pic_style = style == 0 ? 0 : 1;
    lab_.pic_dir = lab_.app_dir + (lab_.pic_style == 0 ? "/res/white" : "/res");
    // The experiment is read back so that every picture comes from the set
    // now in force.
    doc_.save_file("", 0);
    doc_.open_file("", 0);
    host_.experiment_replaced();
    host_.prepar();
}

void LabCommands::about()
{
    dialogs_.about();
}

void LabCommands::reread_library(int which)
{
    const LibReport report = reload_library(lab_, which == 0 ? LibraryFile::Reagents : LibraryFile::Equations);
    std::string text;
    if (!report.ok)
        text = std::string(kMsgLibraryNotReread) +
               platform::ShownName(lib_path(lab_.app_dir, which == 0 ? kYpLibRelPath : kFcsLibRelPath));
    for (const std::string& m : report.messages)
        text += (text.empty() ? "" : "\n") + m;
    if (!text.empty())
        sink().Error(text, "");
}

void LabCommands::reagent_editor()
{
    host_.library_editor(0);
    reread_library(0);
}

void LabCommands::equation_editor()
{
    host_.library_editor(1);
    reread_library(1);
}

void LabCommands::calculator()
{
    std::string program = LoadSuiteSettings().calculatorCommand;
    if (!program.empty() && program.find('/') == std::string::npos)
        program = desktop_.find_program(program);
    if (program.empty()) {
        for (const char* name : kCalculatorPrograms) {
            program = desktop_.find_program(name);
            if (!program.empty())
                break;
        }
    }
    if (program.empty()) {
        sink().Info(kMsgNoCalculator, "");
        return;
    }
    if (!desktop_.start_program(program, {}))
        sink().Error(kMsgCannotStartCalculator + platform::ShownName(program), "");
}

void LabCommands::open_address(const std::string& url)
{
    if (!desktop_.open_url(url))
        sink().Error(kMsgNoUrlHandler + url, "");
}

void LabCommands::show_help()
{
    const std::string path = lab_.app_dir + "/help/index.htm";
    if (!is_regular_file(path)) {
        sink().Error(kMsgNoHelpFile + platform::ShownName(path), "");
        return;
    }
    open_address(QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString());
}

void LabCommands::home_page()
{
    open_address(LoadSuiteSettings().productWebAddress);
}

void LabCommands::update_page()
{
    open_address(LoadSuiteSettings().updateWebAddress);
}

void LabCommands::mail_to_work_group()
{
    open_address(LoadSuiteSettings().contactMailAddress);
}

} // namespace tesmora::lab
