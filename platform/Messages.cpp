#include "platform/Messages.h"

#include <atomic>
#include <cstdio>

namespace tesmora::platform {

int DismissAnswer(AskButtons buttons)
{
    switch (buttons) {
    case AskButtons::Ok:
        return Answer::Ok;
    case AskButtons::YesNo:
        return Answer::No;
    case AskButtons::OkCancel:
    case AskButtons::YesNoCancel:
        break;
    }
    return Answer::Cancel;
}

namespace {
void Print(const char* kind, const std::string& text, const std::string& caption)
{
    std::fprintf(stderr, "[%s] %s: %s\n", kind, caption.c_str(), text.c_str());
}
} // namespace

void StderrMessageSink::Info(const std::string& text, const std::string& caption)
{
    Print("info", text, caption);
}

void StderrMessageSink::Error(const std::string& text, const std::string& caption)
{
    Print("error", text, caption);
}

int StderrMessageSink::Ask(const std::string& text, const std::string& caption, AskButtons buttons)
{
    Print("question", text, caption);
    return DismissAnswer(buttons);
}

void RecordingMessageSink::Info(const std::string& text, const std::string& caption)
{
    entries.push_back({Kind::Info, text, caption, AskButtons::Ok});
}

void RecordingMessageSink::Error(const std::string& text, const std::string& caption)
{
    entries.push_back({Kind::Error, text, caption, AskButtons::Ok});
}

int RecordingMessageSink::Ask(const std::string& text, const std::string& caption, AskButtons buttons)
{
    entries.push_back({Kind::Ask, text, caption, buttons});
    if (answers.empty()) {
        ++unscriptedAsks;
        return DismissAnswer(buttons);
    }
    int a = answers.front();
    answers.pop_front();
    return a;
}

std::vector<std::string> RecordingMessageSink::texts() const
{
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const Entry& e : entries)
        out.push_back(e.text);
    return out;
}

namespace {
StderrMessageSink gFallbackSink;
std::atomic<MessageSink*> gCurrentSink{nullptr};
} // namespace

MessageSink& CurrentMessageSink()
{
    MessageSink* s = gCurrentSink.load();
    return s ? *s : gFallbackSink;
}

MessageSink* SetMessageSink(MessageSink* sink)
{
    return gCurrentSink.exchange(sink);
}

} // namespace tesmora::platform
