/*
 * Turns an address or a piece of HTML into the page a text browser shows, and gives the body back
 * as HTML or text. A clicked anchor goes through OnAnchor to Navigate, which asks the hook and
 * then calls Load; Load classifies the address, reads and decodes the file and hands it to
 * ShowHtml. A body put in directly enters at ShowHtml, so background, base address and picture
 * budget are reset there. A failed read returns before ShowHtml, which leaves the old page and its
 * address in place. Design mode gates editing commands, pasted HTML and the following of anchors.
 */
#include "reference/HtmlPane.h"

#include "platform/ImageFile.h"
#include "platform/TextLines.h"
#include "reference/Controllers.h"
#include "reference/PageHtml.h"
#include "reference/PageResources.h"
#include "reference/Skin.h"

#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <filesystem>

namespace tesmora::reference {

QString DecodePageBytes(const std::string& bytes)
{
    // UTF-8 is tried first because it is the stricter test: Chinese text in code page 936 rarely
    // forms valid UTF-8, while UTF-8 bytes can often be paired up as double-byte characters.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Assigning to a QString runs the decoder at once; hasError() below has nothing to report
    // until that has happened.
    QString text = utf8.decode(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError()) {
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    std::string converted;
    if (platform::Cp936ToUtf8(bytes, converted))
        return QString::fromStdString(converted);
    // Damaged bytes: show what can be shown.
    QStringDecoder lossy("GB18030");
    return lossy.isValid() ? lossy.decode(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())))
                           : QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

HtmlPane::HtmlPane(QWidget* parent) : QTextBrowser(parent)
{
    // With links not opened by the browser itself, a click only emits anchorClicked, and OnAnchor
    // can send it through the hook.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // Pages read well from the back of a classroom.
    QFont font(SongTypeface());
    font.setPointSize(12);
    document()->setDefaultFont(font);
    connect(this, &QTextBrowser::anchorClicked, this, &HtmlPane::OnAnchor);
}

HtmlPane::~HtmlPane() = default;

QVariant HtmlPane::loadResource(int type, const QUrl& name)
{
    // A relative name is resolved against the base address ShowHtml set. The budget is the one the
    // background tile has already drawn on.
    const QVariant guarded =
        PageResource(type, name.isRelative() ? document()->baseUrl().resolved(name) : name, &pictures_);
    return guarded.isValid() ? guarded : QTextBrowser::loadResource(type, name);
}

void HtmlPane::Refuse(const std::string& path, const platform::TextResult& r)
{
    failure_ = r.status == platform::TextStatus::CannotConvert ? LoadFailure::Damaged
               : r.problem == platform::FileProblem::Missing   ? LoadFailure::Missing
                                                               : LoadFailure::Unreadable;
    failureReason_ = platform::RefusalReason(path, r);
}

void HtmlPane::OnAnchor(const QUrl& url)
{
    if (designMode_)
        return;
    Navigate(url.toString(QUrl::FullyDecoded).toStdString());
}

bool HtmlPane::Navigate(const std::string& url)
{
    // "#name": a place in the page shown.
    if (!url.empty() && url.front() == '#') {
        scrollToAnchor(QString::fromStdString(url.substr(1)));
        return true;
    }
    // Cleared before the hook runs, so that after a cancelled navigation a failure seen here can
    // only come from a load the hook started itself.
    failure_ = LoadFailure::None;
    bool cancel = false;
    if (beforeNavigate)
        beforeNavigate(url, cancel);
    if (cancel)
        return false;
    return Load(url);
}

namespace {
// A folder's path (bytes) as a "file:" address ending in '/'.
QUrl FolderUrl(const std::string& folder)
{
    // The final '/' makes the last folder part of the base: "x.gif" against "/a/b/" gives
    // "/a/b/x.gif", against "/a/b" it would give "/a/x.gif".
    const QByteArray path = QByteArray::fromStdString(folder + "/");
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
}

// The folder of a file's path, as bytes, without a final '/'.
std::string FolderOf(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec)
        absolute = path;
    return absolute.parent_path().string();
}
} // namespace

