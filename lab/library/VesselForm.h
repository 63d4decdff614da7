// The vessel-properties dialog "容器属性" and the dialogs it opens: the
// species variables dialog "为实验数据定义变量", the equation search dialog
// "搜索方程式" and the equation add dialog "添加方程式". Thin forms over
// VesselRules and its companions.
//
// The laboratory window creates a TForm4 for the selected vessel (kind 101
// to 299) with its long-lived add-reagent dialog, opens it on page 0 or,
// when sel_part is 1, on page 2, shows it modally and frees it; then, when
// no experiment runs, it calls prepar. While the dialog is shown, the run
// loop calls refresh_vessel_dialog after every step.
#pragma once

#include <functional>
#include <initializer_list>

#include <QDialog>

#include "lab/library/FormKit.h"
#include "lab/library/LabDialogs.h"
#include "lab/library/VesselRules.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QSlider;
class QTabWidget;

namespace tesmora::lab {

class TForm5;

class TForm4 : public QDialog {
public:
    // `form5` is the laboratory window's add-reagent dialog (may be null in
    // tests that replace showAddReagent). `page` is the page it opens on.
    TForm4(Laboratory& lab, TForm5* form5, QWidget* parent = nullptr, int page = 0);
    ~TForm4() override;

    VesselRules& rules() { return rules_; }
    QTabWidget* pages() const { return tabs_; }
    StringGridView* speciesGrid() const { return species_; }
    StringGridView* equationGrid() const { return equations_; }
    QPlainTextEdit* memo() const { return memo_; }
    QMenu* popupMenu() const { return popup_; }

    // What the dialog's buttons open: by default the add-reagent dialog for
    // target 1, the species variables dialog, the equation search and add
    // dialogs, and the font dialog, each modal. Tests may put their own in
    // their place.
    std::function<void()> showAddReagent;
    std::function<void()> showSpeciesVariables;
    std::function<void()> showFcsSearch;
    std::function<void()> showFcsAdd;
    std::function<bool(LabFont&)> chooseFont;

    // The run loop's refresh: the grids and details from the live object.
    void refreshFromRun();
    // Shows the rules' state in the controls.
    void pull();

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void run(const std::function<void()>& handler);
    // A page's command buttons, two to a row, each running its rule.
    struct Command {
        const char* name;
        const char* caption;
        void (VesselRules::*handler)();
    };
    QGridLayout* commandGrid(QWidget* page, std::initializer_list<Command> commands);
    void insertSymbol(int k);
    void copyEquation();
    QWidget* buildSpeciesPage();
    QWidget* buildEquationPage();
    QWidget* buildSettingsPage();

    Laboratory& lab_;
    TForm5* form5_;
    VesselRules rules_;
    int first_page_;
    FieldBinder fields_;
    QTabWidget* tabs_ = nullptr;
    StringGridView* species_ = nullptr;
    StringGridView* equations_ = nullptr;
    QRadioButton* molEntry_ = nullptr;
    QRadioButton* massEntry_ = nullptr;
    QLineEdit* molEdit_ = nullptr;
    QLineEdit* massEdit_ = nullptr;
    QLabel* molUnit_ = nullptr;
    QLabel* massUnit_ = nullptr;
    QCheckBox* checks_[3] = {};
    QSlider* speed_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QMenu* popup_ = nullptr;
    bool pulling_ = false;
    bool closed_ = false;
};

// The vessel-properties dialog being shown, or null.
TForm4* shown_vessel_dialog();

class TForm4_sub_bl : public QDialog {
public:
    TForm4_sub_bl(VesselRules& form4, QWidget* parent = nullptr);

    SubBlRules& rules() { return rules_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    SubBlRules rules_;
    FieldBinder fields_;
    QLabel* name_;
};

class TForm_fcs_search : public QDialog {
public:
    TForm_fcs_search(VesselRules& form4, QWidget* parent = nullptr);

    FcsSearchRules& rules() { return rules_; }

private:
    VesselRules& form4_;
    FcsSearchRules rules_;
};

class TForm_fcs_add : public QDialog {
public:
    // `changed` runs after every addition (the vessel dialog shows it).
    TForm_fcs_add(VesselRules& form4, std::function<void()> changed, QWidget* parent = nullptr);

    FcsAddRules& rules() { return rules_; }
    StringGridView* grid() const { return grid_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    VesselRules& form4_;
    std::function<void()> changed_;
    FcsAddRules rules_;
    StringGridView* grid_;
};

} // namespace tesmora::lab
