#include "lab/script/DesktopTargets.h"

#include "platform/TextLines.h"

#include <unistd.h>

#include <QApplication>
#include <QDesktopServices>
#include <QSoundEffect>
#include <QUrl>

namespace tesmora::lab {

bool open_outside_target(const ScriptTarget& t)
{
    if (!t.ok())
        return false;
    QUrl url;
    switch (t.kind) {
    case TargetKind::Address:
        url = QUrl(QString::fromStdString(t.where), QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https" && url.scheme() != "mailto"))
            return false;
        break;
    case TargetKind::File:
        url = QUrl::fromLocalFile(QString::fromStdString(t.where));
        break;
    case TargetKind::Experiment:
        return false; // the laboratory opens these itself
    }
    return QDesktopServices::openUrl(url);
}

SoundPlayer::SoundPlayer() = default;
SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::play(const std::string& wav_path)
{
    // The sound is read whole by the player: only a regular file of bounded
    // size is handed to it (a FIFO or a device would hold or fill it).
    int fd = -1;
    uint64_t size = 0;
    if (!platform::OpenFileForReading(wav_path, fd, size).ok())
        return;
    ::close(fd);
    const QString path = QString::fromStdString(wav_path);
    if (!effect_)
        effect_ = std::make_unique<QSoundEffect>();
    effect_->stop();
    effect_->setSource(QUrl::fromLocalFile(path));
    effect_->play();
}

void desktop_beep()
{
    QApplication::beep();
}

void quit_program()
{
    QCoreApplication::exit(1);
}

} // namespace tesmora::lab
