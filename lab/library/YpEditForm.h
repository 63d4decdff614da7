// The reagent library editor's window, "药品编辑器": a thin form over
// YpEditRules. Its opener shows it modally and frees it; a successful
// "保存" or "确定" has by then written the library file and replaced the
// laboratory's reagent table; closing it otherwise asks first whether to
// save changes that were not saved.
#pragma once

#include <array>
#include <functional>
#include <string>

#include <QDialog>

#include "lab/library/FormKit.h"
#include "lab/library/YpEditRules.h"

class QFrame;
class QRadioButton;

namespace tesmora::lab {

class TForm_yp_edit : public QDialog {
public:
    // `program_dir` is the folder whose res/allyp.txt the editor saves;
    // empty keeps the laboratory's app_dir.
    TForm_yp_edit(Laboratory& lab, QWidget* parent = nullptr, std::string program_dir = {});

    YpEditRules& rules() { return rules_; }
    StringGridView* grid() const { return grid_; }
    QRadioButton* filterButton(int k) const { return radios_[static_cast<size_t>(k)]; }

    // The swatch's colour dialog; tests put a fixed choice in its place.
    std::function<bool(TColor&)> chooseColor;

    // Shows the rules' state in the controls.
    void pull();

    // "取消", the close box and Esc: asks first when changes were not saved.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void run(const std::function<void()>& handler);

    YpEditRules rules_;
    std::string program_dir_;
    FieldBinder fields_;
    StringGridView* grid_;
    QFrame* swatch_;
    std::array<QRadioButton*, kYpFilters> radios_{};
};

} // namespace tesmora::lab
