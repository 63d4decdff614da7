// The page pane of factshelf: a rich-text browser over Qt's own HTML
// importer (no web engine, no scripts, nothing fetched from outside). Every
// navigation, a clicked anchor or the program's own, passes the
// before-navigate hook, which may cancel it. Files are read and decoded here
// and loaded at once, so a navigation has finished when the call returns.
//
// Design mode makes the document editable for the field editors; the body's
// HTML is written by the body writer of HtmlBody.h.
#pragma once

#include "platform/TextLines.h"
#include "reference/HtmlBody.h"
#include "reference/PageResources.h"

#include <QPrinter>
#include <QTextBrowser>

#include <functional>
#include <memory>
#include <string>

class QTextDocument;

namespace tesmora::reference {

class HtmlPane : public QTextBrowser {
    Q_OBJECT
public:
    explicit HtmlPane(QWidget* parent = nullptr);
    ~HtmlPane() override;

    // The before-navigate hook: called with every address before it is
    // loaded; setting `cancel` stops that navigation (the hook may start
    // another one). Unset, every navigation proceeds.
    std::function<void(const std::string& url, bool& cancel)> beforeNavigate;

    // Navigates to an address: "" and "about:blank" give a blank page; a
    // local path (or file:// address) of a page, text file or picture is
    // read and shown (only a regular file of at most kMaxPageFileBytes, as
    // every picture in a page); "#name" scrolls to that place in the page
    // shown. False when the hook cancelled or the file could not be read
    // (the page shown stays).
    bool Navigate(const std::string& url);
    // Loads without the hook (the hook's own redirections).
    bool Load(const std::string& url);
    // Why the last Load failed, and for a file that is there but could not
    // be read its reason in the user's words ("这是一个文件夹" ...).
    enum class LoadFailure { None, Missing, Unreadable, Damaged, Refused };
    LoadFailure loadFailure() const { return failure_; }
    const std::string& failureReason() const { return failureReason_; }
    // The address shown ("" for a blank page).
    const std::string& address() const { return address_; }

    // ---- Document helpers ----
    // The pane always holds a document.
    bool HasDocument() const { return true; }
    void EmptyPage() { Load("about:blank"); }
    void SetDesignMode(bool on);
    bool designMode() const { return designMode_; }
    // The body's content as compact HTML, and its visible text.
    std::string BodyInnerHtml() const;
    std::string BodyInnerText() const;
    void PutBodyInnerHtml(const std::string& html);
    void PutBodyInnerText(const std::string& text);
    // "Bold", "Italic", "Underline", "SuperScript", "SubScript", "Copy",
    // "Paste" on the selection; other names do nothing.
    void ExecCommand(const std::string& command);

    // Printing: the page set-up and print dialogs, and printing to a
    // printer (or a PDF file) without a dialog.
    void PageSetup();
    void PrintWithDialog();
    void PrintTo(QPrinter& printer);
    QPrinter& printer();

    // The tiled page background named by the document's <body background>.
    const QString& backgroundPicture() const { return background_; }
    // What the pictures of the page shown have used of their pixels.
    const PictureBudget& pictureBudget() const { return pictures_; }

protected:
    // Pictures of a page come through PageResource only.
    QVariant loadResource(int type, const QUrl& name) override;
    // Pasted HTML comes into an editor as a save would store it, so that
    // the editor shows only what it can store.
    void insertFromMimeData(const QMimeData* source) override;

private:
    void OnAnchor(const QUrl& url);
    // `baseFolder`: the bytes of the folder's path, without a final '/'.
    void ShowHtml(const QString& html, const std::string& baseFolder);
    void Refuse(const std::string& path, const platform::TextResult& r);

    std::string address_;
    LoadFailure failure_ = LoadFailure::None;
    std::string failureReason_;
    bool designMode_ = false;
    QString background_;
    PictureBudget pictures_;
    std::unique_ptr<QPrinter> printer_;
};

// Decodes a page or text file: UTF-8 when the bytes are valid UTF-8 (a
// byte-order mark is dropped), else code page 936.
QString DecodePageBytes(const std::string& bytes);

// The helper functions by which the editors reach a pane.
inline bool WebBCheckInit(HtmlPane& pane) { return pane.HasDocument(); }
inline void WebBEmptyPage(HtmlPane& pane) { pane.EmptyPage(); }
inline void WebBSetDesignMode(HtmlPane& pane, bool on) { pane.SetDesignMode(on); }
inline bool WebBGetBodyInnerHtml(HtmlPane& pane, std::string& text) { text = pane.BodyInnerHtml(); return true; }
inline bool WebBGetBodyInnerText(HtmlPane& pane, std::string& text) { text = pane.BodyInnerText(); return true; }
inline bool WebBPutBodyInnerHtml(HtmlPane& pane, const std::string& text) { pane.PutBodyInnerHtml(text); return true; }
inline bool WebBPutBodyInnerText(HtmlPane& pane, const std::string& text) { pane.PutBodyInnerText(text); return true; }
inline void WebBExecCommand(HtmlPane& pane, const std::string& command) { pane.ExecCommand(command); }

} // namespace tesmora::reference
