/*
 * Holds the splash screen, the prompt to save the current file and the halogen picker. The prompt
 * is modal: Ask blocks until a button or a close settles the choice, and the save itself runs
 * inside the dialog. The picker is a frameless tool window that reports through callbacks, first
 * the chosen group and then its closing.
 */
#include "builder/Dialogs.h"

#include "builder/Artwork.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tesmora::builder {

TSplash::TSplash() : QSplashScreen(SplashPicture()) {}

// ---- Save prompt ---------------------------------------------------------------

TSaveFileForm::TSaveFileForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("SaveFileForm");
    setWindowTitle("保存");
    setModal(true);
    setFixedSize(296, 96);
    auto* picture = new QLabel(this);
    picture->setPixmap(PromptPicture());
    auto* text = new QLabel("是否保存当前文件？", this);
    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(text, 1);
    auto makeButton = [this](const char* caption, SaveChoice c) {
        auto* b = new QToolButton(this);
        b->setText(caption);
        b->setMinimumWidth(72);
        connect(b, &QToolButton::clicked, this, [this, c] { Choose(c); });
        return b;
    };
    yes_ = makeButton("是", SaveChoice::Saved);
    no_ = makeButton("否", SaveChoice::NotSaved);
    cancel_ = makeButton("取消", SaveChoice::Cancelled);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes_);
    buttons->addWidget(no_);
    buttons->addWidget(cancel_);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);
}

// Saves before the choice is recorded. A failed save turns into Cancelled, so the caller does not
// go on as if the file were stored. With no saveDocument set, Saved is returned as it is.
void TSaveFileForm::Choose(SaveChoice c)
{
    if (c == SaveChoice::Saved && saveDocument && !saveDocument())
        c = SaveChoice::Cancelled;
    choice_ = c;
    // Used for Cancelled as well: the answer lies in choice_, not in the dialog's result code.
    accept();
}

SaveChoice TSaveFileForm::Ask()
{
    // Forgets the answer of an earlier call. If the dialog ends without a choice, for instance
    // through Escape, the result is Cancelled.
    choice_.reset();
    exec();
    return choice_.value_or(SaveChoice::Cancelled);
}

void TSaveFileForm::closeEvent(QCloseEvent* e)
{
    // Keeps a choice already made by a button and fills in Cancelled only when there is none.
    if (!choice_)
        choice_ = SaveChoice::Cancelled;
    QDialog::closeEvent(e);
}

// ---- Halogen picker --------------------------------------------------------------

TForm6::TForm6(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName("Form6");
    setFixedSize(169, 44);
    setCursor(Qt::PointingHandCursor);
    struct Item {
        const char* text;
        const char* hint;
        GroupKind group;
    } items[] = {{"F", "连接氟原子", kGroupF},
                 {"Cl", "连接氯原子", kGroupCl},
                 {"Br", "连接溴原子", kGroupBr},
                 {"I", "连接碘原子", kGroupI}};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString("SpeedButton%1").arg(i + 1));
        // Buttons 40 wide at steps of 41 start at x 2, 43, 84 and 125, ending at 165 within the
        // width of 169.
        b->setGeometry(2 + i * 41, 2, 40, 40);
        b->setIcon(ToolGlyph(items[i].text));
        b->setIconSize(QSize(34, 34));
        b->setToolTip(items[i].hint);
        b->setCursor(Qt::PointingHandCursor);
        // Copied for the lambda, because the items array is gone by the time a button is clicked.
        const GroupKind g = items[i].group;
        connect(b, &QToolButton::clicked, this, [this, g] {
            if (onChoose)
                onChoose(g);
            close();
        });
        buttons_[i] = b;
    }
}

void TForm6::closeEvent(QCloseEvent* e)
{
    // The base class handles the event before onClosed runs, which also happens when the picker is
    // closed without a choice.
    QWidget::closeEvent(e);
    if (onClosed)
        onClosed();
}

} // namespace tesmora::builder
