// The box a save shows while it waits for the lock of its file
// (SaveLock.h).
#include "platform/SaveLock.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace tesmora::platform {

namespace {

// A wait this short shows the busy cursor only, not the box.
constexpr std::chrono::milliseconds kBoxAfter{250};

QString WaitText(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

// Modal, so that no window takes a click or a key meanwhile; it cannot be
// closed: the wait ends it.
class QtSaveWaitBox final : public QDialog {
public:
    explicit QtSaveWaitBox(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName("saveWaitBox");
        setWindowTitle(QString::fromUtf8("正在等待保存"));
        setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        text_ = new QLabel(this);
        text_->setObjectName("saveWaitText");
        text_->setTextFormat(Qt::PlainText); // it quotes a file's name
        text_->setWordWrap(true);
        bar_ = new QProgressBar(this);
        bar_->setObjectName("saveWaitBar");
        bar_->setTextVisible(false);
        layout->addWidget(text_);
        layout->addWidget(bar_);
        setMinimumWidth(420);
    }
    void Show(const QString& text, std::chrono::milliseconds waited, std::chrono::milliseconds limit)
    {
        if (text_->text() != text)
            text_->setText(text);
        bar_->setRange(0, static_cast<int>(std::max<long long>(1, limit.count() / 100)));
        bar_->setValue(static_cast<int>(std::min(limit, waited).count() / 100));
        if (!isVisible())
            show();
    }
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }

private:
    QLabel* text_ = nullptr;
    QProgressBar* bar_ = nullptr;
};

struct QtSaveWaitView::Shown {
    QPointer<QtSaveWaitBox> box;
};

QtSaveWaitView::QtSaveWaitView() = default;

QtSaveWaitView::~QtSaveWaitView()
{
    WaitOver();
}

void QtSaveWaitView::Waiting(const std::string& text, std::chrono::milliseconds waited,
                             std::chrono::milliseconds limit)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || QThread::currentThread() != qApp->thread())
        return; // no window to show it in
    if (!shown_) {
        shown_ = new Shown;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    if (waited >= kBoxAfter) {
        if (!shown_->box)
            shown_->box = new QtSaveWaitBox(QApplication::activeWindow());
        shown_->box->Show(WaitText(text), waited, limit);
    }
    // The windows are painted. A click or a key is held back until the modal
    // box stands: a save that ends before then takes it after the save, and
    // once the box stands it falls on the box, which lets it through to no
    // window.
    QCoreApplication::processEvents(shown_->box ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

void QtSaveWaitView::WaitOver()
{
    if (!shown_ || QThread::currentThread() != qApp->thread())
        return;
    delete shown_->box.data();
    delete shown_;
    shown_ = nullptr;
    QApplication::restoreOverrideCursor();
}

} // namespace tesmora::platform
