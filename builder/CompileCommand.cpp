/*
 * Turns the open document into a standalone player program and tells the user how it went. Run
 * chains the two halves: Compile checks the template and passes the work to CompileToExe, and
 * Report shows the result through the current message sink. The object keeps nothing but the
 * program folder.
 */
#include "builder/CompileCommand.h"

#include "platform/Messages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace tesmora::builder {

CompileCommand::CompileCommand(std::string programDir) : programDir_(std::move(programDir))
{
    // TemplatePath simply joins strings, so the slash is added here. An empty folder stays empty
    // and gives a relative path.
    if (!programDir_.empty() && programDir_.back() != '/')
        programDir_ += '/';
}

std::string CompileCommand::TemplatePath() const { return programDir_ + kPlayerTemplatePath; }

bool CompileCommand::TemplateInstalled() const
{
    const std::string path = TemplatePath();
    struct stat st {};
    // The regular-file test rejects a directory of the same name, which could also pass the read
    // check.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

CompileResult CompileCommand::Compile(const ModelDocument& doc, const std::string& targetPath) const
{
    if (!TemplateInstalled()) {
        CompileResult missing;
        missing.message = kMsgPlayerTemplateMissing;
        missing.detail = TemplatePath() + "：没有安装";
        return missing;
    }
    return CompileToExe(doc, TemplatePath(), targetPath);
}

void CompileCommand::Report(const CompileResult& result) const
{
    platform::MessageSink& sink = platform::CurrentMessageSink();
    if (result.ok) {
        sink.Info(result.message, "");
        return;
    }
    // The box says why (CompileFailedMessage); the detail goes to the log.
    if (!result.detail.empty())
        std::fprintf(stderr, "molforge: compile failed: %s\n", result.detail.c_str());
    sink.Error(result.message, "");
}

CompileResult CompileCommand::Run(const ModelDocument& doc, const std::string& targetPath) const
{
    const CompileResult r = Compile(doc, targetPath);
    Report(r);
    return r;
}

} // namespace tesmora::builder
