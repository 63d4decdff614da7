#include "builder/DocumentCommands.h"

#include "platform/CodePage.h"
#include "platform/FileWrite.h"
#include "platform/Messages.h"
#include "platform/SaveLock.h"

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

std::string ReplaceModelQuestion(const std::string& path)
{
    return "文件“" + platform::ShownName(path) + "”已经存在。要替换它吗？";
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
    if (kind == FileDialogKind::Save) {
        // The dialog asked about the name as typed; a model under that name
        // with the extension added is a file it never showed, asked about here.
        const std::string model = WithModelExtension(*path);
        if (model != *path && platform::StampOf(model).exists &&
            platform::CurrentMessageSink().Ask(ReplaceModelQuestion(model), "保存", platform::AskButtons::YesNo) !=
                platform::Answer::Yes) {
            cancelled_ = true;
            return std::nullopt;
        }
        return model;
    }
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
    file_.Remember(path, r.file);
    // A file that failed is never the current document: Save asks for a name
    // instead of overwriting it with what was read.
    f_.currentFileName = r.documentName;
    if (!ReportModelRead(r))
        return false;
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

bool DocumentCommands::SaveTo(const std::string& path, const platform::KnownFile* chosen)
{
    bool takingAsked = false;
    if (!platform::MayTakeFile(path, takingAsked))
        return false; // the file stays its owner's
    // No other save of the file lands between the look at it and the rename.
    platform::SaveLock lock(path);
    const platform::KnownFile& known = chosen ? *chosen : file_;
    const std::optional<platform::TextResult> written = platform::WriteIfMayReplace(known, path, lock, [&] {
        if (hooks.storeWindowState)
            hooks.storeWindowState(doc_);
        return SaveModelFile(doc_, path);
    });
    if (!lock.ok()) {
        // Nothing more to say where the user chose not to save over a lock
        // he could not wait out.
        if (!lock.why().empty())
            platform::CurrentMessageSink().Error(kMsgCannotSaveModel + platform::ShownName(path) + "\n" + lock.why(),
                                                 "");
        return false;
    }
    if (!written)
        return false; // the other save stays
    const platform::TextResult& r = *written;
    lock.Unlock(); // before anything is shown
    if (!r.ok()) {
        platform::CurrentMessageSink().Error(CannotSaveModelText(path, r), "");
        return false;
    }
    file_.Remember(path, r.stamp);
    platform::SayOwnerChange(r, takingAsked);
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
    // What the dialog found there: a file another window saved there since
    // is asked about.
    const platform::KnownFile found = platform::ChosenFile(*path);
    if (!SaveTo(*path, &found))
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
    h.storeWindowState = [&model](ModelDocument& doc) { model.StoreWindowState(doc); };
    h.applyDocument = [&model](const ModelReadResult& r) { model.ApplyReadDocument(r); };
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
