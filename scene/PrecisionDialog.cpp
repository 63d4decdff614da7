/*
 * Lets the user trade drawing speed for quality and applies the choice to the shared display
 * settings. Showing the dialog loads the bar from the settings, and only the OK button writes the
 * bar back. The command then derives the reduced precision from whatever precision stands at that
 * moment, so it does so after a cancel as well.
 */
#include "scene/PrecisionDialog.h"

#include <QBrush>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tesmora {

// Clamping happens in double before the cast, because converting an out-of-range value to int is
// undefined. 25.7 gives 25, 3 gives 10 and infinity gives 40. NaN passes through a clamp
// unchanged, so it is caught first.
int PrecisionBarPosition(float precision)
{
    const double t = std::trunc(double(precision));
    if (std::isnan(t))
        return kPrecisionMinimum;
    return int(std::clamp(t, double(kPrecisionMinimum), double(kPrecisionMaximum)));
}

// `showDialog` has to block until the dialog closes, since the rebuild follows at once. Either
// function may be empty. `rebuild` receives a temporary function object and must call it before
// returning rather than keep a reference to it.
void RunPrecisionCommand(DisplaySettings& settings, const std::function<void()>& showDialog,
                         const std::function<void(const std::function<void()>& changeModel)>& rebuild)
{
    if (showDialog)
        showDialog();
    // Reads the precision when it runs, not when it is created: 25 gives 20, and the lowest bar
    // value, 10, gives 5.
    auto reduce = [&settings] { settings.reducedPrecision = settings.precision - 5; };
    if (rebuild)
        rebuild(reduce);
    else
        reduce();
}

TForm9::TForm9(DisplaySettings& settings, QWidget* parent) : QDialog(parent), settings_(settings)
{
    setObjectName("Form9");
    setWindowTitle("精度设置");
    setModal(true);
    setMinimumSize(388, 124);

    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName("Memo1");
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setPlainText("由于本软件是一个体现三维世界的应用程序，虽然目前绝大多数\n"
                       "的计算机的显卡是支持并优化3D引擎的，但是也有一些不满足的\n"
                       "情况。这时会带来速度上的影响，您可以在这里进行速度和精度\n"
                       "的选择。高精度意味着速度比较慢，低精度则意味着图形质量较\n"
                       "差。");
    // The memo is as large as its five lines at the font in use, whatever
    // the font: nothing is cut off or wrapped.
    // Each line is laid out as the memo lays it out (a Chinese line takes
    // its height from the fallback font that draws it).
    {
        qreal height = 0, widest = 0;
        // Each "\n" of the text starts a new block, so one layout line per block covers the whole
        // memo.
        for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
            QTextLayout layout(b.text(), memo->font());
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLeadingIncluded(true);
            // Far wider than any of the lines, so none breaks and the natural width is that of the
            // full line.
            line.setLineWidth(1e6);
            layout.endLayout();
            height += line.height();
            widest = std::max(widest, line.naturalTextWidth());
        }
        // Counts both sides: a document margin of 4 without a frame makes 8. Fractions are rounded
        // up here and below so that no pixel of text is lost.
        const int margins = 2 * int(std::ceil(memo->document()->documentMargin())) + 2 * memo->frameWidth();
        memo->setFixedHeight(int(std::ceil(height)) + margins + 2);
        memo->setMinimumWidth(int(std::ceil(widest)) + margins + QFontMetrics(memo->font()).averageCharWidth());
    }
    QPalette pal = memo->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Light));
    pal.setColor(QPalette::Text, QColor(0, 0, 128));
    memo->setPalette(pal);

    bar_ = new QScrollBar(Qt::Horizontal, this);
    bar_->setObjectName("ScrollBar1");
    bar_->setRange(kPrecisionMinimum, kPrecisionMaximum);
    // A click beside the handle moves one step; Qt's default of 10 would cross the whole range in
    // three clicks.
    bar_->setPageStep(1);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("低精度", this));
    row->addWidget(bar_, 1);
    row->addWidget(new QLabel("高精度", this));

    auto* ok = new QPushButton("确定", this);
    ok->setObjectName("SpeedButton1");
    auto* cancel = new QPushButton("取消", this);
    cancel->setObjectName("SpeedButton2");
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them. Escape still rejects.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    ok_ = ok;
    cancel_ = cancel;
    connect(ok, &QPushButton::clicked, this, [this] {
        // Stored before accept() closes the dialog, so the code that waited for it already sees
        // the new precision.
        settings_.precision = float(bar_->value());
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* all = new QVBoxLayout(this);
    all->addWidget(memo);
    all->addLayout(row);
    all->addLayout(buttons);
}

void TForm9::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window, and must not undo the user's bar move. A show by the program reloads the bar, which
    // drops a move cancelled earlier.
    if (!e->spontaneous())
        bar_->setValue(PrecisionBarPosition(settings_.precision));
}

} // namespace tesmora
