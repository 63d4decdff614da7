/*
 * Puts a tabbed dialog over rules_ and keeps the widgets and that object in step. Page widgets are
 * built once, from the page table, and their text fields are bound to strings inside rules_.pages.
 * A user action goes through run(), which calls one handler of rules_ and then pull(), which
 * copies the resulting state back to the tabs, radio buttons, fields and grids. Since pull()
 * itself triggers widget signals, the pulling_ flag keeps those from being taken for user actions.
 * Each showing started by the program resets the rules first and pulls afterwards.
 */
#include "lab/library/AddYpForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "lab/library/VesselRules.h"

namespace tesmora::lab {

TForm5::TForm5(Laboratory& lab, QWidget* parent) : QDialog(parent), rules_(lab)
{
    setWindowTitle(QStringLiteral("添加药品"));
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("PageControl1");
    for (int p = 0; p < kAddYpPages; ++p)
        tabs_->addTab(buildPage(p), qtext(add_yp_page_info(p).caption));
    // pull() calls setCurrentIndex, which emits this signal too; with pulling_ set, only a change
    // that does not come from pull() is written to the rules.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int p) {
        if (!pulling_)
            rules_.active = p;
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* add = make_button(this, "BitBtn1", "添加");
    QPushButton* close = make_button(this, "BitBtn2", "关闭");
    buttons->addWidget(add);
    buttons->addWidget(close);
    connect(add, &QPushButton::clicked, this, [this] { run([this] { rules_.BitBtn1Click(); }); });
    // Closing has nothing to undo, because each press of the add button has already delivered its
    // amounts.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);
    resize(520, 330);
}

QWidget* TForm5::buildPage(int p)
{
    const AddYpPageInfo& info = add_yp_page_info(p);
    AddYpPageState& state = rules_.pages[static_cast<size_t>(p)];
    PageWidgets& w = widgets_[static_cast<size_t>(p)];
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet%1").arg(p + 1));

    auto* grid = new StringGridView(state.grid, page);
    grid->setObjectName(info.grid);
    grid->setColumnWidths({35, 150, 107});
    grid->onSelectCell = [this, p](int row) { run([this, p, row] { rules_.select_row(p, row); }); };
    grids_[static_cast<size_t>(p)] = grid;

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("药品名称"), page));
    auto* nameRow = new QHBoxLayout;
    auto* name = new QLineEdit(page);
    name->setObjectName(info.name_field);
    fields_.bind(name, state.name);
    connect(name, &QLineEdit::returnPressed, this, [this, p] { run([this, p] { rules_.name_enter(p); }); });
    auto* find = new QToolButton(page);
    find->setObjectName(QStringLiteral("SpeedButton%1").arg(p + 1));
    find->setText(QStringLiteral("查找"));
    connect(find, &QToolButton::clicked, this, [this, p] { run([this, p] { rules_.find_button(p); }); });
    nameRow->addWidget(name, 1);
    nameRow->addWidget(find);
    side->addLayout(nameRow);

    auto* amounts = new QGridLayout;
    int row = 0;
    // This page gets the concentration row above its table fields, so the layout row and the field
    // index k differ here: the volume is field 0 but sits in row 1.
    if (p == static_cast<int>(AddYpPage::Solution)) {
        amounts->addWidget(new QLabel(QStringLiteral("物质的量浓度"), page), row, 0);
        auto* c = new QLineEdit(page);
        c->setObjectName("Edit19");
        fields_.bind(c, rules_.Edit19);
        amounts->addWidget(c, row, 1);
        amounts->addWidget(new QLabel(QStringLiteral("mol/L"), page), row, 2);
        ++row;
    }
    for (size_t k = 0; k < info.fields.size(); ++k) {
        const AddYpField& f = info.fields[k];
        auto* radio = new QRadioButton(qtext(f.radio_caption), page);
        radio->setObjectName(f.radio);
        auto* edit = new QLineEdit(page);
        edit->setObjectName(f.control);
        fields_.bind(edit, state.amount[k]);
        auto* unit = new QLabel(qtext(f.unit), page);
        amounts->addWidget(radio, row, 0);
        amounts->addWidget(edit, row, 1);
        amounts->addWidget(unit, row, 2);
        ++row;
        w.radios.push_back(radio);
        w.fields.push_back(edit);
        w.units.push_back(unit);
        // Switching radio buttons emits toggled twice, for the one going off and the one going on;
        // only the latter stores its index. On the liquid page the third button stores 2, and the
        // pull() inside run() then shows Edit5 and hides Edit3 and Edit4.
        connect(radio, &QRadioButton::toggled, this, [this, p, k](bool on) {
            if (on && !pulling_)
                run([this, p, k] { rules_.pages[static_cast<size_t>(p)].checked = static_cast<int>(k); });
        });
    }
    side->addLayout(amounts);
    side->addStretch(1);

    auto* layout = new QHBoxLayout(page);
    layout->addWidget(grid, 1);
    layout->addLayout(side);
    return page;
}

void TForm5::run(const std::function<void()>& handler)
{
    handler();
    pull();
}

void TForm5::pull()
{
    // Covers setCurrentIndex and setChecked below, whose signals would otherwise call run() and so
    // pull() again from inside this loop.
    pulling_ = true;
    fields_.pull();
    tabs_->setCurrentIndex(rules_.active);
    for (int p = 0; p < kAddYpPages; ++p) {
        const AddYpPageState& state = rules_.pages[static_cast<size_t>(p)];
        PageWidgets& w = widgets_[static_cast<size_t>(p)];
        for (size_t k = 0; k < w.radios.size(); ++k) {
            const bool on = static_cast<int>(k) == state.checked;
            w.radios[k]->setChecked(on);
            w.fields[k]->setVisible(on);
            w.units[k]->setVisible(on);
        }
        grids_[static_cast<size_t>(p)]->reload();
    }
    pulling_ = false;
    // Comes after the loop because the control named by focus may be an amount field that the loop
    // has only just made visible.
    apply_focus(this, rules_.focus);
}

void TForm5::execForVessel(VesselRules& form4)
{
    // The rules use the vessel dialog's grid only when the target is 1 and form4 is set, so both
    // are set before exec() blocks and both are reset after it. form4 must stay alive for the
    // whole call.
    rules_.add_yp_target = 1;
    rules_.form4 = &form4;
    exec();
    rules_.add_yp_target = 0;
    rules_.form4 = nullptr;
}

void TForm5::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. Running FormShow then would set the typed amounts back to "0".
    if (e->spontaneous())
        return;
    rules_.FormShow();
    pull();
}

} // namespace tesmora::lab
