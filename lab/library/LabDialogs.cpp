/*
 * Runs the library editors and vessel dialogs modally: the editors and the vessel dialog live on
 * the stack for one call, while the caller owns the add-reagent dialog, which is placed and reset
 * at every showing.
 */
#include "lab/library/LabDialogs.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "lab/library/AddYpForm.h"
#include "lab/library/FcsEditForm.h"
#include "lab/library/VesselForm.h"
#include "lab/library/YpEditForm.h"

namespace tesmora::lab {

void exec_yp_editor(Laboratory& lab, QWidget* parent)
{
    TForm_yp_edit editor(lab, parent);
    editor.exec();
}

void exec_fcs_editor(Laboratory& lab, QWidget* parent)
{
    TForm_fcs_edit editor(lab, parent);
    editor.exec();
}

std::unique_ptr<TForm5> create_add_reagent_dialog(Laboratory& lab, QWidget* parent, std::function<void()> prepar)
{
    auto dialog = std::make_unique<TForm5>(lab, parent);
    // An empty function must not overwrite the preparation the rules already hold.
    if (prepar)
        dialog->rules().prepar = std::move(prepar);
    return dialog;
}

void exec_add_reagent(TForm5& dialog, int left)
{
    QWidget* parent = dialog.parentWidget();
    QPoint at(left, 0);
    if (parent != nullptr) {
        at = parent->mapToGlobal(QPoint(left, 0));
        at.setY(parent->mapToGlobal(QPoint(0, 0)).y() + (parent->height() - dialog.height()) / 2);
    }
    // Keep the whole dialog on the screen it opens on.
    const QScreen* screen = QGuiApplication::screenAt(at);
    // screenAt() gives null when the point lies on no screen, as with a window dragged partly off.
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        // The max keeps clamp's upper bound from falling below its lower one, which would be
        // undefined; a dialog wider than the screen starts at its left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - dialog.width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - dialog.height())));
    }
    dialog.move(at);
    // The dialog outlives each showing, so values set in an earlier use would otherwise persist.
    dialog.rules().add_yp_target = 0;
    dialog.rules().form4 = nullptr;
    dialog.exec();
}

bool exec_vessel_dialog(Laboratory& lab, TForm5* form5, QWidget* parent, int sheet)
{
    // Sheets count from 1 and pages from 0: 3 gives page 2, 7 gives page 0.
    const int page = sheet >= 1 && sheet <= 3 ? sheet - 1 : 0;
    TForm4 dialog(lab, form5, parent, page);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace tesmora::lab
