/*
 * Hands addresses to Qt's desktop service and words the message for one nothing could open, chosen
 * by the kind of address.
 */
#include "platform/DesktopLinks.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace tesmora::platform {

bool OpenLink(const std::string& address) { return QDesktopServices::openUrl(QUrl(QString::fromStdString(address))); }

std::string NoHandlerMessage(const std::string& address)
{
    const QUrl url(QString::fromStdString(address));
    if (url.isLocalFile())
        return std::string(kMsgNoHelpViewer) + "\n" + url.toLocalFile().toStdString();
    if (url.scheme() == "mailto")
        return std::string(kMsgNoMailProgram) + "\n" + url.path().toStdString();
    return std::string(kMsgNoBrowser) + "\n" + address;
}

} // namespace tesmora::platform
