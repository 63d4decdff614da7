// The command "编译成可执行文件(&C)": a copy of the player program shipped
// beside molforge as "myres/data.obj", with the current document attached as
// a model file, written to the path the user chose. A plain controller: the
// window shows the save dialog and passes the document and the chosen path.
#pragma once

#include "modelfile/AttachedModel.h"
#include "modelfile/ModelDocument.h"

#include <string>

namespace tesmora::builder {

// The save dialog of the command. The ".exe" filter is offered as on the
// other systems the suite runs on; any name is accepted.
inline constexpr const char* kCompileDialogTitle = "编译成可执行文件";
inline constexpr const char* kCompileDialogFilter = "可执行文件 (*.exe);;所有文件 (*)";
inline constexpr const char* kCompileDefaultSuffix = "exe";

// Shown when the player template is not installed beside the program.
inline constexpr const char* kMsgPlayerTemplateMissing =
    "找不到模型播放程序“myres/data.obj”，不能编译。请重新安装本软件。";

class CompileCommand {
public:
    // `programDir` (trailing '/') holds the player template.
    explicit CompileCommand(std::string programDir);

    // <program folder>/myres/data.obj
    std::string TemplatePath() const;
    // Whether the template is a readable file.
    bool TemplateInstalled() const;

    // Writes the compiled executable: complete, or the old target is left
    // as it was. The result's message is "编译已经完成。", the failure and
    // why (CompileFailedMessage), or the missing-template message. The
    // document is only read.
    CompileResult Compile(const ModelDocument& doc, const std::string& targetPath) const;
    // Shows the result's message (information on success, else an error;
    // the failure's detail goes to the log as well).
    void Report(const CompileResult& result) const;
    // Both.
    CompileResult Run(const ModelDocument& doc, const std::string& targetPath) const;

private:
    std::string programDir_;
};

} // namespace tesmora::builder
