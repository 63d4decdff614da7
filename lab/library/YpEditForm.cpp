/*
 * Builds the reagent editor window and keeps it in step with a YpEditRules object, which holds the
 * data and makes the decisions. Button clicks, row selections and filter changes go through run(),
 * which calls the rules' handler and then pull() to copy the resulting state back into the
 * widgets. The four line edits are bound to the rules' strings in the constructor; run() does not
 * read them itself. Showing the dialog loads the data, and leaving it without "确定" passes through
 * reject(), which can refuse.
 */
#include "lab/library/YpEditForm.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace tesmora::lab {

namespace {

QLineEdit* make_edit(QWidget* parent, const char* name, int width)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setFixedWidth(width);
    return e;
}

} // namespace

TForm_yp_edit::TForm_yp_edit(Laboratory& lab, QWidget* parent, std::string program_dir)
    : QDialog(parent), rules_(lab), program_dir_(std::move(program_dir))
{
    setWindowTitle(QStringLiteral("药品编辑器"));
    resize(633, 377);
    // The default opens the colour dialog over this window. A replacement must return true only
    // when it has put a choice into c, because eventFilter() then stores c as the swatch colour.
    chooseColor = [this](TColor& c) { return choose_color(this, c); };

    grid_ = new StringGridView(rules_.StringGrid1, this, false, 1);
    grid_->setObjectName("StringGrid1");
    grid_->setColumnWidths({36, 149, 72, 69, 91, 68});
    grid_->onSelectCell = [this](int row) { run([this, row] { rules_.StringGrid1SelectCell(row); }); };
    grid_->clickReselects = true;

    auto* editRow = new QHBoxLayout;
    editRow->setSpacing(2);
    editRow->addWidget(new QLabel(QStringLiteral("编辑:"), this));
    // The widths 149, 72, 69 and 91 repeat those of grid columns 1 to 4, so an edit is as wide as
    // the column it edits. Change both together.
    auto* name = make_edit(this, "Edit1", 149);
    auto* molMass = make_edit(this, "Edit2", 72);
    auto* valence = make_edit(this, "Edit3", 69);
    auto* solubility = make_edit(this, "Edit4", 91);
    fields_.bind(name, rules_.Edit1);
    fields_.bind(molMass, rules_.Edit2);
    fields_.bind(valence, rules_.Edit3);
    fields_.bind(solubility, rules_.Edit4);
    swatch_ = new QFrame(this);
    swatch_->setObjectName("Shape1");
    swatch_->setFixedSize(44, 20);
    swatch_->setFrameShape(QFrame::Box);
    swatch_->setAutoFillBackground(true);
    swatch_->setCursor(Qt::PointingHandCursor);
    swatch_->setToolTip(QStringLiteral("单击选择颜色"));
    // A QFrame has no clicked signal, so eventFilter() watches the swatch for the mouse release.
    swatch_->installEventFilter(this);
    auto* clear = new QToolButton(this);
    clear->setObjectName("SpeedButton1");
    clear->setText(QStringLiteral("清空"));
    clear->setToolTip(QStringLiteral("清空编辑栏"));
    connect(clear, &QToolButton::clicked, this, [this] { run([this] { rules_.SpeedButton1Click(); }); });
    for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(molMass),
                       static_cast<QWidget*>(valence), static_cast<QWidget*>(solubility),
                       static_cast<QWidget*>(swatch_), static_cast<QWidget*>(clear)})
        editRow->addWidget(w);
    editRow->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addWidget(grid_, 1);
    left->addLayout(editRow);

    auto* filters = new QGroupBox(this);
    auto* filterLayout = new QVBoxLayout(filters);
    filterLayout->setSpacing(2);
    for (int k = 0; k < kYpFilters; ++k) {
        auto* r = new QRadioButton(qtext(kYpFilterCaptions[k]), filters);
        r->setObjectName(QStringLiteral("RadioButton%1").arg(k + 1));
        radios_[static_cast<size_t>(k)] = r;
        filterLayout->addWidget(r);
        // toggled fires for the button switched off as well as for the one switched on. Acting
        // only on "on" gives one list rebuild for one change of filter.
        connect(r, &QRadioButton::toggled, this, [this, k](bool on) {
            if (on)
                run([this, k] { rules_.RadioButton1Click(k); });
        });
    }

    auto* right = new QVBoxLayout;
    right->addWidget(filters);
    struct Cmd {
        const char* name;
        const char* caption;
        std::function<void()> action;
    };
    const Cmd commands[] = {
        {"BitBtn7", "名称查询", [this] { run([this] { rules_.BitBtn7Click(); }); }},
        {"BitBtn4", "添加", [this] { run([this] { rules_.BitBtn4Click(); }); }},
        {"BitBtn6", "删除", [this] { run([this] { rules_.BitBtn6Click(); }); }},
        {"BitBtn5", "修改", [this] { run([this] { rules_.BitBtn5Click(); }); }},
        {"BitBtn8", "按字母排序", [this] { run([this] { rules_.BitBtn8Click(); }); }},
        {"BitBtn1", "保存", [this] { run([this] { rules_.BitBtn1Click(); }); }},
        {"BitBtn3", "确定",
         [this] {
             bool saved = false;
             // The result is carried out of run() by reference, and accept() follows only after
             // pull() has finished. A failed save leaves the dialog open with the entries still
             // there.
             run([&] { saved = rules_.BitBtn3Click(); });
             if (saved)
                 accept();
         }},
        {"BitBtn2", "取消", [this] { reject(); }},
    };
    auto* buttons = new QGridLayout;
    int k = 0;
    for (const Cmd& c : commands) {
        QPushButton* b = make_button(this, c.name, c.caption);
        connect(b, &QPushButton::clicked, this, c.action);
        // Two buttons to a row: k = 3 ("修改") lands in row 1, column 1, and k = 7 ("取消") in row 3,
        // column 1.
        buttons->addWidget(b, k / 2, k % 2);
        ++k;
    }
    right->addLayout(buttons);
    right->addStretch(1);

    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(right);
}

