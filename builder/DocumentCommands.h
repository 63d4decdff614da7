// molforge's document commands without a widget: Open, Save, Save As, the
// start-up load, the save prompt's "是", and the document state they
// keep: the window caption, CurrentFileName, LastCaption and EditCount.
//
// The commands work on the window's ModelDocument with the model file reader
// and writer. What belongs to the window (the save prompt, the file dialogs,
// resetting and rebuilding the scene, the tools) comes in through Hooks.
#pragma once

#include "builder/MainWindowModel.h"
#include "modelfile/ModelDocument.h"
#include "modelfile/ModelFile.h"
#include "platform/FileStamp.h"

#include <functional>
#include <optional>
#include <string>

namespace tesmora::builder {

// The folder the model file dialogs open in (under the program folder), and
// their filter and default extension.
inline constexpr const char* kModelFolderName = "三维例子";
inline constexpr const char* kModelFileFilter = "*.mq3";
inline constexpr const char* kModelFileExtension = ".mq3";

// Captions: after Open two hyphens, after a save or the start-up load one.
std::string OpenedCaption(const std::string& path);
std::string SavedCaption(const std::string& path);

// A name chosen in the save dialog gets ".mq3" when it has no extension.
std::string WithModelExtension(const std::string& path);
// The question before a save replaces the model `path` that the save dialog
// did not show (the user typed its name without the extension).
std::string ReplaceModelQuestion(const std::string& path);

enum class FileDialogKind { Open, Save };
struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    std::string folder; // ProgramDir + "三维例子"
    std::string filter; // "*.mq3"
};

// The document fields of the main window.
struct DocumentFields {
    std::string& currentFileName;
    std::string& lastCaption;
    int& editCount;
};

class DocumentCommands {
public:
    struct Hooks {
        // More than one scene object or flat text (the scene half of the
        // save-prompt condition).
        std::function<bool()> sceneWorthSaving;
        // Shows the save prompt; without a hook the command goes on.
        std::function<SaveChoice()> askSave;
        // A file dialog; nullopt when the user cancels.
        std::function<std::optional<std::string>(const FileDialogRequest&)> chooseFile;
        // Empties the model and the view (the window's ResetModel).
        std::function<void()> resetModel;
        // Copies the window's view, display values and light into the
        // document (before writing, and before reading so the document holds
        // the window's precision).
        std::function<void(ModelDocument&)> storeWindowState;
        // A read succeeded: the window takes the view, display values and
        // light from the document, builds the scene and sets the zoom buttons.
        std::function<void(const ModelReadResult&)> applyDocument;
        // The end of Open: select mode off, the thirteen building tools
        // enabled and released (all but delete carbon).
        std::function<void()> giveToolsBack;
        std::function<void(const std::string&)> setCaption;
    };

    DocumentCommands(ModelDocument& doc, DocumentFields fields, std::string programDir);

    Hooks hooks;

    std::string ModelFolder() const { return programDir_ + kModelFolderName; }

    // The save prompt where it is due (scene worth saving and EditCount > 0);
    // false when it was cancelled.
    bool ConfirmDiscard();
    // Open: the prompt, the open dialog, the read. After a failed read the
    // document is untitled (a later Save asks for a name). Answers whether a
    // file was read.
    bool Open();
    // Save to CurrentFileName, or ask for a name when the document is
    // untitled. False when cancelled or when the file could not be written.
    bool Save();
    bool SaveAs();
    // The start-up load of the command-line file (nothing when it is empty).
    bool StartupLoad(const std::string& commandLine);
    // The save prompt's "是": Saved, or Cancelled when the save dialog of an
    // untitled document was cancelled or the file could not be written.
    SaveChoice SaveForPrompt();

    // Writes the document to `path`; on success the caption names it with one
    // hyphen and EditCount is 0. A failure is reported and changes nothing.
    // When `path` is the file last read or saved here and another window or
    // program saved it since, the user is asked first; "否" keeps that file
    // and the save fails. A name chosen in the save dialog is given with
    // `chosen`, what the dialog found there (platform::ChosenFile): a file
    // another window or program saved or made there since is asked about.
    bool SaveTo(const std::string& path, const platform::KnownFile* chosen = nullptr);
    // Reads `path` with the given caption style (Open: two hyphens).
    bool ReadFile(const std::string& path, bool opened);

    // The last save or open dialog was cancelled.
    bool Cancelled() const { return cancelled_; }

private:
    std::optional<std::string> Choose(FileDialogKind kind);
    void SetCaption(const std::string& caption);

    ModelDocument& doc_;
    DocumentFields f_;
    std::string programDir_;
    bool cancelled_ = false;
    platform::KnownFile file_; // the file last read or saved, as it was then
};

// Hooks that bind the commands to a main window model (everything but the
// file dialogs, which are the window's; the save prompt is the model's
// askSave). New stays the window model's own command.
void BindToWindowModel(DocumentCommands& commands, MainWindowModel& model);

} // namespace tesmora::builder
