#include "builder/DocumentCommands.h"

#include "platform/Messages.h"

#include <algorithm>

namespace tesmora::builder {

std::string OpenedCaption(const std::string& path) { return "Tesmora--Quintar-[" + path + "]"; }
std::string SavedCaption(const std::string& path) { return std::string(kInitialCaption) + "-[" + path + "]"; }

std::string WithModelExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name.find('.') != std::string::npos)
        return path;
    return path + kModelFileExtension;
}

DocumentCommands::DocumentCommands(ModelDocument& doc, DocumentFields fields, std::string programDir)
    : doc_(doc), f_(fields), programDir_(std::move(programDir))
{
}

void DocumentCommands::SetCaption(const std::string& caption)
{
    if (hooks.setCaption)
        hooks.setCaption(caption);
}

std::optional<std::string> DocumentCommands::Choose(FileDialogKind kind)
{
    cancelled_ = false;
    std::optional<std::string> path;
    if (hooks.chooseFile)
        path = hooks.chooseFile({kind, ModelFolder(), kModelFileFilter});
    if (!path || path->empty()) {
        cancelled_ = true;
        return std::nullopt;
    }
    if (kind == FileDialogKind::Save)
        return WithModelExtension(*path);
    return path;
}

bool DocumentCommands::ConfirmDiscard()
{
    const bool worth = hooks.sceneWorthSaving && hooks.sceneWorthSaving();
    if (!worth || f_.editCount <= 0)
        return true;
    if (!hooks.askSave)
        return true;
    return hooks.askSave() != SaveChoice::Cancelled;
}

bool DocumentCommands::ReadFile(const std::string& path, bool opened)
{
    if (hooks.resetModel)
        hooks.resetModel();
    f_.currentFileName = path;
    const std::string caption = opened ? OpenedCaption(path) : SavedCaption(path);
    SetCaption(caption);
    f_.lastCaption = caption;
    if (hooks.storeWindowState)
        hooks.storeWindowState(doc_);
    const ModelReadResult r = ReadModelFile(path, doc_);
    auto& sink = platform::CurrentMessageSink();
    if (r.versionMismatch)
        sink.Info(kMsgWrongVersion, "");
    // A file that failed is never the current document: Save asks for a name
    // instead of overwriting it with what was read.
    f_.currentFileName = r.documentName;
    if (!r.ok()) {
        std::string text = r.message.empty() ? std::string(kMsgCannotOpenFile) : r.message;
        if (!r.detail.empty())
            text += "\n" + r.detail;
        sink.Error(text, "");
        return false;
    }
    if (hooks.applyDocument)
        hooks.applyDocument(r);
    f_.editCount = 0;
    return true;
}

bool DocumentCommands::Open()
{
    if (!ConfirmDiscard())
        return false;
    bool read = false;
    if (const std::optional<std::string> path = Choose(FileDialogKind::Open))
        read = ReadFile(*path, true);
    // Whether or not a file was read, the library view is over.
    if (hooks.giveToolsBack)
        hooks.giveToolsBack();
    return read;
}

bool DocumentCommands::StartupLoad(const std::string& commandLine)
{
    f_.currentFileName = commandLine;
    if (commandLine.empty())
        return false;
    return ReadFile(commandLine, false);
}

bool DocumentCommands::SaveTo(const std::string& path)
{
    if (hooks.storeWindowState)
        hooks.storeWindowState(doc_);
    const platform::TextResult r = SaveModelFile(doc_, path);
    if (!r.ok()) {
        platform::CurrentMessageSink().Error(r.detail.empty() ? "不能保存文件\n" + path : r.detail, "");
        return false;
    }
    SetCaption(SavedCaption(path));
    f_.editCount = 0;
    return true;
}

bool DocumentCommands::Save()
{
    cancelled_ = false;
    if (!f_.currentFileName.empty())
        return SaveTo(f_.currentFileName);
    return SaveAs();
}

bool DocumentCommands::SaveAs()
{
    const std::optional<std::string> path = Choose(FileDialogKind::Save);
    if (!path)
        return false;
    if (!SaveTo(*path))
        return false;
    f_.currentFileName = *path;
    return true;
}

