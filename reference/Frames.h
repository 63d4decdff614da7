// The frames of factshelf's main window: the periodic table, the element
// search and the three lookup frames, the three name lists and the page pane.
// Each is a thin widget over its plain controller.
#pragma once

#include "reference/Controllers.h"
#include "reference/HtmlPane.h"
#include "reference/Skin.h"

#include <QFrame>
#include <QImage>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;

namespace tesmora::reference {

// The font of the frames' texts ("宋体" at the given pixel size).
QFont SongFont(int pixelSize);

// The widget with its object name and the dialogs' font.
template <typename W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(name);
    widget->setFont(SongFont(12));
    return widget;
}

// A hint that shows `text` as it stands (names and hit lines may look like
// markup); "" stays "".
QString PlainToolTip(const QString& text);

// The picture of the periodic table; a click anywhere reports its position.
class TableImage : public QWidget {
    Q_OBJECT
public:
    explicit TableImage(QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    std::function<void(int x, int y)> mouseDown;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QImage picture_;
};

// Frame31: the periodic table with its colour legend.
class TFrame3 : public QFrame {
    Q_OBJECT
public:
    explicit TFrame3(QWidget* parent = nullptr);
    TableImage* Image1 = nullptr;
    std::vector<QLabel*> legendLabels;
    void SetLegendVisible(bool visible);
};

// Frame61 and the three lookup frames: range, match kind, text, the search
// button, the hit list and a status line.
class SearchFrame : public QWidget {
    Q_OBJECT
public:
    SearchFrame(int category, QWidget* parent = nullptr);
    SearchFrameModel model;

    QComboBox* ComboBox1 = nullptr; // range
    QComboBox* ComboBox2 = nullptr; // match kind
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // Runs the search on `db` and shows its lines.
    void Button1Click(db::Connection& db);
    void ShowHits(const std::vector<std::string>& lines);
    // The clicked line ("" when none).
    std::string CurrentLine() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// ChemicalSort1, conceptsort1, chemicsort1: a filter box and the names.
class NameListFrame : public QWidget {
    Q_OBJECT
public:
    NameListFrame(NameListKind kind, QWidget* parent = nullptr);
    NameListModel model;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QListWidget* ListBox1 = nullptr;

    // Shows the model's filter text (without refilling) and names.
    void Sync();
};

// Frame11: the page pane.
class TFrame1 : public QFrame {
    Q_OBJECT
public:
    explicit TFrame1(QWidget* parent = nullptr);
    HtmlPane* CppWebBrowser1 = nullptr;
};

} // namespace tesmora::reference
