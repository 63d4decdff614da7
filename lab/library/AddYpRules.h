// The add-reagent dialog ("添加药品") without its window: six pages of
// library reagents (solids, liquids, gases, solutes, solutions, ions), a
// name field with its find button and the amount fields of each page, and
// "添加", which turns the amount into mol, g and ml and delivers it either
// to the selected vessel on the workbench (target 0) or into the species
// grid of the vessel-properties dialog (target 1).
//
// One dialog lives as long as the laboratory window: the active page, the
// radio buttons and the typed names stay from one use to the next.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lab/library/DialogKit.h"
#include "lab/sim/AddAmounts.h"
#include "lab/sim/Experiment.h"

namespace tesmora::lab {

class VesselRules;

// One amount field of a page with the radio button that shows it.
struct AddYpField {
    const char* radio;         // "RadioButton1" ...
    const char* radio_caption; // "物质的量", "质量", "体积"
    const char* control;       // "Edit1" ...
    AddYpEntry entry;
    const char* unit;          // "mol", "g", "ml"
};

// One page: its grid ("名称", "分子量"), the name field and the amount
// fields, of which the checked radio button's is shown.
struct AddYpPageState {
    StringGrid grid{3, 1};
    std::string name;                // Edit12 .. Edit17
    int checked = 0;                 // the checked radio button of the page
    std::vector<std::string> amount; // the amount fields, as typed
};

struct AddYpPageInfo {
    const char* caption;    // "固体" ...
    const char* grid;       // "StringGrid1" ...
    const char* name_field; // "Edit12" ...
    std::vector<AddYpField> fields;
};
const AddYpPageInfo& add_yp_page_info(int page);

class AddYpRules {
public:
    explicit AddYpRules(Laboratory& lab);

    std::array<AddYpPageState, kAddYpPages> pages;
    int active = 0;               // PageControl1's page
    std::string Edit19 = "0.1";   // concentration on the "溶液" page
    std::string focus;

    // 0: the object at sel_index; 1: the species grid of `form4`.
    int add_yp_target = 0;
    VesselRules* form4 = nullptr;
    // The laboratory window's prepar after a delivery to the workbench.
    std::function<void()> prepar;

    // Every showing: the grids from the current library, the amounts "0",
    // the concentration "0.1", each name field from its grid's row.
    void FormShow();
    // A grid row is selected: the name field takes its name.
    void select_row(int page, int row);
    // The find buttons SpeedButton1Click .. SpeedButton6Click, and Enter
    // in a page's name field.
    void find_button(int page);
    void name_enter(int page) { find_button(page); }
    // "添加" on the active page.
    void BitBtn1Click();

    // The library reagent a typed formula designates on a page of this suffix.
    int find_yp_symbol(const std::string& name, const std::string& suffix) const;

private:
    void add_one();
    void add_solution();
    // A real of the named field, refused with the dialog's messages.
    bool amount_of(const std::string& text, const char* control, const char* bad_text, double& out);
    // Whether every new one of the names still fits the target.
    bool room_for(const std::vector<std::string>& names);
    // Whether the target can take the amounts: each finite, the solids and
    // liquids within the vessel's capacity, each species within
    // kAmountLimit; otherwise says why, naming the value.
    bool fits(const std::vector<std::pair<std::string, YpAmount>>& adds);
    // The amount field of the active page's checked radio button.
    std::string amount_control() const;
    void deliver(const std::string& name, const YpAmount& a);

    Laboratory& lab_;
};

} // namespace tesmora::lab
