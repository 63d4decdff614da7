// The field editors' frames: a record chooser on the left, the formatting
// tool bar and a page pane in design mode. The chemicals, concepts and
// chemists editors share one frame class; the element editor has its own.
// The work is done by the plain models of FieldEditors.h.
#pragma once

#include "reference/FieldEditors.h"
#include "reference/HtmlPane.h"

#include <QFrame>
#include <QValidator>

#include <functional>
#include <map>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace tesmora::reference {

// Accepts a text only while it fits into `max` bytes of code page 936.
class Cp936LengthValidator : public QValidator {
public:
    Cp936LengthValidator(size_t max, QObject* parent) : QValidator(parent), max_(max) {}
    State validate(QString& input, int& pos) const override;

private:
    size_t max_;
};

// The document of an editor's pane. A body is taken in as a save would
// store it, so that the editor shows what it stores.
class PaneDocument : public EditorDocument {
public:
    explicit PaneDocument(HtmlPane& pane) : pane_(pane) {}
    void PutBodyInnerHtml(const std::string& html) override { WebBPutBodyInnerHtml(pane_, EditorBodyHtml(html)); }
    std::string BodyInnerHtml() const override;

private:
    HtmlPane& pane_;
};

// Panel5: the eight buttons of an editor's tool bar ("粗体" … "粘贴" run
// their command on the pane, "保存修改" at the right end runs `save`).
class EditorToolBar : public QWidget {
    Q_OBJECT
public:
    EditorToolBar(HtmlPane& pane, std::function<void()> save, QWidget* parent);
    // SpeedButton1 … SpeedButton8.
    QToolButton* SpeedButton(int n) const { return buttons_.at(n); }

private:
    std::map<int, QToolButton*> buttons_;
};

// TChemModiFrame, TConceptModiFrame, TchemicModiFrame.
class TFieldModiFrame : public QFrame {
    Q_OBJECT
public:
    TFieldModiFrame(EditorKind kind, QWidget* parent = nullptr);
    FieldEditorModel model;
    // The data module's connection; set once the database is open.
    db::Connection* db = nullptr;

    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLabel* Label3 = nullptr;        // not in the concepts editor
    QListWidget* ListBox2 = nullptr; // not in the concepts editor
    EditorToolBar* Panel5 = nullptr;
    HtmlPane* CppWebBrowser1 = nullptr;

    void EnableDesignMode();
    void FillNameList(const std::string& filter);
    void LoadFieldValue();
    void Edit1Change(const QString& text);
    void ListBox1Click(int row);
    void ListBox2Click(int row);
    // Saves; true when the field was written.
    bool SpeedButton4Click();
    // Shows the model's name box and name list.
    void Sync();

    // Whether the pane holds edits of the loaded field not yet saved.
    bool Modified() const;
    // Before another record or field is loaded, or the editor is put away:
    // with unsaved edits, asks "是否保存对“<field>”的修改？" (是 saves, 否
    // drops them, 取消 stays). True to go on.
    bool ConfirmLeave();
    // After each save: the category (1 chemicals, 2 concepts, 3 chemists)
    // and the name of the record written.
    std::function<void(int category, const std::string& key)> saved;

private:
    std::unique_ptr<PaneDocument> document_;
};

class TChemModiFrame : public TFieldModiFrame {
    Q_OBJECT
public:
    explicit TChemModiFrame(QWidget* parent = nullptr) : TFieldModiFrame(EditorKind::Chemicals, parent) {}
};

class TConceptModiFrame : public TFieldModiFrame {
    Q_OBJECT
public:
    explicit TConceptModiFrame(QWidget* parent = nullptr) : TFieldModiFrame(EditorKind::Concepts, parent) {}
};

class TchemicModiFrame : public TFieldModiFrame {
    Q_OBJECT
public:
    explicit TchemicModiFrame(QWidget* parent = nullptr) : TFieldModiFrame(EditorKind::Chemists, parent) {}
};

// TEleModiFrame: the texts of the element the main window shows.
class TEleModiFrame : public QFrame {
    Q_OBJECT
public:
    explicit TEleModiFrame(QWidget* parent = nullptr);
    EleModiModel model;
    db::Connection* db = nullptr;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr; // "第n号元素" and the name, read-only
    QLabel* Label2 = nullptr;
    QListWidget* ListBox1 = nullptr;
    EditorToolBar* Panel5 = nullptr;
    HtmlPane* CppWebBrowser1 = nullptr;

    void EditElement(int n);
    void LoadSelectedField();
    void ListBox1Click(int row);
    bool SpeedButton4Click();

    // As the family's: unsaved edits, and the question before they go.
    bool Modified() const;
    bool ConfirmLeave();
    // After each save: category 0 and the element's number.
    std::function<void(int category, const std::string& key)> saved;

private:
    std::unique_ptr<PaneDocument> document_;
};

} // namespace tesmora::reference
