// The add-reagent dialog "添加药品": a thin form over AddYpRules. The
// laboratory window creates one right after itself and keeps it; its
// pop-up command "添加药品" places it beside the selected vessel and shows it
// modally with target 0 (rules().prepar should then be the window's own
// prepar). The vessel-properties dialog shows it with target 1 through
// execForVessel.
#pragma once

#include <array>

#include <QDialog>

#include "lab/library/AddYpRules.h"
#include "lab/library/FormKit.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace tesmora::lab {

class TForm5 : public QDialog {
public:
    explicit TForm5(Laboratory& lab, QWidget* parent = nullptr);

    AddYpRules& rules() { return rules_; }
    QTabWidget* pages() const { return tabs_; }
    StringGridView* grid(int page) const { return grids_[static_cast<size_t>(page)]; }

    // Shows the dialog modally for the species grid of the vessel dialog
    // (target 1); the target is 0 again when it returns.
    void execForVessel(VesselRules& form4);

    void pull();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void run(const std::function<void()>& handler);
    QWidget* buildPage(int p);

    AddYpRules rules_;
    FieldBinder fields_;
    QTabWidget* tabs_;
    std::array<StringGridView*, kAddYpPages> grids_{};
    // Per page: the radio buttons, amount fields and unit labels.
    struct PageWidgets {
        std::vector<QRadioButton*> radios;
        std::vector<QLineEdit*> fields;
        std::vector<QLabel*> units;
    };
    std::array<PageWidgets, kAddYpPages> widgets_;
    bool pulling_ = false;
};

} // namespace tesmora::lab