SaveChoice DocumentCommands::SaveForPrompt()
{
    return Save() ? SaveChoice::Saved : SaveChoice::Cancelled;
}

// ---- Binding to the window model -------------------------------------------------

void BindToWindowModel(DocumentCommands& commands, MainWindowModel& model)
{
    DocumentCommands::Hooks& h = commands.hooks;
    h.sceneWorthSaving = [&model] { return model.SceneWorthSaving(); };
    h.askSave = [&model] { return model.askSave ? model.askSave() : SaveChoice::Cancelled; };
    h.resetModel = [&model] { model.ResetModel(); };
    h.setCaption = [&model](const std::string& c) { model.setCaption(c); };
    h.storeWindowState = [&model](ModelDocument& doc) {
        MolforgeState& st = model.state();
        TSence& scene = model.scene();
        TLight& light = model.light();
        doc.view.rotation[0] = scene.Rotation.x;
        doc.view.rotation[1] = scene.Rotation.y;
        doc.view.rotation[2] = scene.Rotation.z;
        doc.view.scale[0] = scene.Scale.x;
        doc.view.scale[1] = scene.Scale.y;
        doc.view.scale[2] = scene.Scale.z;
        doc.view.savedRotation[0] = st.savedRotation.x;
        doc.view.savedRotation[1] = st.savedRotation.y;
        doc.view.savedRotation[2] = st.savedRotation.z;
        doc.display = st.display;
        const float ambient[4] = {scene.Ambient.r, scene.Ambient.g, scene.Ambient.b, scene.Ambient.a};
        std::copy(ambient, ambient + 4, doc.display.ambient);
        std::copy(light.Diffuse, light.Diffuse + 4, doc.display.diffuse);
        std::copy(light.Position, light.Position + 4, doc.display.lightPosition);
        std::copy(light.Specular, light.Specular + 4, doc.display.specular);
        doc.libraryItemCount = st.libraryItemCount;
    };
    h.applyDocument = [&model](const ModelReadResult& r) {
        MolforgeState& st = model.state();
        ModelDocument& doc = model.document();
        TSence& scene = model.scene();
        TLight& light = model.light();
        scene.Rotation = {doc.view.rotation[0], doc.view.rotation[1], doc.view.rotation[2]};
        scene.Scale = {doc.view.scale[0], doc.view.scale[1], doc.view.scale[2]};
        st.savedRotation = {doc.view.savedRotation[0], doc.view.savedRotation[1], doc.view.savedRotation[2]};
        // The precision values are the window's, not the file's.
        const float precision = st.display.precision;
        const float reduced = st.display.reducedPrecision;
        st.display = doc.display;
        st.display.precision = precision;
        st.display.reducedPrecision = reduced;
        st.libraryItemCount = doc.libraryItemCount;
        model.BuildAll();
        scene.Ambient = {st.display.ambient[0], st.display.ambient[1], st.display.ambient[2], st.display.ambient[3]};
        std::copy(st.display.diffuse, st.display.diffuse + 4, light.Diffuse);
        std::copy(st.display.lightPosition, st.display.lightPosition + 4, light.Position);
        std::copy(st.display.specular, st.display.specular + 4, light.Specular);
        scene.ApplyAmbient();
        light.Apply();
        auto apply = [](ButtonChange c, bool& enabled) {
            if (c == ButtonChange::Enable)
                enabled = true;
            else if (c == ButtonChange::Disable)
                enabled = false;
        };
        apply(r.zoom.zoomIn, st.controls.zoom.zoomInEnabled);
        apply(r.zoom.zoomOut, st.controls.zoom.zoomOutEnabled);
    };
    h.giveToolsBack = [&model] {
        MolforgeState& st = model.state();
        ControlStates& c = st.controls;
        c.selectDown = false;
        if (st.mode == MouseMode::Select)
            st.mode = MouseMode::None;
        c.buildToolsEnabled = true;
        c.deleteEnabled = true;
        c.toolDown = TemplateTool::None;
    };
}

} // namespace tesmora::builder
