/*
 * Converts colours channel by channel and builds push buttons that their Qt parent owns and
 * deletes.
 */
#include "lab/draw/WidgetKit.h"

#include <QPushButton>

namespace tesmora::lab {

QColor to_qcolor(TColor c) { return QColor(color_r(c), color_g(c), color_b(c)); }

// Alpha is dropped here.
TColor from_qcolor(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }

QPushButton* make_button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    // Qt turns autoDefault on for buttons whose parent is a QDialog.
    b->setAutoDefault(false);
    return b;
}

} // namespace tesmora::lab
