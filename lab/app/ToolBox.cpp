/*
 * Keeps the tool box and its variant palette as constant tables and answers lookups on them. A
 * tool button either carries a tool kind itself or names a palette row by number, and the buttons
 * of that row then carry the kinds. A choice goes through choose_tool into the experiment, while
 * tool_button_for runs the other way, from a kind back to the button to show as pressed. The
 * tables never change at run time; the experiment's two tool fields are the only state written.
 */
#include "lab/app/ToolBox.h"

#include <array>

namespace tesmora::lab {
namespace {

// Shape 0 marks a picture glyph: tool_glyph tests the shape first and looks at the file name only
// when it is 0.
constexpr ToolGlyph Pic(std::string_view file) { return ToolGlyph{file, 0}; }
constexpr ToolGlyph Tube(int shape) { return ToolGlyph{"", shape}; }

// An entry with a row number has kind 0, since it only opens the palette. tool_button_for returns
// positions in this table, so SpeedButton0 must stay first to serve as its fallback 0. The last
// four entries have an empty picture, for which tool_glyph gives no icon; courseware_glyph knows
// them by their exact hint text, so a hint changed here must change there too.
constexpr std::array kTools{
    ToolButton{"SpeedButton0", 4, 3, "", 0, 0, 0, {}},
    ToolButton{"SpeedButton1", 4, 28, "烧杯", 1, 0, 0, Pic("sb200.bmp")},
    ToolButton{"SpeedButton14", 29, 28, "铁架台", 4, 0, 0, Pic("tiejt0.bmp")},
    ToolButton{"SpeedButton2", 4, 53, "锥形瓶", 2, 0, 0, Pic("zxp100.bmp")},
    ToolButton{"SpeedButton15", 29, 53, "酒精灯", 0, RQ_JIUJD, 0, Pic("jjd.bmp")},
    ToolButton{"SpeedButton3", 4, 78, "圆底烧瓶 100ml", 0, RQ_YDSP, 100, Pic("ydsp100.bmp")},
    ToolButton{"SpeedButton16", 29, 78, "导管", 5, 0, 0, Tube(1)},
    ToolButton{"SpeedButton4", 4, 103, "平底烧瓶 100ml", 0, RQ_PDSP, 100, Pic("pdsp100.bmp")},
    ToolButton{"SpeedButton17", 29, 103, "胶头滴管 2ml", 0, RQ_JTDG, 4, Pic("jtdg_2.bmp")},
    ToolButton{"SpeedButton5", 4, 128, "集气瓶", 8, 0, 0, Pic("jqp.bmp")},
    ToolButton{"SpeedButton18", 29, 128, "细口瓶", 6, 0, 0, Pic("xkp.bmp")},
    ToolButton{"SpeedButton6", 4, 153, "试管 50ml", 3, 0, 0, Pic("sg0.bmp")},
    ToolButton{"SpeedButton22", 29, 153, "广口瓶", 7, 0, 0, Pic("gkp.bmp")},
    ToolButton{"SpeedButton7", 4, 178, "硬质玻璃管", 0, RQ_BLG, 100, Pic("blg.bmp")},
    ToolButton{"SpeedButton8", 29, 178, "U型干燥管", 0, RQ_UXG, 100, Pic("uxg.bmp")},
    ToolButton{"SpeedButton9", 4, 203, "漏斗 50ml", 0, RQ_LD, 50, Pic("ld.bmp")},
    ToolButton{"SpeedButton10", 29, 203, "长颈漏斗 50ml", 0, RQ_CJLD, 50, Pic("cjld.bmp")},
    ToolButton{"SpeedButton11", 4, 228, "分液漏斗 50ml", 0, RQ_FYLD, 50, Pic("fyld.bmp")},
    ToolButton{"SpeedButton33", 29, 228, "蒸发皿 50ml", 0, RQ_ZFM, 50, Pic("zfm_50.bmp")},
    ToolButton{"SpeedButton12", 4, 253, "酸式滴定管 50ml", 0, RQ_SSDDG, 50, Pic("ssddg.bmp")},
    ToolButton{"SpeedButton13", 29, 253, "碱式滴定管 50ml", 0, RQ_JSDDG, 50, Pic("jsddg.bmp")},
    ToolButton{"SpeedButton26", 4, 278, "温度计", 0, RQ_WENDJ, 100, Pic("wendj.bmp")},
    ToolButton{"SpeedButton25", 29, 278, "水槽", 0, RQ_SHUIC, 1000, Pic("shuic.bmp")},
    ToolButton{"SpeedButton32", 4, 303, "玻璃棒", 9, 0, 0, Pic("bolb.bmp")},
    ToolButton{"SpeedButton27", 29, 303, "木块", 0, RQ_MUK, 1, Pic("muwen.jpg")},
    ToolButton{"SpeedButton30", 4, 328, "注释对象", 0, OBJ_ZHU_SHI, 1, Pic("")},
    ToolButton{"SpeedButton31", 29, 328, "曲线对象", 0, OBJ_FUN_GRAPH, 1, Pic("")},
    ToolButton{"SpeedButton23", 4, 353, "图片对象", 0, RQ_PICOBJ, 0, Pic("")},
    ToolButton{"SpeedButton24", 29, 353, "按钮对象", 0, OBJ_BUTTON, 0, Pic("")},
};

constexpr std::array kRow1{
    PaletteButton{"SpeedButton1", "100ml", RQ_SB, 100, Pic("sb100.bmp")},
    PaletteButton{"SpeedButton2", "200ml", RQ_SB, 200, Pic("sb200.bmp")},
    PaletteButton{"SpeedButton3", "500ml", RQ_SB, 500, Pic("sb500.bmp")},
};
constexpr std::array kRow2{
    PaletteButton{"SpeedButton6", "100ml", RQ_ZXP, 100, Pic("zxp100.bmp")},
    PaletteButton{"SpeedButton7", "250ml", RQ_ZXP, 250, Pic("zxp250.bmp")},
};
// The variant is no volume here: all three are 50ml tubes, told apart by 0, 45 and 97.
constexpr std::array kRow3{
    PaletteButton{"SpeedButton11", "50ml", RQ_SG, 0, Pic("sg0.bmp")},
    PaletteButton{"SpeedButton12", "50ml", RQ_SG, 45, Pic("sg45.bmp")},
    PaletteButton{"SpeedButton13", "50ml", RQ_SG, 97, Pic("sg97.bmp")},
};
constexpr std::array kRow4{
    PaletteButton{"SpeedButton4", "", RQ_TIEJT, 0, Pic("tiejt0.bmp")},
    PaletteButton{"SpeedButton5", "", RQ_TIEJT, 1, Pic("tiejt1.bmp")},
};
// Variant and glyph shape are numbered apart: shapes 1 and 3 both choose variant 1, shapes 2 and 4
// both choose variant 2.
constexpr std::array kRow5{
    PaletteButton{"SpeedButton8", "", OBJ_DG, 1, Tube(1)},
    PaletteButton{"SpeedButton9", "", OBJ_DG, 2, Tube(2)},
    PaletteButton{"SpeedButton10", "", OBJ_DG, 1, Tube(3)},
    PaletteButton{"SpeedButton14", "", OBJ_DG, 2, Tube(4)},
    PaletteButton{"SpeedButton15", "", OBJ_DG, 3, Tube(5)},
    PaletteButton{"SpeedButton16", "", OBJ_DG, 4, Tube(6)},
    PaletteButton{"SpeedButton17", "", OBJ_DG, 5, Tube(7)},
};
constexpr std::array kRow6{
    PaletteButton{"SpeedButton18", "100ml", RQ_XKP, 100, Pic("xkp.bmp")},
    PaletteButton{"SpeedButton19", "100ml", RQ_XKP, 1000, Pic("xkp_z.bmp")},
};
constexpr std::array kRow7{
    PaletteButton{"SpeedButton20", "100ml", RQ_GKP, 100, Pic("gkp.bmp")},
    PaletteButton{"SpeedButton21", "100ml", RQ_GKP, 1000, Pic("gkp_z.bmp")},
};
constexpr std::array kRow8{
    PaletteButton{"SpeedButton22", "100ml", RQ_JQP, 100, Pic("jqp.bmp")},
    PaletteButton{"SpeedButton23", "100ml", RQ_JQP, -100, Pic("d_jqp.bmp")},
};
constexpr std::array kRow9{
    PaletteButton{"SpeedButton24", "竖直的玻璃棒", RQ_BOLB, 1, Pic("bolb.bmp")},
    PaletteButton{"SpeedButton25", "倾斜的玻璃棒", RQ_BOLB, 2, Pic("bolb_x.bmp")},
};

// The order is fixed by the row numbers in kTools: row n must stand at index n - 1. Each entry
// only refers to its kRow array, which therefore has to live as long as the program.
constexpr std::array kRows{
    PaletteRow{"烧杯", kRow1},   PaletteRow{"锥形瓶", kRow2}, PaletteRow{"试管", kRow3},
    PaletteRow{"铁架台", kRow4}, PaletteRow{"导管", kRow5},   PaletteRow{"细口瓶", kRow6},
    PaletteRow{"广口瓶", kRow7}, PaletteRow{"集气瓶", kRow8}, PaletteRow{"玻璃棒", kRow9},
};

} // namespace

std::span<const ToolButton> tool_buttons() { return kTools; }
std::span<const PaletteRow> palette_rows() { return kRows; }

const PaletteRow* palette_row(int row)
{
    // Rows count from 1 because 0 in a ToolButton means that it opens none. Row 9 gives index 8; 0
    // and 10 give null.
    if (row < 1 || row > static_cast<int>(kRows.size()))
        return nullptr;
    return &kRows[static_cast<size_t>(row - 1)];
}

void choose_tool(Experiment& exp, int tool_kind, int tool_variant)
{
    exp.tool_kind = tool_kind;
    exp.tool_variant = tool_variant;
}

// Returns a position in kTools, not the number in the button's name. For RQ_TIEJT no button gives
// the kind directly, but the opener at index 2, SpeedButton14, leads to row 4 that holds it, so
// the result is 2. The first match wins.
int tool_button_for(int tool_kind)
{
    if (tool_kind == 0)
        return 0;
    for (size_t i = 0; i < kTools.size(); ++i) {
        const ToolButton& b = kTools[i];
        if (b.palette_row == 0 && b.tool_kind == tool_kind)
            return static_cast<int>(i);
        // Plain buttons have row 0, which yields null here, so they skip the search of a row.
        if (const PaletteRow* r = palette_row(b.palette_row))
            for (const PaletteButton& p : r->buttons)
                if (p.tool_kind == tool_kind)
                    return static_cast<int>(i);
    }
    return 0;
}

// For row 4 opened from the button at (29, 28) this gives left 54, top 28, width 50 for its two
// buttons and height 25. An unknown row gives width 0.
PalettePlace palette_place(int row, int bx, int by)
{
    const PaletteRow* r = palette_row(row);
    return PalettePlace{bx + kToolButtonSize, by, r ? r->width() : 0, kToolButtonSize};
}

} // namespace tesmora::lab
