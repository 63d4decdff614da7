/*
 * Builds the equation editor's window over rules_: an equation list, reactant and product grids,
 * parameter fields and the command buttons. The views and fields work on strings and grids that
 * belong to rules_, so the window keeps no equation data of its own. Buttons and list selections
 * go through run(), which calls a handler and then refreshes all widgets through pull(). Leaving
 * by cancel first asks the rules whether closing is allowed, while the OK button closes only after
 * its handler reports success.
 */
#include "lab/library/FcsEditForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "lab/library/YpEditForm.h"

namespace tesmora::lab {

TForm_fcs_edit::TForm_fcs_edit(Laboratory& lab, QWidget* parent, std::string program_dir)
    : QDialog(parent), lab_(lab), rules_(lab), program_dir_(std::move(program_dir))
{
    setWindowTitle(QStringLiteral("方程式编辑器"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    resize(611, 457);
    // The editor lives on the stack and exec() blocks, so it is gone again before the caller
    // continues.
    openYpEditor = [this] {
        TForm_yp_edit editor(lab_, this);
        editor.exec();
    };
    // The rules reach the window through this hook instead of knowing any widget. openYpEditor is
    // looked up at the time of the call, so assigning another function to it later takes effect
    // here, and emptying it makes the command do nothing.
    rules_.open_yp_editor = [this] {
        if (openYpEditor)
            openYpEditor();
    };

    list_ = new StringGridView(rules_.StringGrid1, this);
    list_->setObjectName("StringGrid1");
    list_->setColumnWidths({28, 413, 28});
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->onSelectCell = [this](int row) { run([this, row] { rules_.StringGrid1SelectCell(row); }); };
    list_->clickReselects = true;

    // Makes a button for a rules method that takes nothing and returns nothing. The method pointer
    // is captured by value because the click comes long after this constructor has returned.
    auto command = [this](const char* name, const char* caption, void (FcsEditRules::*handler)()) {
        QPushButton* b = make_button(this, name, caption);
        connect(b, &QPushButton::clicked, this, [this, handler] { run([this, handler] { (rules_.*handler)(); }); });
        return b;
    };
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(command("BitBtn9", "显示所有方程式", &FcsEditRules::BitBtn9Click));
    listButtons->addWidget(command("BitBtn13", "显示所有离子反应方程式", &FcsEditRules::BitBtn13Click));
    listButtons->addWidget(command("BitBtn14", "显示所有可逆反应方程式", &FcsEditRules::BitBtn14Click));
    listButtons->addWidget(command("BitBtn10", "根据反应物查询", &FcsEditRules::BitBtn10Click));
    listButtons->addWidget(command("BitBtn11", "根据生成物查询", &FcsEditRules::BitBtn11Click));
    listButtons->addWidget(command("BitBtn12", "根据反应物与生成物查询", &FcsEditRules::BitBtn12Click));
    listButtons->addWidget(command("BitBtn7", "打开药品编辑器", &FcsEditRules::BitBtn7Click));
    listButtons->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addWidget(list_, 1);
    top->addLayout(listButtons);

    // The view is handed back through the pointer reference, which is how reactants_ and products_
    // get set; pull() needs both.
    auto species = [this](StringGrid& g, const char* name, const char* caption, StringGridView*& view) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(qtext(caption), this));
        view = new StringGridView(g, this, true);
        view->setObjectName(name);
        view->setColumnWidths({60, 118});
        view->setMinimumWidth(200);
        box->addWidget(view, 1);
        return box;
    };
    auto* params = new QGroupBox(QStringLiteral("方程式参数："), this);
    params->setMinimumWidth(220);
    auto* form = new QFormLayout(params);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setVerticalSpacing(3);
    auto line = [&](const char* name, std::string& field) {
        auto* e = new QLineEdit(params);
        e->setObjectName(name);
        fields_.bind(e, field);
        return e;
    };
    // The combo box is editable, so the items are only suggestions and the bound string may hold
    // other text.
    auto combo = [&](const char* name, std::string& field, std::initializer_list<const char*> items) {
        auto* c = new QComboBox(params);
        c->setObjectName(name);
        c->setEditable(true);
        for (const char* i : items)
            c->addItem(qtext(i));
        fields_.bind(c, field);
        return c;
    };
    form->addRow(QStringLiteral("反应条件："), line("Edit1", rules_.Edit1));
    form->addRow(QStringLiteral("反应速度："), line("Edit2", rules_.Edit2));
    // It gets no row in the form layout, and as a child of the group box it would otherwise appear
    // in its corner. It is still bound like the other fields.
    QLineEdit* heat = line("Edit3", rules_.Edit3);
    heat->hide(); // the heat is kept, not shown
    form->addRow(QStringLiteral("平衡方式："), combo("ComboBox1", rules_.ComboBox1, {"单向", "可逆"}));
    form->addRow(QStringLiteral("平衡常数："), line("Edit5", rules_.Edit5));
    form->addRow(QStringLiteral("方程式类型："), combo("ComboBox2", rules_.ComboBox2, {"普通", "离子", "扩展"}));

    auto* middle = new QHBoxLayout;
    middle->addLayout(species(rules_.StringGrid2, "StringGrid2", "反应物：", reactants_));
    middle->addLayout(species(rules_.StringGrid3, "StringGrid3", "生成物：", products_));
    middle->addWidget(params);

    auto* editButtons = new QHBoxLayout;
    editButtons->addWidget(command("BitBtn4", "添加", &FcsEditRules::BitBtn4Click));
    editButtons->addWidget(command("BitBtn6", "删除", &FcsEditRules::BitBtn6Click));
    editButtons->addWidget(command("BitBtn5", "修改", &FcsEditRules::BitBtn5Click));
    editButtons->addWidget(command("BitBtn8", "按字母排序", &FcsEditRules::BitBtn8Click));
    QPushButton* save = make_button(this, "BitBtn1", "保存");
    connect(save, &QPushButton::clicked, this, [this] { run([this] { rules_.BitBtn1Click(); }); });
    QPushButton* ok = make_button(this, "BitBtn3", "确定");
    // BitBtn3Click returns a result, which run() cannot pass on, so it is carried out through
    // saved. The refresh happens before accept(); if the handler returns false, the dialog stays
    // open with the rules' state and focus shown.
    connect(ok, &QPushButton::clicked, this, [this] {
        bool saved = false;
        run([&] { saved = rules_.BitBtn3Click(); });
        if (saved)
            accept();
    });
    QPushButton* cancel = make_button(this, "BitBtn2", "取消");
    // reject() is virtual, so this reaches the override below and its question about closing.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    editButtons->addWidget(save);
    editButtons->addWidget(ok);
    editButtons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 3);
    layout->addLayout(middle, 2);
    layout->addLayout(editButtons);
}

void TForm_fcs_edit::run(const std::function<void()>& handler)
{
    handler();
    pull();
}

// Reloads all three grids whichever handler ran, as one command may change any of them. The focus
// comes last, once the widgets show the new state.
void TForm_fcs_edit::pull()
{
    fields_.pull();
    list_->reload();
    reactants_->reload();
    products_->reload();
    apply_focus(this, rules_.focus);
}

// The Escape key and the window's close button also end up here in a QDialog, so FormCloseQuery
// covers them as well as the cancel button. The OK button goes through accept() and is not asked.
// When the answer is false, the base class is not called and the dialog stays open.
void TForm_fcs_edit::reject()
{
    bool may_close = false;
    run([&] { may_close = rules_.FormCloseQuery(); });
    if (may_close)
        QDialog::reject();
}

void TForm_fcs_edit::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Shows that come from the window system, such as restoring a minimised window, must not run
    // FormShow again in the middle of an editing session.
    if (e->spontaneous())
        return;
    // FormShow prepares the rules before pull() copies them to the widgets; in the other order the
    // window would show the state from before this showing.
    rules_.FormShow(program_dir_);
    pull();
}

} // namespace tesmora::lab
