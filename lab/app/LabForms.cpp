/*
 * Provides the laboratory window's Qt dialogs and its access to the clipboard, browser, printer
 * dialogs and other programs. The settings dialogs hold references to values the caller owns, show
 * them when built, and write them back only in the OK handler just before accept(), so Cancel
 * changes nothing. QtLabDialogs creates a fresh dialog on the stack for each call, blocks in
 * exec() and turns the outcome into a bool or an optional where the caller needs one. Text crosses
 * between std::string and QString as UTF-8.
 */
#include "lab/app/LabForms.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/FontNames.h"
#include "platform/ImageFile.h"
#include "platform/Messages.h"

namespace tesmora::lab {

namespace {

// Both overloads read UTF-8, so the Chinese literals passed through here need this source to be
// compiled with UTF-8 string literals.
QString q(const std::string& s) { return QString::fromStdString(s); }
QString q(const char* s) { return QString::fromUtf8(s); }

// The dialogs' 宋体, as the installed stand-in.
void use_dialog_font(QWidget* w)
{
    const platform::StandInFont f = platform::StandInFor("宋体");
    if (!f.family.empty()) {
        QFont font(q(f.family));
        font.setPointSize(9);
        w->setFont(font);
    }
}

// The constructors call this first, so the children take over the font and the later sizeHint()
// measures the text in it.
void fixed_dialog(QDialog* d, const char* caption)
{
    d->setWindowTitle(q(caption));
    d->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    d->setModal(true);
    use_dialog_font(d);
}

// Connects only Cancel. OK is left to the caller, whose handler has to store the choices before it
// accepts. The buttons belong to `d`, while the returned row has no parent until the caller adds
// it to a layout.
QHBoxLayout* ok_cancel(QPushButton*& ok, QPushButton*& cancel, QDialog* d)
{
    ok = new QPushButton(q("确定"), d);
    cancel = new QPushButton(q("取消"), d);
    ok->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// A picture that cannot be read is replaced by a framed blank, so the dialog still opens with both
// choices visible.
QPixmap preview(const std::string& file)
{
    QImage image;
    if (!platform::ReadImageFile(file, image).ok()) {
        image = QImage(53, 58, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(Qt::gray);
        // A one-pixel outline covers one pixel more than the given width and height, so 52 by 57
        // reaches the last column and row of the 53 by 58 image.
        p.drawRect(0, 0, 52, 57);
        p.drawText(image.rect(), Qt::AlignCenter, q("无图"));
    }
    // Fits the picture inside 53 by 58 without distortion: one of 106 by 58 becomes 53 by 29, and
    // the label centres it.
    return QPixmap::fromImage(image.scaled(53, 58, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

// --- TForm10 ------------------------------------------------------------------

TForm10::TForm10(ExportWords& words, QWidget* parent) : QDialog(parent), words_(words)
{
    fixed_dialog(this, "编译设置");
    auto* group = new QGroupBox(q("编译设置"), this);
    // The two buttons share a parent, which makes Qt treat them as exclusive: checking one clears
    // the other.
    RadioButton2 = new QRadioButton(q("编译成全屏方式"), group);
    RadioButton1 = new QRadioButton(q("编译成有工具栏方式"), group);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(RadioButton2);
    inner->addWidget(RadioButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(ok_cancel(BitBtn1, BitBtn2, this));
    (words_.export_with_toolbar == 1 ? RadioButton1 : RadioButton2)->setChecked(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // Comes last, because the size hint is right only when all widgets are in the layout.
    setFixedSize(sizeHint());
}

void TForm10::BitBtn1Click()
{
    // Tells the caller that the settings were confirmed; Cancel leaves both words as they were.
    words_.export_settings_ok = 1;
    words_.export_with_toolbar = RadioButton1->isChecked() ? 1 : 0;
    accept();
}

// --- Tnetbuilder_set ------------------------------------------------------------

Tnetbuilder_set::Tnetbuilder_set(ExportWords& words, QWidget* parent) : QDialog(parent), words_(words)
{
    fixed_dialog(this, "网络课件设置");
    // The fields start from the defaults on each opening, as the dialog is built anew and is given
    // no earlier page.
    Edit1 = new QLineEdit(q(kCoursewareTitleDefault), this);
    Memo1 = new QPlainTextEdit(q(kCoursewareIntroDefault), this);
    Memo1->setFixedHeight(80);
    Edit2 = new QLineEdit(q(kCoursewareAuthorDefault), this);
    Edit3 = new QLineEdit(q(kCoursewareWidthDefault), this);
    Edit4 = new QLineEdit(q(kCoursewareHeightDefault), this);
    RadioButton2 = new QRadioButton(q("全屏方式"), this);
    RadioButton1 = new QRadioButton(q("带有工具栏"), this);

    auto* layout = new QVBoxLayout(this);
    auto labelled = [&](const char* label, QWidget* w) {
        layout->addWidget(new QLabel(q(label), this));
        layout->addWidget(w);
    };
    labelled("网页标题:", Edit1);
    labelled("课件简介:", Memo1);
    labelled("课件作者:", Edit2);
    auto* size = new QGroupBox(q("课件尺寸:"), this);
    auto* sizes = new QHBoxLayout(size);
    sizes->addWidget(new QLabel(q("宽度:"), size));
    sizes->addWidget(Edit3);
    sizes->addWidget(new QLabel(q("像素"), size));
    sizes->addWidget(new QLabel(q("高度:"), size));
    sizes->addWidget(Edit4);
    sizes->addWidget(new QLabel(q("像素"), size));
    layout->addWidget(size);
    auto* modes = new QHBoxLayout;
    modes->addWidget(RadioButton2);
    modes->addWidget(RadioButton1);
    layout->addLayout(modes);
    layout->addLayout(ok_cancel(Button1, Button2, this));
    (words_.export_with_toolbar == 1 ? RadioButton1 : RadioButton2)->setChecked(true);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Unlike the other dialogs this one can be resized; only its starting width is set, to hold
    // longer titles and text.
    resize(360, sizeHint().height());
}

void Tnetbuilder_set::Button1Click()
{
    std::vector<std::string> intro;
    // The split keeps blank lines: "a", an empty line and "b" give three entries, and an empty
    // memo gives one empty entry.
    for (const QString& line : Memo1->toPlainText().split(QChar('\n')))
        intro.push_back(line.toStdString());
    page_.intro = courseware_intro(intro);
    page_.title = Edit1->text().toStdString();
    page_.author = Edit2->text().toStdString();
    page_.width = Edit3->text().toStdString();
    page_.height = Edit4->text().toStdString();
    // Width is checked before height and the first error ends the click, so with both wrong the
    // user hears about the height on the next OK. The dialog stays open with the focus in the
    // faulty field. By then page_ holds the refused text, which does no harm because it is read
    // only after an accepted dialog and each click fills it again.
    for (auto [edit, error] : {std::pair{Edit3, courseware_width_error(page_.width)},
                               std::pair{Edit4, courseware_height_error(page_.height)}}) {
        if (!error.empty()) {
            platform::CurrentMessageSink().Error(error, "");
            edit->setFocus();
            return;
        }
    }
    words_.export_with_toolbar = RadioButton1->isChecked() ? 1 : 0;
    words_.export_settings_ok = 1;
    accept();
}

// --- TForm11 ------------------------------------------------------------------

TForm11::TForm11(int32_t& pic_style, const std::string& app_dir, QWidget* parent)
    : QDialog(parent), pic_style_(pic_style)
{
    fixed_dialog(this, "实验室设置");
    auto* group = new QGroupBox(q("图象设置"), this);
    RadioButton1 = new QRadioButton(q("黑白贴图"), group);
    RadioButton2 = new QRadioButton(q("光影贴图"), group);
    Image1 = new QLabel(group);
    Image2 = new QLabel(group);
    Image1->setPixmap(preview(app_dir + "/res/white/sb100.bmp"));
    Image2->setPixmap(preview(app_dir + "/res/sb100.bmp"));
    for (QLabel* image : {Image1, Image2}) {
        image->setFixedSize(53, 58);
        image->setAlignment(Qt::AlignCenter);
        image->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so the dialog watches the pictures' mouse events itself.
        image->installEventFilter(this);
    }
    auto* grid = new QHBoxLayout(group);
    for (auto [radio, image] : {std::pair{RadioButton1, Image1}, std::pair{RadioButton2, Image2}}) {
        auto* column = new QVBoxLayout;
        column->addWidget(radio, 0, Qt::AlignHCenter);
        column->addWidget(image, 0, Qt::AlignHCenter);
        grid->addLayout(column);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(ok_cancel(BitBtn1, BitBtn2, this));
    (pic_style_ == 0 ? RadioButton1 : RadioButton2)->setChecked(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    setFixedSize(sizeHint());
}

// Lets a click on a picture choose the radio button above it. Any mouse button counts, and the
// event is still passed on, so the label handles it as usual.
bool TForm11::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Image1)
            RadioButton1->setChecked(true);
        else if (watched == Image2)
            RadioButton2->setChecked(true);
    }
    return QDialog::eventFilter(watched, event);
}

void TForm11::BitBtn1Click()
{
    // Stores only 0 or 1. A starting value such as 3 shows RadioButton2, and OK then turns it into
    // 1.
    pic_style_ = RadioButton1->isChecked() ? 0 : 1;
    accept();
}

// --- TForm_about ----------------------------------------------------------------

QImage about_picture()
{
    // The picture is drawn in code at a fixed 320 by 200, so it needs no image file. Later shapes
    // cover earlier ones, which makes the order of the steps part of the drawing.
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The bench and a stand's ring.
    p.fillRect(QRect(0, 176, 320, 24), QColor(0xC8, 0xA0, 0x6E));
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 3));
    p.drawLine(40, 176, 40, 30);
    // At y 104 these bars lie just under the flask, whose curve bottoms out at y 102.
    p.drawLine(40, 104, 96, 104);
    p.drawLine(70, 104, 122, 104);

    // The lamp and its flame.
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(QColor(0xE0, 0xF0, 0xFF, 200));
    p.drawEllipse(QRectF(78, 148, 44, 30));
    p.fillRect(QRectF(96, 140, 8, 10), QColor(0x90, 0x90, 0x90));
    QPainterPath flame;
    // Two curves mirrored about x = 100 run from the tip at y 112 to the base at y 140, where the
    // burner's top edge is, and back.
    flame.moveTo(100, 112);
    flame.cubicTo(112, 124, 110, 140, 100, 140);
    flame.cubicTo(90, 140, 88, 124, 100, 112);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xA0, 0x20));
    p.drawPath(flame);

    // The flask on the ring: glass, blue liquid, rising bubbles.
    QPainterPath flask;
    flask.moveTo(92, 20);
    flask.lineTo(92, 50);
    flask.cubicTo(58, 62, 66, 102, 100, 102);
    flask.cubicTo(134, 102, 142, 62, 108, 50);
    flask.lineTo(108, 20);
    QPainterPath liquid;
    liquid.moveTo(70, 72);
    liquid.cubicTo(64, 92, 80, 102, 100, 102);
    liquid.cubicTo(120, 102, 136, 92, 130, 72);
    liquid.closeSubpath();
    // The liquid goes before the glass so that the outline lies over its edge. It has no outline
    // of its own, because the flame's Qt::NoPen is still in force.
    p.setBrush(QColor(0x40, 0x90, 0xE0, 170));
    p.drawPath(liquid);
    // Without this the open flask path would be filled with the liquid's blue.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
    p.drawPath(flask);
    p.setPen(QPen(Qt::white, 1.2));
    // Each entry is a centre and a radius. Only the first has to name std::tuple: it fixes the
    // element type, and the other braces convert to it.
    for (const auto& [x, y, r] : {std::tuple{92.0, 92.0, 3.0}, {104.0, 84.0, 2.5}, {98.0, 76.0, 2.0},
                                  {110.0, 94.0, 2.0}, {100.0, 40.0, 2.5}, {97.0, 28.0, 2.0}})
        p.drawEllipse(QPointF(x, y), r, r);

    // The name.
    QFont title = p.font();
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0x20, 0x50, 0x90));
    p.drawText(QRect(145, 40, 172, 50), Qt::AlignLeft | Qt::AlignVCenter, q("Tesmora"));
    const platform::StandInFont cjk = platform::CjkStandIn();
    QFont sub(cjk.family.empty() ? p.font().family() : q(cjk.family));
    sub.setPixelSize(20);
    p.setFont(sub);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.drawText(QRect(147, 92, 170, 30), Qt::AlignLeft | Qt::AlignVCenter, q("虚拟化学实验室"));
    return image;
}

TForm_about::TForm_about(QWidget* parent) : QDialog(parent)
{
    fixed_dialog(this, "Tesmora");
    // The window is painted white to match the picture's background, so no edge shows around it.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    Image1 = new QLabel(this);
    Image1->setPixmap(QPixmap::fromImage(about_picture()));
    Image1->installEventFilter(this);
    auto* version = new QLabel(q(kAboutVersion), this);
    BitBtn1 = new QPushButton(q("确定"), this);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1, 0, Qt::AlignHCenter);
    layout->addWidget(version, 0, Qt::AlignHCenter);
    layout->addWidget(BitBtn1, 0, Qt::AlignHCenter);
    setFixedSize(sizeHint());
}

// Handles presses that no child widget took, so a click on the bare background closes the box too.
void TForm_about::mousePressEvent(QMouseEvent*)
{
    accept();
}

bool TForm_about::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonPress) {
        accept();
        // Stops the press here; passed on, it could reach mousePressEvent as well and accept the
        // dialog a second time.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// --- QtLabDialogs ---------------------------------------------------------------

namespace {

// Shared by the open, save and browse dialogs. It must run before exec(), which blocks until the
// user is done.
void set_up(QFileDialog& d, const FileDialogRequest& r, bool save)
{
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    d.setWindowTitle(q(r.title));
    d.setDirectory(q(r.folder));
    d.setNameFilter(q(r.filter));
    d.setDefaultSuffix(q(r.default_suffix));
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The option is a negative one, hence the inversion: asking before an overwrite means leaving
    // it off.
    d.setOption(QFileDialog::DontConfirmOverwrite, !r.ask_overwrite);
    // A name without an extension gets the one of the filter chosen last
    // (".jpg" under the JPEG filter), not always the first filter's.
    QObject::connect(&d, &QFileDialog::filterSelected, &d, [&d](const QString& filter) {
        const std::string suffix = filter_suffix(filter.toStdString());
        // A filter that gives no suffix leaves the previous one in force.
        if (!suffix.empty())
            d.setDefaultSuffix(QString::fromStdString(suffix));
    });
}

// Gives nothing both for a cancelled dialog and for an accepted one without a selection, so
// callers have a single case to handle.
std::optional<std::string> chosen(QFileDialog& d)
{
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return std::nullopt;
    return d.selectedFiles().front().toStdString();
}

} // namespace

std::optional<std::string> QtLabDialogs::choose_file(const FileDialogRequest& request)
{
    QFileDialog d(parent_);
    // Only the two document uses open a file; any other value gets a save dialog, so a new use
    // that opens files has to be added here.
    const bool save = request.use != FileDialogUse::OpenDocument && request.use != FileDialogUse::BrowseDocument;
    set_up(d, request, save);
    return chosen(d);
}

std::optional<std::string> QtLabDialogs::browse_file(const FileDialogRequest& request,
                                                     const std::function<void(const std::string&)>& highlighted)
{
    QFileDialog d(parent_);
    set_up(d, request, false);
    // Runs while exec() is still blocking, so the caller can follow the highlighted file before
    // anything is chosen. Capturing the callback by reference is valid because the dialog is gone
    // before this function returns. The callback must not be empty, since calling an empty
    // std::function throws.
    QObject::connect(&d, &QFileDialog::currentChanged, &d,
                     [&highlighted](const QString& path) { highlighted(path.toStdString()); });
    return chosen(d);
}

bool QtLabDialogs::compile_settings(ExportWords& words)
{
    TForm10 d(words, parent_);
    return d.exec() == QDialog::Accepted;
}

std::optional<CoursewarePage> QtLabDialogs::courseware_settings(ExportWords& words)
{
    Tnetbuilder_set d(words, parent_);
    // The page is taken only after OK, when its width and height have passed their checks.
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return d.page();
}

void QtLabDialogs::lab_settings(int32_t& pic_style)
{
    TForm11 d(pic_style, app_dir_, parent_);
    // The result is not needed: OK has already written the choice into pic_style, and Cancel has
    // left it alone.
    d.exec();
}

void QtLabDialogs::about()
{
    TForm_about d(parent_);
    d.exec();
}

bool QtLabDialogs::choose_printer(QPrinter& printer)
{
    QPrintDialog d(&printer, parent_);
    // The dialog works on the caller's printer object, so the choices are in it when this returns
    // true.
    return d.exec() == QDialog::Accepted;
}

void QtLabDialogs::printer_setup(QPrinter& printer)
{
    QPageSetupDialog d(&printer, parent_);
    d.exec();
}

// --- QtLabDesktop ---------------------------------------------------------------

void QtLabDesktop::set_clipboard_text(const std::string& text)
{
    QGuiApplication::clipboard()->setText(q(text));
}

std::string QtLabDesktop::clipboard_text()
{
    return QGuiApplication::clipboard()->text().toStdString();
}

void QtLabDesktop::set_clipboard_image(const QImage& image)
{
    QGuiApplication::clipboard()->setImage(image);
}

bool QtLabDesktop::open_url(const std::string& url)
{
    // True means that the desktop accepted the request, not that the page loaded.
    return QDesktopServices::openUrl(QUrl(q(url)));
}

bool QtLabDesktop::start_program(const std::string& program, const std::vector<std::string>& args)
{
    QStringList list;
    for (const std::string& a : args)
        list << q(a);
    // The arguments go over as a list without a shell, so spaces in them need no quoting. The
    // program runs on independently, and the result says only whether it started.
    return QProcess::startDetached(q(program), list);
}

std::string QtLabDesktop::find_program(const std::string& name)
{
    // Searches the directories of the PATH and gives an empty string when the program is not
    // found.
    return QStandardPaths::findExecutable(q(name)).toStdString();
}

} // namespace tesmora::lab
