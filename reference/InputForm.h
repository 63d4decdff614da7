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
    void ComboBox1Change();
    void Button1Click();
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
    db::Connection& db_;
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

    void Edit1Exit();
    void Button1Click();
    // The symbol pressed down ("" none): every key typed into Memo1 gives it.
    const QString& pendingSymbol() const { return pending_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MySpeedButtonClick(QToolButton* button);
    void Pull();
    void Push();
    db::Connection& db_;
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

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace tesmora::reference
