/*
 * Constant tables from which the window builds its menus, reached through three functions that
 * return views of them. Each entry pairs a caption with a command, and the window sends that
 * command to the controller when the entry is chosen. Check marks and hidden flags here are only
 * the state at start, since the window later overwrites them from the controller's state.
 */
#include "lab/app/LabMenus.h"

#include <array>

namespace tesmora::lab {
namespace {

// The values are positional, so they must follow the field order of MenuEntry: separator is true,
// checkable and checked are false, hidden comes last.
constexpr MenuEntry Sep(bool hidden = false) { return MenuEntry{"", "", Cmd::None, true, false, false, hidden}; }
constexpr MenuEntry Item(std::string_view caption, Cmd cmd, std::string_view shortcut = "")
{
    return MenuEntry{caption, shortcut, cmd};
}
constexpr MenuEntry Check(std::string_view caption, Cmd cmd, bool checked)
{
    return MenuEntry{caption, "", cmd, false, true, checked};
}

constexpr std::array kFile{
    Item("新建", Cmd::New),
    Item("打开", Cmd::Open),
    Item("浏览打开", Cmd::BrowseOpen),
    Sep(),
    Item("保存", Cmd::Save),
    Item("另存为...", Cmd::SaveAs),
    Item("另存为图片", Cmd::SaveToPicture),
    Item("输出动画", Cmd::OutputAnimation),
    Sep(),
    Item("编译成可执行文件", Cmd::Compile),
    Item("生成网络课件", Cmd::Courseware),
    Sep(),
    Item("打印设置", Cmd::PrintSetup),
    Item("打印", Cmd::Print),
    Sep(),
    Item("退出", Cmd::Quit),
};
// Shortcuts stand in the main menu only. Qt treats one key sequence on two active actions as
// ambiguous and triggers neither, so the same commands in kPopup1 carry none.
constexpr std::array kEdit{
    Item("实验室设置", Cmd::LabSettings),
    Sep(),
    Item("复制", Cmd::Copy, "Ctrl+C"),
    Item("剪切", Cmd::Cut, "Ctrl+X"),
    Item("粘贴", Cmd::Paste, "Ctrl+V"),
    Item("删除", Cmd::Delete, "Del"),
    Sep(),
    Item("属性", Cmd::Property, "Ctrl+A"),
    Sep(),
    Item("复制图片到剪贴版", Cmd::CopyPicture),
    Sep(true),
    Item("设置底色", Cmd::SetGroundColor),
};
constexpr std::array kControl{
    Item("运行实验", Cmd::Run),
    Item("停止实验", Cmd::Stop),
    Item("暂停/继续", Cmd::Pause),
};
constexpr std::array kPrograms{
    Item("变量编辑器", Cmd::VariableEditor),
    Item("程序编辑器", Cmd::ProgramEditor),
};
constexpr std::array kToolsMenu{
    Item("药品编辑器", Cmd::ReagentEditor),
    Item("方程式编辑器", Cmd::EquationEditor),
    Sep(),
    Item("计算器", Cmd::Calculator),
};
constexpr std::array kWindow{
    Check("工具栏", Cmd::ToolsBar, true),
    Check("器件箱", Cmd::VesselBar, true),
};
constexpr std::array kHelp{
    Item("帮助", Cmd::Help, "F1"),
    Sep(),
    Item("关于Tesmora", Cmd::About),
};
constexpr std::array kNet{
    Item("访问软件主页", Cmd::HomePage),
    Item("软件最近更新", Cmd::UpdatePage),
    Item("写信给项目组", Cmd::MailToWorkGroup),
};

// LabWindow::build_menus compares the captions of the edit and tools menus with literal text to
// attach their opening handlers, so a changed caption must be changed there too.
constexpr std::array kMain{
    MenuDef{"文件(&F)", kFile},
    MenuDef{"编辑(&E)", kEdit},
    MenuDef{"实验控制", kControl},
    MenuDef{"程序", kPrograms},
    MenuDef{"工具(&T)", kToolsMenu},
    MenuDef{"窗口(&E)", kWindow},
    MenuDef{"帮助(&H)", kHelp},
    MenuDef{"网络(&N)", kNet},
};

// An entry's position is its PopupItem value: N11 is 2, so the state at index 2 goes to the third
// line here. Separators count as well.
constexpr std::array kPopup1{
    Check("倾倒", Cmd::Pour, false),       // N18
    Sep(),                                 // N15
    Check("铁夹", Cmd::Clamp, false),      // N11
    Check("铁圈", Cmd::Ring, false),       // N12
    Check("石棉网", Cmd::Gauze, false),    // N14
    Check("滤纸", Cmd::FilterPaper, false), // N40
    Sep(),                                 // N39
    Sep(),                                 // N10
    Item("点燃酒精灯", Cmd::Lamp),          // N9
    Sep(),                                 // N7
    Check("塞子", Cmd::Stopper, false),    // N2
    MenuEntry{"玻璃片", "", Cmd::GlassSheet, false, false, false, true}, // N5
    Sep(),                                 // N1
    Item("添加药品", Cmd::AddReagent),      // N16
    Item("复制", Cmd::Copy),
    Item("剪切", Cmd::Cut),
    Item("粘贴", Cmd::Paste),
    Item("删除 ", Cmd::Delete),
    Sep(),                                 // N61
    Item("属性", Cmd::Property),
};
// This checks the number of entries, not their order; two swapped lines would still compile and
// take each other's state.
static_assert(kPopup1.size() == static_cast<size_t>(PopupItem::Count));

constexpr std::array kPopup2{
    Item("复制图片到剪贴版", Cmd::CopyPicture),
    Item("保存为图片", Cmd::SavePicture),
};

} // namespace

std::span<const MenuDef> main_menu() { return kMain; }
std::span<const MenuEntry> popup_menu1() { return kPopup1; }
std::span<const MenuEntry> popup_menu2() { return kPopup2; }

} // namespace tesmora::lab