void HtmlPane::ShowHtml(const QString& html, const std::string& baseFolder)
{
    // Every page starts with the whole of its pictures' budget.
    pictures_ = PictureBudget();
    // <body background='…'>: the tile is painted behind the text by the
    // pane itself, since the importer only knows colours.
    static const QRegularExpression bodyBackground(
        R"re(<body[^>]*\bbackground\s*=\s*(?:'([^']*)'|"([^"]*)"|([^\s>]+)))re",
        QRegularExpression::CaseInsensitiveOption);
    background_.clear();
    std::string backgroundFile;
    const QRegularExpressionMatch m = bodyBackground.match(html);
    if (m.hasMatch()) {
        // Only the alternative that matched has text, so joining the three captures picks it:
        // background="t.gif" gives "" + "t.gif" + "".
        const QString named = m.captured(1) + m.captured(2) + m.captured(3);
        // A "file:" address may name a folder that is not UTF-8 by %-escapes.
        backgroundFile = named.startsWith("file:", Qt::CaseInsensitive) ? LocalFileOf(QUrl(named)) : named.toStdString();
        if (!backgroundFile.empty() && backgroundFile.front() != '/' && !baseFolder.empty())
            backgroundFile = baseFolder + "/" + backgroundFile;
        background_ = QString::fromStdString(backgroundFile);
    }
    QPalette pal = viewport()->palette();
    QImage picture;
    std::string bytes;
    if (!backgroundFile.empty() && platform::ReadFileBytes(backgroundFile, bytes, kMaxPageFileBytes).ok())
        picture = DecodePagePicture(QByteArray::fromStdString(bytes), pictures_);
    // An unnamed, unreadable or undecodable tile ends as a null pixmap, and the white brush then
    // also removes the tile of the page before.
    const QPixmap tile = QPixmap::fromImage(picture);
    pal.setBrush(QPalette::Base, tile.isNull() ? QBrush(Qt::white) : QBrush(tile));
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(true);
    // Set before setHtml, because loadResource resolves the names of the page's pictures against
    // it.
    document()->setBaseUrl(baseFolder.empty() ? QUrl() : FolderUrl(baseFolder));
    setSearchPaths({QString::fromStdString(baseFolder)});
    // Tables nested deeper than a page needs are flattened: the layout's
    // work doubles with each level.
    setHtml(BoundTableNesting(html));
    // A body just put in holds no edits of the user's.
    document()->setModified(false);
}

bool HtmlPane::Load(const std::string& url)
{
    std::string path;
    failure_ = LoadFailure::None;
    failureReason_.clear();
    switch (ClassifyAddress(url, &path)) {
    case AddressKind::Blank:
        address_.clear();
        ShowHtml("<html><body></body></html>", {});
        return true;
    case AddressKind::Page: {
        std::string bytes;
        if (const platform::TextResult r = platform::ReadFileBytes(path, bytes, kMaxPageFileBytes); !r.ok()) {
            Refuse(path, r);
            return false;
        }
        const QString text = DecodePageBytes(bytes);
        const std::string folder = FolderOf(path);
        // The size test comes first: for a path under four bytes, size() - 4 would wrap round and
        // compare would throw.
        if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".txt") == 0) {
            ShowHtml("<html><body></body></html>", folder);
            // setPlainText writes with the current character format, so one left by earlier text
            // has to be cleared first.
            setCurrentCharFormat(QTextCharFormat());
            setPlainText(text);
        } else {
            ShowHtml(text, folder);
        }
        address_ = path;
        return true;
    }
    case AddressKind::Picture: {
        // A picture that is there but does not decode is damaged, not missing.
        QImage picture;
        // The decoded picture serves only as a test; the page built below names the file, and the
        // browser asks for it again through loadResource.
        if (const platform::TextResult r = platform::ReadImageFile(path, picture, kMaxPageFileBytes); !r.ok()) {
            Refuse(path, r);
            return false;
        }
        const std::filesystem::path file(path);
        // Escaped, the name can hold blanks, quotes or '#' without ending the attribute or the
        // path: "a #1.png" becomes "a%20%231.png". It is inserted by a single arg(), so its own %
        // signs are not taken as place markers.
        const QByteArray name = QByteArray::fromStdString(file.filename().string()).toPercentEncoding();
        ShowHtml(QString("<html><body><img src=\"%1\"></body></html>").arg(QString::fromLatin1(name)), FolderOf(path));
        address_ = path;
        return true;
    }
    default: failure_ = LoadFailure::Refused; return false;
    }
}

