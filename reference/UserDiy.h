// The user's resource library on the fifth tab: the tree of packages and
// files, its pop-up menu and the main window's four buttons, the search page
// with its hit list, and the two property dialogs. The tree and the lists
// change only after the database has taken a change.
#pragma once

#include "reference/ResourceLibrary.h"

#include <QDialog>
#include <QFrame>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <functional>
#include <optional>
#include <unordered_map>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressDialog;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace tesmora::reference {

// Tressetup: title and path of a resource file.
class Tressetup : public QDialog {
    Q_OBJECT
public:
    explicit Tressetup(QWidget* parent = nullptr);
    QLineEdit* Edit1 = nullptr;     // title
    QCheckBox* CheckBox1 = nullptr; // 使用自动命名
    QLineEdit* Edit2 = nullptr;     // path
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    // OpenDialog1 (replaceable in tests); nullopt when cancelled.
    std::function<std::optional<std::string>()> chooseFile;

    void SpeedButton1Click();
    void CheckBox1Click();
    void Button1Click();
};

// Trespsetup: title of a resource package.
class Trespsetup : public QDialog {
    Q_OBJECT
public:
    explicit Trespsetup(QWidget* parent = nullptr);
    QLineEdit* Edit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

// A list box whose items that do not fit show their whole text as a hint
// laid over the item.
class TMyListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TMyListBox(QWidget* parent = nullptr) : QListWidget(parent) {}
    // The hint for a point of the viewport: the item's text when it is
    // wider than the box, "" when it fits; nullopt without an item there.
    std::optional<QString> ShowItemHint(const QPoint& pos) const;

protected:
    bool viewportEvent(QEvent* event) override;

private:
    bool fitPending_ = false;
};

// A node of the resource tree with the resource it stands for.
class ResourceNode : public QTreeWidgetItem {
public:
    explicit ResourceNode(const diyrec& r) : rec(r) {}
    diyrec rec;
    int picture = 0; // 0 closed package, 1 open package, 2 file
    void SetPicture(int index);
};

// The tree widget with the hooks the frame needs.
class ResourceTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit ResourceTreeView(QWidget* parent = nullptr);
    using QTreeWidget::itemFromIndex;
    std::function<void(int key)> keyUp;
    // The column as wide as its widest shown title, and at least as wide as
    // the pane: deep titles bring a scroll bar instead of being cut, and a
    // selected row is marked across the pane.
    void FitColumn();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    bool fitPending_ = false;
};

// Tuserdiy.
class Tuserdiy : public QFrame {
    Q_OBJECT
public:
    explicit Tuserdiy(QWidget* parent = nullptr);

    // What the main window gives the frame.
    db::Connection* db = nullptr;
    Tressetup* ressetup = nullptr;
    Trespsetup* respsetup = nullptr;
    std::function<void(const std::string& path)> navigate; // opens a file in the pane
    // After a delete: the paths of the files whose entries went.
    std::function<void(const std::vector<std::string>& paths)> removed;
    QToolButton* SpeedButton23 = nullptr;                  // new package
    QToolButton* SpeedButton24 = nullptr;                  // delete package
    QToolButton* SpeedButton27 = nullptr;                  // add file
    QToolButton* SpeedButton28 = nullptr;                  // delete file
    std::function<int(QDialog&)> runModal;

    QTabWidget* PageControl1 = nullptr;
    ResourceTreeView* TreeView1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* mi_addfile = nullptr;
    QAction* mi_delfile = nullptr;
    QAction* mi_modifile = nullptr;
    QAction* mi_newpkg = nullptr;
    QAction* mi_delpkg = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QCheckBox* CheckBox1 = nullptr; // 仅在标题中查找
    QCheckBox* CheckBox2 = nullptr; // 查找内容完全匹配
    TMyListBox* MyListBox1 = nullptr;
    // The progress of the last content search over many files (or null).
    QProgressDialog* progress = nullptr;

    void LoadResourceTree();
    void ClearResourceTree();
    static bool IsPackageNode(const QTreeWidgetItem* node);
    ResourceNode* SelectedNode() const;
    ResourceNode* RootNode() const;
    std::string AutoResourceTitle(const QTreeWidgetItem* parent, int kind) const;
    void UpdateDiyActions(bool fileSelected);
    void RememberSearchText();
    int SearchResources(const std::string& text, bool titleOnly, bool exact);

    void mi_newpkgClick();
    void mi_addfileClick();
    void mi_delfileClick();
    void mi_delpkgClick();
    void mi_modifileClick();
    void TreeView1Change(QTreeWidgetItem* node);
    void TreeView1Click();
    void TreeView1Edited(ResourceNode* node, const QString& text);
    void TreeView1KeyUp(int key);
    void Button1Click();
    void MyListBox1Click(int row);

    // A content search over more files than this shows its progress.
    static constexpr int kProgressFiles = 200;

private:
    void AddResource(int kind);
    void DeleteSelected(bool file);
    void AddResourceNode(const diyrec& rec);
    void OpenSelected();
    void ReloadAfterGone();
    bool loading_ = false;
    std::vector<diyrec> hits_;
};

} // namespace tesmora::reference
