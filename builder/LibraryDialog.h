// The model library: the chooser of structure files in the folder "模型"
// (TForm8), the progress window of the library loader (TForm7), the about
// box (TAbout) and the model library command, which shows up to four
// ready-made structures side by side in place of the edited model.
#pragma once

#include "builder/MainWindowModel.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QListWidget;
class QProgressBar;

namespace tesmora::builder {

inline constexpr int kLibraryChoiceMax = 4;

// What TForm8 does, without the widget.
class LibraryChooser {
public:
    // `programDir` with its trailing '/'.
    explicit LibraryChooser(std::string programDir);

    // ProgramDir + "模型".
    const std::string& LibraryFolder() const { return folder_; }
    // The files of the library folder in list order (by name), hidden ones
    // (whose names start with '.') left out.
    std::vector<std::string> ListFiles() const;

    // The dialog is shown: not accepted, the paths of the previous choice
    // reset to the folder.
    void Show();
    // "确定" and a double click, with the names of the selected list items in
    // list order: takes the first four, then checks every chosen file; a file
    // whose first line is not 2107 is refused ("文件的格式不正确，无法打开")
    // and nothing changes (the dialog stays open). Answers whether the
    // choice was accepted.
    bool Confirm(const std::vector<std::string>& selectedNames);
    // "取消".
    void Cancel() { accepted_ = false; }

    bool Accepted() const { return accepted_; }
    int SelectedCount() const { return count_; }
    const std::array<std::string, kLibraryChoiceMax>& SelectedPaths() const { return paths_; }
    std::vector<std::string> ChosenPaths() const;
    // The window caption of an accepted choice: "Tesmora--Quintar-[", then
    // "-" and each path, then "-]".
    std::string Caption() const;

private:
    std::string base_;
    std::string folder_;
    std::array<std::string, kLibraryChoiceMax> paths_;
    int count_ = 0;
    bool accepted_ = false;
};

// The model library command. `choose` shows the chooser and answers the
// accepted chooser (nullptr when it was not confirmed); `showProgress` shows
// the progress window with its text when the files were read. The save
// prompt may stop it. Answers whether the library was shown.
bool RunLibraryCommand(MainWindowModel& model, const std::function<const LibraryChooser*()>& choose,
                       const std::function<void(const std::string& text)>& showProgress = {});

// "模型": the file list of the library folder, several files selectable.
class TForm8 : public QDialog {
    Q_OBJECT
public:
    explicit TForm8(const std::string& programDir, QWidget* parent = nullptr);

    LibraryChooser& chooser() { return chooser_; }
    QListWidget* fileList() const { return list_; }
    QAbstractButton* okButton() const { return ok_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    // Lists the folder again (the show does this).
    void Refresh();
    // "确定" / a double click.
    void Confirm();

protected:
    void showEvent(QShowEvent* e) override;

private:
    LibraryChooser chooser_;
    QListWidget* list_ = nullptr;
    QAbstractButton* ok_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
};

// "打开进度": a label and a bar from 0 to 10, shown modeless by the library
// loader. The bar is repainted only when its position changes; closing the
// window resets it.
class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);

    QLabel* label() const { return label_; }
    QProgressBar* progress() const { return progress_; }
    void SetText(const std::string& text);
    void SetPosition(int position);
    // How often the bar was repainted for a position change.
    int Repaints() const { return repaints_; }
    // The progress reports of the library builder, shown in this window.
    LibraryProgress Reporter();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QLabel* label_ = nullptr;
    QProgressBar* progress_ = nullptr;
    int repaints_ = 0;
};

// "关于Tesmora--Quintar": the about picture with the build label; a click
// or any key closes it.
class TAbout : public QDialog {
    Q_OBJECT
public:
    explicit TAbout(QWidget* parent = nullptr);
    QAbstractButton* closeButton() const { return button_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QAbstractButton* button_ = nullptr;
};

} // namespace tesmora::builder