void TForm_yp_edit::run(const std::function<void()>& handler)
{
    handler();
    pull();
}

void TForm_yp_edit::pull()
{
    fields_.pull();
    QPalette p = swatch_->palette();
    p.setColor(QPalette::Window, to_qcolor(rules_.swatch));
    swatch_->setPalette(p);
    // Without the blocker, setChecked(true) would emit toggled and start RadioButton1Click and
    // another pull() from inside this one. The button that loses its check may still emit
    // toggled(false), which the constructor's lambda ignores.
    for (int k = 0; k < kYpFilters; ++k) {
        QSignalBlocker block(radios_[static_cast<size_t>(k)]);
        radios_[static_cast<size_t>(k)]->setChecked(k == rules_.filter);
    }
    grid_->reload();
    apply_focus(this, rules_.focus);
}

// The close box and Esc reach this through QDialog, so one question covers them and "取消". Not
// calling the base class keeps the window open. "确定" goes through accept() and does not ask.
void TForm_yp_edit::reject()
{
    bool may_close = false;
    run([&] { may_close = rules_.FormCloseQuery(); });
    if (may_close)
        QDialog::reject();
}

void TForm_yp_edit::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, for example after being minimised. Loading
    // again then would replace the working copy and lose unsaved changes.
    if (e->spontaneous())
        return;
    rules_.FormShow(program_dir_);
    pull();
}

bool TForm_yp_edit::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == swatch_ && e->type() == QEvent::MouseButtonRelease) {
        // The dialog starts from the present colour, and c is a copy, so a cancelled choice
        // changes nothing. The release is consumed either way.
        TColor c = rules_.swatch;
        if (chooseColor && chooseColor(c))
            run([this, c] { rules_.Shape1MouseUp(c); });
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace tesmora::lab
