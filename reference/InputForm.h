// The data-entry dialog: element texts, chemicals, and the two link pages
// (building links, managing them). The frames are thin over the models of
// DataEntry.h.
#pragma once

#include "reference/DataEntry.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QFrame>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableView;
class QToolButton;

namespace tesmora::reference {

// TeleinfoFrame: the texts of an element.
class TeleinfoFrame : public QFrame {
    Q_OBJECT
public:
    explicit TeleinfoFrame(db::Connection& db, QWidget* parent = nullptr);
    EleInfoEntryModel model;

    QComboBox* ComboBox1 = nullptr;
    QPlainTextEdit* Memo4 = nullptr; // 描述
    QPlainTextEdit* Memo1 = nullptr; // 元素来源
    QPlainTextEdit* Memo2 = nullptr; // 元素用途
    QLineEdit* Edit1 = nullptr;      // 发现人
    QLineEdit* Edit2 = nullptr;      // 发现时间
    QPlainTextEdit* Memo3 = nullptr; // 发现过程
    QLineEdit* Edit3 = nullptr;      // 命名由来
    QPushButton* Button1 = nullptr;
    std::vector<QToolButton*> symbolButtons; // SpeedButton1 … SpeedButton12

    void ResetElementEntry();
    // Another element chosen: unsaved texts of the element shown are asked
    // about first (是 stores them, 否 drops them, 取消 stays on it).
    void ComboBox1Change();
    void Button1Click();
    // Whether the fields hold texts not stored (they are read first).
    bool Modified();
    // Before the dialog closes: the same question; true to go on.
    bool ConfirmLeave();
    // After a store: the element's number, and whether its row was added.
    std::function<void(const std::string& key, bool added)> stored;
    // A field was changed by the user.
    std::function<void()> edited;
    // A symbol button: its caption at the caret of the memo that last had
    // the focus; nothing while an edit field, the list or the button had it.
    void MySpeedButtonClick(const QString& symbol);
    // The memo that receives symbols (none: nullptr).
    QPlainTextEdit* targetMemo() const { return target_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Pull();
    void Push();
    // Runs a store of the model (`advance`: Button1Click, else Store) and
    // tells `stored`.
    StoreResult StoreShown(bool advance);
    db::Connection& db_;
    bool pushing_ = false;
    QPlainTextEdit* target_ = nullptr;
    QString pending_;
};

// TcheminfoFrame: a chemical's name, formula and information.
class TcheminfoFrame : public QFrame {
    Q_OBJECT
public:
    explicit TcheminfoFrame(db::Connection& db, QWidget* parent = nullptr);
    ChemInfoEntryModel model;

    QLineEdit* Edit1 = nullptr;      // 化学药品名
    QLineEdit* Edit2 = nullptr;      // 分子表达式
    QPlainTextEdit* Memo1 = nullptr; // 药品资料
    QPushButton* Button1 = nullptr;
    std::vector<QToolButton*> symbolButtons; // SpeedButton1 … SpeedButton11

    // Leaving the name box. When another stored chemical is named while the
    // formula or text holds unsaved edits, they are asked about first: 是
    // stores them for the chemical they were made for, 否 drops them, 取消
    // puts that chemical's name back.
    void Edit1Exit();
    void Button1Click();
    bool Modified();
    // Before the dialog closes: unsaved edits are asked about; true to go on.
    bool ConfirmLeave();
    // After a store: the chemical's name, and whether it was added.
    std::function<void(const std::string& key, bool added)> stored;
    // A field was changed by the user.
    std::function<void()> edited;
    // The symbol pressed down ("" none): every key typed into Memo1 gives it.
    const QString& pendingSymbol() const { return pending_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MySpeedButtonClick(QToolButton* button);
    void Pull();
    void Push();
    // Stores the fields under `name` and tells `stored`.
    StoreResult StoreAs(const std::string& name);
    db::Connection& db_;
    bool pushing_ = false;
    QString pending_;
};

// Tlinksname: the common link names, one a line.
class Tlinksname : public QDialog {
    Q_OBJECT
public:
    explicit Tlinksname(QWidget* parent = nullptr);
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

// Tele2chemFrame: builds links between the entries chosen on both sides.
class Tele2chemFrame : public QFrame {
    Q_OBJECT
public:
    explicit Tele2chemFrame(db::Connection& db, QWidget* parent = nullptr);
    LinkBuilderModel model;
    // Shows a dialog modally (replaceable in tests).
    std::function<int(QDialog&)> runModal;

    QComboBox* ComboBox2 = nullptr; // left kind
    QListWidget* StringGrid1 = nullptr;
    QComboBox* ComboBox1 = nullptr; // link name
    QComboBox* ComboBox3 = nullptr; // right kind
    QListWidget* StringGrid2 = nullptr;
    QPushButton* SpeedButton3 = nullptr; // 常用链接名称
    QPushButton* SpeedButton1 = nullptr; // 建立单向链接
    QPushButton* SpeedButton2 = nullptr; // 建立双向链接
    QStatusBar* StatusBar1 = nullptr;
    Tlinksname* linksname = nullptr;

    void InitLinkEntry();
    void ComboBox2Change();
    void ComboBox3Change();
    void StringGrid1Click(int row);
    void StringGrid2Click(int row);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();

private:
    void ShowGrids();
    void ShowLinkNames();
    db::Connection& db_;
};

// The data module's `links` as the manager's grid shows it: the name and the
// display texts of both ends.
class LinksTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LinksTableModel(const LinksManagerModel& links, QObject* parent = nullptr)
        : QAbstractTableModel(parent), links_(links)
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void Reload();

private:
    const LinksManagerModel& links_;
};

// TlinksmanagerFrame: renames, deletes and filters links.
class TlinksmanagerFrame : public QFrame {
    Q_OBJECT
public:
    explicit TlinksmanagerFrame(db::Connection& db, QWidget* parent = nullptr);
    LinksManagerModel model;

    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr; // 修改链接名称
    QPushButton* Button2 = nullptr; // 删除当前记录
    QPushButton* Button3 = nullptr; // 检索链接名称
    QTableView* DBGrid1 = nullptr;

    // Closes and opens `links` again.
    void Reopen();
    void DBGrid1DblClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    void Show();
    db::Connection& db_;
    LinksTableModel* table_ = nullptr;
};

// TinputForm: the data-entry dialog.
class TinputForm : public QDialog {
    Q_OBJECT
public:
    explicit TinputForm(db::Connection& db, QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QTabWidget* PageControl2 = nullptr;
    TeleinfoFrame* eleinfoFrame1 = nullptr;
    TcheminfoFrame* cheminfoFrame1 = nullptr;
    Tele2chemFrame* ele2chemFrame1 = nullptr;
    TlinksmanagerFrame* linksmanagerFrame1 = nullptr;

    // A fresh element list and empty element fields, and a fresh link page.
    void FormShow();
    void PageControl2Change();
    // Closing (the window's X, Esc): unsaved element or chemical texts are
    // asked about first; 取消 keeps the dialog open.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace tesmora::reference
