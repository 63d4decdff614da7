// The laboratory window's ways into the library editors and the vessel
// dialogs: one call per menu or pop-up command, each showing its dialog
// modally and returning when it closes, and the refresh that the run loop
// calls after every step.
#pragma once

#include <functional>
#include <memory>

#include "lab/sim/Experiment.h"

class QWidget;

namespace tesmora::lab {

class TForm5;

// "药品编辑器" and "方程式编辑器": the editor, modal, freed when it closes. A
// successful "保存" or "确定" has by then written the library file and
// replaced the laboratory's table; anything else leaves both as they were.
// The window reads the library again afterwards, whichever way it closed.
void exec_yp_editor(Laboratory& lab, QWidget* parent);
void exec_fcs_editor(Laboratory& lab, QWidget* parent);

// The add-reagent dialog "添加药品" lives as long as the laboratory window:
// create it right after the window. `prepar` is the window's prepar, run
// after every delivery to the workbench (empty: the laboratory's own
// preparation without a repaint).
std::unique_ptr<TForm5> create_add_reagent_dialog(Laboratory& lab, QWidget* parent,
                                                  std::function<void()> prepar = {});

// The pop-up command "添加药品" on the selected vessel: the dialog with its
// left edge at `left` in the parent's coordinates (the window computes it
// beside the vessel), delivering into the object at sel_index.
void exec_add_reagent(TForm5& dialog, int left);

// "属性" on a vessel (kind 101 to 299): the vessel-properties dialog for the
// object at sel_index, opened on tab sheet `sheet` (1 "容器中的药品",
// 2 "容器中的反应", 3 "容器相关设置"; anything else the first). `form5` is
// the window's add-reagent dialog. True when "确定" wrote the vessel back;
// the window then runs prepar unless an experiment runs.
bool exec_vessel_dialog(Laboratory& lab, TForm5* form5, QWidget* parent, int sheet);

// For the run loop (StepHooks::vessel_dialog): while the vessel-properties
// dialog is shown, its two grids and the equation details follow the live
// object. Does nothing when no such dialog is shown.
void refresh_vessel_dialog(Laboratory& lab);

} // namespace tesmora::lab
