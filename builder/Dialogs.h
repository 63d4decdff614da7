// The small forms of molforge that the start-up creates once: the splash,
// the save prompt and the halogen picker here; the environment settings
// (TForm2), the model library, progress window and about box (TForm8,
// TForm7, TAbout) and the precision dialog (TForm9) in their own headers.
#pragma once

#include "builder/LibraryDialog.h"
#include "builder/MainWindowModel.h"
#include "builder/SettingsDialog.h"
#include "scene/PrecisionDialog.h"

#include <QDialog>
#include <QSplashScreen>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QToolButton;

namespace tesmora::builder {

class TSplash : public QSplashScreen {
    Q_OBJECT
public:
    TSplash();
};

// "是否保存当前文件？" with "是", "否" and "取消".
class TSaveFileForm : public QDialog {
    Q_OBJECT
public:
    explicit TSaveFileForm(QWidget* parent = nullptr);

    // Saves the document for "是"; answers false when the user cancelled the
    // save dialog of an untitled document (the asking command stops).
    std::function<bool()> saveDocument;

    // Shows the prompt modally and answers it; closing it is "取消".
    SaveChoice Ask();

    // The buttons, for tests.
    QToolButton* yesButton() const { return yes_; }
    QToolButton* noButton() const { return no_; }
    QToolButton* cancelButton() const { return cancel_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Choose(SaveChoice c);
    std::optional<SaveChoice> choice_;
    QToolButton* yes_ = nullptr;
    QToolButton* no_ = nullptr;
    QToolButton* cancel_ = nullptr;
};

// The halogen picker: four buttons beside the halogen tool.
class TForm6 : public QWidget {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);

    // A halogen was chosen (kGroupF .. kGroupI).
    std::function<void(GroupKind)> onChoose;
    // The picker closed.
    std::function<void()> onClosed;

    QToolButton* button(int i) const { return buttons_[i]; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QToolButton* buttons_[4] = {};
};

} // namespace tesmora::builder
