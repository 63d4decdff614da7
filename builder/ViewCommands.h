// The main window's commands that only change how the model is shown: the
// display models, the line widths, the label font, the precision, the
// environment settings, the view reset, the tool bars and the template bar,
// and the addresses of help, the web page and the mail link. Plain functions
// over the window model; the window runs them under the hourglass cursor and
// then shows the control states.
#pragma once

#include "builder/MainWindowModel.h"

#include <array>
#include <functional>
#include <string>

namespace tesmora::builder {

// The six display models: the combo box item (its index), the main menu and
// pop-up items that choose it.
struct DisplayModelItem {
    const char* comboText;
    const char* menuItem;
    const char* popupItem;
};
inline constexpr std::array<DisplayModelItem, 6> kDisplayModelItems{{
    {"球棍模型Ⅰ型", "N89", "N107"},
    {"球棍模型Ⅱ型", "N106", "N108"},
    {"比例模型", "N37", "N51"},
    {"三维字符模型", "N34", "N48"},
    {"平面字符模型", "N39", "N58"},
    {"框架模型", "N75", "N76"},
}};

// The line widths of the menu "线宽" and their items.
struct LineWidthItem {
    int width;
    const char* name;
};
inline constexpr std::array<LineWidthItem, 7> kLineWidthItems{{
    {1, "N110"}, {2, "N210"}, {3, "N310"}, {4, "N410"}, {5, "N510"}, {8, "N81"}, {10, "N101"}}};

// Which item carries the check mark for a line width (-1: none).
int LineWidthItemIndex(float width);

// A line width item: the width into the display settings, then a rebuild.
void SetLineWidth(MainWindowModel& model, int width);

// The label font (and its colour) of the symbol model: the scene is cleared,
// the font taken and the scene built again.
void SetLabelFont(MainWindowModel& model, const LabelFont& font);

// The precision command: `showDialog` shows the precision dialog modally;
// then the scene is rebuilt with the reduced precision := precision − 5,
// whichever button closed the dialog.
void PrecisionCommand(MainWindowModel& model, const std::function<void()>& showDialog);

// The environment settings command: `fillAndShow` fills the dialog from the
// display settings and shows it modally; then the light and the ambient
// light are applied and the scene is rebuilt, whichever way it closed.
void SettingsCommand(MainWindowModel& model, const std::function<void()>& fillAndShow);

// "恢复初始状态": rotation 0, scale 1, the select and drag buttons released,
// select mode off. A running auto-rotation goes on.
void ResetView(MainWindowModel& model);

// "显示工具栏(&T)": the tool bars are shown exactly while the item is checked.
void ToggleToolBars(ControlStates& controls);
// "显示模板(&L)": hides the template bar, or shows it and enables every
// placing, attach and delete tool.
void ToggleTemplateBar(ControlStates& controls);

// The help page beside the program, and the addresses of the web page and
// the mail link (from the suite's settings, read afresh each time).
std::string HelpPagePath(const std::string& programDir);
std::string WebPageAddress();
std::string MailLink();

} // namespace tesmora::builder
