// The menus of the laboratory window as data: the main menu tree, the
// workbench pop-up menu and the picture pop-up menu, each item with its
// caption, shortcut, separator and check state, and the command it gives.
// The window builds its menus from these tables; the controller decides
// which items are shown, enabled and checked.
#pragma once

#include <span>
#include <string_view>

namespace tesmora::lab {

// Every command of the window's menus, tool bar and pop-ups.
enum class Cmd {
    None,
    // 文件
    New, Open, BrowseOpen, Save, SaveAs, SaveToPicture, OutputAnimation, Compile, Courseware,
    PrintSetup, Print, Quit,
    // 编辑
    LabSettings, Copy, Cut, Paste, Delete, Property, CopyPicture, SetGroundColor,
    // 实验控制
    Run, Stop, Pause,
    // 程序
    VariableEditor, ProgramEditor,
    // 工具
    ReagentEditor, EquationEditor, Calculator,
    // 窗口
    ToolsBar, VesselBar,
    // 帮助, 网络
    Help, About, HomePage, UpdatePage, MailToWorkGroup,
    // the workbench pop-up
    Pour, Clamp, Ring, Gauze, FilterPaper, Lamp, Stopper, GlassSheet, AddReagent,
    // the picture pop-up
    SavePicture,
    // the tool bar's zoom buttons
    ZoomIn, ZoomOut,
};

// Item ids of the pop-up menu whose state the controller sets.
enum class PopupItem {
    N18, N15, N11, N12, N14, N40, N39, N10, N9, N7, N2, N5, N1, N16,
    Copy, Cut, Paste, Delete, N61, Property,
    Count
};

struct MenuEntry {
    std::string_view caption; // "" for a separator
    std::string_view shortcut; // "Ctrl+C", "Del", "F1" or ""
    Cmd cmd = Cmd::None;
    bool separator = false;
    bool checkable = false;
    bool checked = false;      // at start
    bool hidden = false;       // at start
};

struct MenuDef {
    std::string_view caption;
    std::span<const MenuEntry> items;
};

// The main menu, top-level menus in order.
std::span<const MenuDef> main_menu();
// The workbench pop-up menu, in the order of PopupItem.
std::span<const MenuEntry> popup_menu1();
// The picture pop-up menu.
std::span<const MenuEntry> popup_menu2();

} // namespace tesmora::lab
