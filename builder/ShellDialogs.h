// The desktop's common dialogs and URL handler as molforge's commands use
// them: the model file dialogs, the label font choice (a font and a colour:
// Qt's font dialog has no colour) and opening help pages and links.
#pragma once

#include "builder/DocumentCommands.h"
#include "scene/BuildScene.h"

#include <QFont>
#include <QString>
#include <QUrl>

#include <optional>
#include <string>

class QWidget;

namespace tesmora::builder {

// The open or save dialog in the request's folder with the ".mq3" filter; the
// save dialog asks before overwriting. nullopt when cancelled.
std::optional<std::string> ChooseModelFile(QWidget* parent, const FileDialogRequest& request);

// The label font: a font dialog (scalable fonts) opening with the current
// font, then a colour dialog opening with the current colour. nullopt when
// the font dialog is cancelled; a cancelled colour dialog keeps the colour.
std::optional<LabelFont> ChooseLabelFont(QWidget* parent, const LabelFont& current);

QFont ToQFont(const SceneFont& font);
SceneFont FromQFont(const QFont& font);

// Hands an address (a link or a file:// URL) to the desktop's URL handler,
// never to a shell command line. Answers whether a handler took it.
bool OpenLink(const std::string& address);

// What to say when nothing opens an address, naming the page (a file:// URL
// as its path) or the address.
std::string NoHandlerMessage(const std::string& address);

// Shown before the address when the desktop has no handler for it, and
// when the help page is missing.
inline constexpr const char* kMsgNoHelpViewer = "没有可以打开帮助页面的程序。帮助页面在：";
inline constexpr const char* kMsgNoHelpPage = "找不到帮助页面：";
inline constexpr const char* kMsgNoMailProgram = "没有可以写信的邮件程序。请把信写到：";
inline constexpr const char* kMsgNoBrowser = "没有可以打开网页的浏览器。网页的地址是：";

} // namespace tesmora::builder
