// The desktop's common dialogs and URL handler as molforge's commands use
// them: the model file dialogs, the label font choice (a font and a colour:
// Qt's font dialog has no colour) and opening help pages and links.
#pragma once

#include "builder/DocumentCommands.h"
#include "platform/DesktopLinks.h"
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

// Opening help pages and links, and what is said when nothing opens them.
using platform::kMsgNoBrowser;
using platform::kMsgNoHelpPage;
using platform::kMsgNoHelpViewer;
using platform::kMsgNoMailProgram;
using platform::NoHandlerMessage;
using platform::OpenLink;

} // namespace tesmora::builder
