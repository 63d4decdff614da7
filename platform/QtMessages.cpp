// Modal Qt message boxes for the message interface.
#include "platform/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace tesmora::platform {

namespace {

// Each message goes to a modal box when a QApplication exists, and otherwise to a
// StderrMessageSink made for that one call. The three sink methods make that check before building
// any widget, then share Show, which turns the pressed button into an Answer. Texts are converted
// from UTF-8 by length, so a zero byte inside one does not end it.
QString Q(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The cast gives null both when no application object exists and when it is a plain
// QCoreApplication, which cannot carry widgets.
bool CanShowBoxes()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

int Show(QMessageBox::Icon icon, const std::string& text, const std::string& caption, AskButtons buttons)
{
    QMessageBox box(icon, Q(caption), Q(text), QMessageBox::NoButton, QApplication::activeWindow());
    // Messages quote paths, names and stored texts: they are shown as they
    // are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // The default button answers Enter, the escape button answers Esc or closing the box: for
    // YesNo, Enter gives Yes and Esc gives No.
    switch (buttons) {
    case AskButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case AskButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case AskButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    case AskButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    // Runs a nested event loop, so other events are handled before this returns.
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // With no clicked button the value is NoButton, which reaches the default case and takes its
    // answer from DismissAnswer.
    switch (clicked ? box.standardButton(clicked) : QMessageBox::NoButton) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return DismissAnswer(buttons);
    }
}

} // namespace

void QtMessageSink::ShowInfo(const std::string& text, const std::string& caption)
{
    if (!CanShowBoxes()) {
        StderrMessageSink().Info(text, caption);
        return;
    }
    // The answer is dropped, since Ok is the only button.
    Show(QMessageBox::Information, text, caption, AskButtons::Ok);
}

void QtMessageSink::ShowError(const std::string& text, const std::string& caption)
{
    if (!CanShowBoxes()) {
        StderrMessageSink().Error(text, caption);
        return;
    }
    Show(QMessageBox::Critical, text, caption, AskButtons::Ok);
}

int QtMessageSink::ShowQuestion(const std::string& text, const std::string& caption, AskButtons buttons)
{
    if (!CanShowBoxes())
        return StderrMessageSink().Ask(text, caption, buttons);
    return Show(QMessageBox::Question, text, caption, buttons);
}

} // namespace tesmora::platform