void HtmlPane::SetDesignMode(bool on)
{
    designMode_ = on;
    // setReadOnly changes the interaction flags itself, so the flags wanted, with clickable links
    // for reading, must be set after it.
    setReadOnly(!on);
    setTextInteractionFlags(on ? Qt::TextEditorInteraction : Qt::TextBrowserInteraction);
}

std::string HtmlPane::BodyInnerHtml() const { return SerializeBody(*document()); }

std::string HtmlPane::BodyInnerText() const
{
    QString text = document()->toPlainText();
    text.replace(QChar(QChar::LineSeparator), QChar('\n'));
    return text.toStdString();
}

void HtmlPane::PutBodyInnerHtml(const std::string& html)
{
    ShowHtml(QString::fromStdString(html), {});
}

void HtmlPane::PutBodyInnerText(const std::string& text)
{
    ShowHtml("<html><body></body></html>", {});
    setCurrentCharFormat(QTextCharFormat());
    setPlainText(QString::fromStdString(text));
}

void HtmlPane::ExecCommand(const std::string& command)
{
    QTextCursor cursor = textCursor();
    const QTextCharFormat current = cursor.charFormat();
    // Only the property being toggled is set in `f`, so merging leaves the rest of the formatting
    // alone. Superscript and subscript are values of one property, so each replaces the other.
    QTextCharFormat f;
    if (command == "Bold")
        f.setFontWeight(current.fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
    else if (command == "Italic")
        f.setFontItalic(!current.fontItalic());
    else if (command == "Underline")
        f.setFontUnderline(!current.fontUnderline());
    else if (command == "SuperScript")
        f.setVerticalAlignment(current.verticalAlignment() == QTextCharFormat::AlignSuperScript
                                   ? QTextCharFormat::AlignNormal
                                   : QTextCharFormat::AlignSuperScript);
    else if (command == "SubScript")
        f.setVerticalAlignment(current.verticalAlignment() == QTextCharFormat::AlignSubScript
                                   ? QTextCharFormat::AlignNormal
                                   : QTextCharFormat::AlignSubScript);
    else if (command == "Copy") {
        copy();
        return;
    } else if (command == "Paste") {
        if (designMode_)
            paste();
        return;
    } else
        return;
    if (!designMode_)
        return;
    mergeCurrentCharFormat(f);
}

void HtmlPane::insertFromMimeData(const QMimeData* source)
{
    if (designMode_ && source && source->hasHtml()) {
        // Pasted into a cell, its tables lie deeper by the tables around it.
        int around = 0;
        // Walks from the cursor's frame to the root and counts the tables. Inside a table within a
        // table it gives 2, so the pasted HTML may nest two levels less than kMaxTableNesting; max
        // keeps the rest from going below 0.
        for (QTextFrame* f = textCursor().currentFrame(); f; f = f->parentFrame())
            around += qobject_cast<QTextTable*>(f) ? 1 : 0;
        const QString pasted = QString::fromStdString(EditorBodyHtml(source->html().toStdString()));
        textCursor().insertHtml(BoundTableNesting(pasted, std::max(0, kMaxTableNesting - around)));
        ensureCursorVisible();
        return;
    }
    QTextBrowser::insertFromMimeData(source);
}

QPrinter& HtmlPane::printer()
{
    // Made on first use and kept, so what the page set-up dialog changes still holds when
    // PrintWithDialog opens later.
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void HtmlPane::PageSetup()
{
    QPageSetupDialog dialog(&printer(), this);
    dialog.exec();
}

void HtmlPane::PrintWithDialog()
{
    QPrintDialog dialog(&printer(), this);
    if (dialog.exec() == QDialog::Accepted)
        PrintTo(printer());
}

void HtmlPane::PrintTo(QPrinter& target) { document()->print(&target); }

} // namespace tesmora::reference
