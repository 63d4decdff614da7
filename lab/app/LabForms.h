// The small dialogs of the laboratory window and the desktop side of its
// commands: the compile settings (TForm10), the web courseware settings
// (Tnetbuilder_set), the laboratory settings with the two picture sets'
// previews (TForm11), the about box (TForm_about); the file dialogs
// (non-native, so that browse-open sees every highlighted file), the
// printer dialogs, the clipboard, the URL handler and outside programs.
#pragma once

#include <QDialog>
#include <QImage>

#include <string>

#include "lab/app/LabCommands.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace tesmora::lab {

inline constexpr const char* kAboutVersion = "版本 3.0 Build 20030918";

// "编译设置": full screen or with a tool bar.
class TForm10 : public QDialog {
public:
    TForm10(ExportWords& words, QWidget* parent = nullptr);
    QRadioButton* RadioButton1; // "编译成有工具栏方式"
    QRadioButton* RadioButton2; // "编译成全屏方式"
    QPushButton* BitBtn1;       // "确定"
    QPushButton* BitBtn2;       // "取消"
    void BitBtn1Click();

private:
    ExportWords& words_;
};

// "网络课件设置": the page's texts, the viewer's size and the tool bar.
class Tnetbuilder_set : public QDialog {
public:
    Tnetbuilder_set(ExportWords& words, QWidget* parent = nullptr);
    QLineEdit* Edit1;      // "网页标题:"
    QPlainTextEdit* Memo1; // "课件简介:"
    QLineEdit* Edit2;      // "课件作者:"
    QLineEdit* Edit3;      // "宽度:"
    QLineEdit* Edit4;      // "高度:"
    QRadioButton* RadioButton1; // "带有工具栏"
    QRadioButton* RadioButton2; // "全屏方式"
    QPushButton* Button1;  // "确定"
    QPushButton* Button2;  // "取消"
    // Checks the sizes (a message and the focus on the field when one is
    // wrong, the dialog stays open), then keeps the settings and closes.
    void Button1Click();
    const CoursewarePage& page() const { return page_; }

private:
    ExportWords& words_;
    CoursewarePage page_;
};

// "实验室设置": the picture set, each with a beaker of that set.
class TForm11 : public QDialog {
public:
    // `app_dir`: where the two sets' pictures lie (res/white and res).
    TForm11(int32_t& pic_style, const std::string& app_dir, QWidget* parent = nullptr);
    QRadioButton* RadioButton1; // "黑白贴图"
    QRadioButton* RadioButton2; // "光影贴图"
    QLabel* Image1;             // the black-and-white beaker
    QLabel* Image2;             // the shaded beaker
    QPushButton* BitBtn1;       // "确定"
    QPushButton* BitBtn2;       // "取消"
    void BitBtn1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int32_t& pic_style_;
};

// The about box: the program's picture, its version and "确定"; a click
// anywhere closes it.
class TForm_about : public QDialog {
public:
    explicit TForm_about(QWidget* parent = nullptr);
    QLabel* Image1;
    QPushButton* BitBtn1;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The about box's picture, drawn here: a flask over a lamp flame with
// bubbles rising, and the program's name.
QImage about_picture();

// The dialogs as the window shows them, owned by `parent`.
class QtLabDialogs : public LabDialogs {
public:
    QtLabDialogs(QWidget* parent, std::string app_dir) : parent_(parent), app_dir_(std::move(app_dir)) {}
    std::optional<std::string> choose_file(const FileDialogRequest& request) override;
    std::optional<std::string> browse_file(const FileDialogRequest& request,
                                           const std::function<void(const std::string&)>& highlighted) override;
    bool compile_settings(ExportWords& words) override;
    std::optional<CoursewarePage> courseware_settings(ExportWords& words) override;
    void lab_settings(int32_t& pic_style) override;
    void about() override;
    bool choose_printer(QPrinter& printer) override;
    void printer_setup(QPrinter& printer) override;

private:
    QWidget* parent_;
    std::string app_dir_;
};

// The desktop through Qt: the application's clipboard, QDesktopServices,
// QProcess (never a shell) and the PATH.
class QtLabDesktop : public LabDesktop {
public:
    void set_clipboard_text(const std::string& text) override;
    std::string clipboard_text() override;
    void set_clipboard_image(const QImage& image) override;
    bool open_url(const std::string& url) override;
    bool start_program(const std::string& program, const std::vector<std::string>& args) override;
    std::string find_program(const std::string& name) override;
};

} // namespace tesmora::lab
