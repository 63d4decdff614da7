// Small pieces shared by the laboratory's dialogs: colours between the
// laboratory's values and Qt's, and push buttons that never take Enter as
// the dialog's default.
#pragma once

#include <QColor>

#include "lab/sim/Kinds.h"

class QPushButton;
class QWidget;

namespace tesmora::lab {

QColor to_qcolor(TColor c);
TColor from_qcolor(const QColor& c);

// A push button with the control's name and its caption (UTF-8).
QPushButton* make_button(QWidget* parent, const char* name, const char* caption);

} // namespace tesmora::lab
