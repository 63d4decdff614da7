/*
 * Changes how the model is shown by writing the window model's state and then bringing the scene
 * up to date. Line width and environment settings finish with RebuildScene, while font and
 * precision changes sit between ClearScene and BuildAll. The toggles and the view reset only set
 * fields.
 */
#include "builder/ViewCommands.h"

#include "modelfile/SuiteSettings.h"
#include "scene/PrecisionDialog.h"

#include <algorithm>

namespace tesmora::builder {

int LineWidthItemIndex(float width)
{
    // Exact comparison works because the listed widths are small whole numbers: 8.0 gives index 5,
    // 6.0 or 2.5 gives -1.
    for (size_t i = 0; i < kLineWidthItems.size(); ++i)
        if (float(kLineWidthItems[i].width) == width)
            return int(i);
    return -1;
}

void SetLineWidth(MainWindowModel& model, int width)
{
    model.state().display.lineWidth = float(width);
    model.RebuildScene();
}

void SetLabelFont(MainWindowModel& model, const LabelFont& font)
{
    model.ClearScene();
    model.state().labelFont = font;
    model.BuildAll();
}

void PrecisionCommand(MainWindowModel& model, const std::function<void()>& showDialog)
{
    // The change arrives as a callback so that it lands after the old scene is cleared and before
    // the new one is built.
    RunPrecisionCommand(model.state().display, showDialog, [&model](const std::function<void()>& change) {
        model.ClearScene();
        change();
        model.BuildAll();
    });
}

void SettingsCommand(MainWindowModel& model, const std::function<void()>& fillAndShow)
{
    // The dialog is modal, so the copies below start only after it has closed and see its final
    // values.
    if (fillAndShow)
        fillAndShow();
    const DisplaySettings& d = model.state().display;
    TLight& light = model.light();
    std::copy(d.lightPosition, d.lightPosition + 4, light.Position);
    std::copy(d.diffuse, d.diffuse + 4, light.Diffuse);
    std::copy(d.specular, d.specular + 4, light.Specular);
    light.Apply();
    model.scene().Ambient = {d.ambient[0], d.ambient[1], d.ambient[2], d.ambient[3]};
    model.scene().ApplyAmbient();
    model.RebuildScene();
}

void ResetView(MainWindowModel& model)
{
    model.scene().Rotation = {0, 0, 0};
    model.scene().Scale = {1, 1, 1};
    MolforgeState& st = model.state();
    st.controls.selectDown = false;
    st.controls.dragDown = false;
    // Only select mode is left; another mouse mode survives the reset.
    if (st.mode == MouseMode::Select)
        st.mode = MouseMode::None;
}

void ToggleToolBars(ControlStates& controls) { controls.toolBarsShown = !controls.toolBarsShown; }

void ToggleTemplateBar(ControlStates& controls)
{
    // Hiding returns early and leaves the tools' enabled flags as they are.
    if (controls.templateShown) {
        controls.templateShown = false;
        return;
    }
    controls.templateShown = true;
    controls.buildToolsEnabled = true;
    controls.deleteEnabled = true;
}

// Joined without a separator, so programDir has to end in one: "/opt/m/" gives
// "/opt/m/帮助/index.htm".
std::string HelpPagePath(const std::string& programDir) { return programDir + "帮助/index.htm"; }
std::string WebPageAddress() { return ProductWebAddress(); }
std::string MailLink() { return ContactMailAddress(); }

} // namespace tesmora::builder
