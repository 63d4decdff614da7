// The equation library editor's window, "方程式编辑器": a thin form over
// FcsEditRules. Its opener shows it modally and frees it; a successful
// "保存" or "确定" has by then written the library file and replaced the
// laboratory's equation table; closing it otherwise asks first whether to
// save changes that were not saved.
#pragma once

#include <functional>
#include <string>

#include <QDialog>

#include "lab/library/FcsEditRules.h"
#include "lab/library/FormKit.h"

namespace tesmora::lab {

class TForm_fcs_edit : public QDialog {
public:
    TForm_fcs_edit(Laboratory& lab, QWidget* parent = nullptr, std::string program_dir = {});

    FcsEditRules& rules() { return rules_; }
    StringGridView* list() const { return list_; }
    StringGridView* reactants() const { return reactants_; }
    StringGridView* products() const { return products_; }

    // "打开药品编辑器": by default the reagent editor, modal, owned by this
    // dialog; tests put their own in its place.
    std::function<void()> openYpEditor;

    void pull();

    // "取消", the close box and Esc: asks first when changes were not saved.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void run(const std::function<void()>& handler);

    Laboratory& lab_;
    FcsEditRules rules_;
    std::string program_dir_;
    FieldBinder fields_;
    StringGridView* list_;
    StringGridView* reactants_;
    StringGridView* products_;
};

} // namespace tesmora::lab
