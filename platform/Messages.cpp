/*
 * Sends message boxes and questions to whichever sink is installed, or to standard error when none
 * is. The public calls of the base class first check the count of live HeldForOthers objects, then
 * hand over to the sink's own Show method, so a sink need not repeat the check. The count and the
 * current sink are shared by the whole process and are atomic.
 */
#include "platform/Messages.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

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
        // Both sets offer Cancel, so they share the return below the switch.
        break;
    }
    return Answer::Cancel;
}

namespace {

void Print(const char* kind, const std::string& text, const std::string& caption)
{
    std::fprintf(stderr, "[%s] %s: %s\n", kind, caption.c_str(), text.c_str());
}

// A count, not a flag: with two holders alive, the end of one leaves it at 1 and Any() still true.
std::atomic<int> gHeldForOthers{0};

// A box is about to be shown: a fault while something is held for others.
void CheckNothingHeld(const char* kind, const std::string& text)
{
    if (!HeldForOthers::Any())
        return;
    std::fprintf(stderr, "A %s box was shown while a save held its file's lock, which keeps every other save of "
                 "the file waiting for the user: %s\n", kind, text.c_str());
#ifndef NDEBUG
    std::abort();
#endif
}

} // namespace

HeldForOthers::HeldForOthers()
{
    ++gHeldForOthers;
}

HeldForOthers::~HeldForOthers()
{
    --gHeldForOthers;
}

bool HeldForOthers::Any()
{
    return gHeldForOthers.load() > 0;
}

void MessageSink::Info(const std::string& text, const std::string& caption)
{
    CheckNothingHeld("message", text);
    ShowInfo(text, caption);
}

void MessageSink::Error(const std::string& text, const std::string& caption)
{
    CheckNothingHeld("error", text);
    ShowError(text, caption);
}

int MessageSink::Ask(const std::string& text, const std::string& caption, AskButtons buttons)
{
    CheckNothingHeld("question", text);
    return ShowQuestion(text, caption, buttons);
}

void StderrMessageSink::ShowInfo(const std::string& text, const std::string& caption)
{
    Print("info", text, caption);
}

void StderrMessageSink::ShowError(const std::string& text, const std::string& caption)
{
    Print("error", text, caption);
}

int StderrMessageSink::ShowQuestion(const std::string& text, const std::string& caption, AskButtons buttons)
{
    Print("question", text, caption);
    return DismissAnswer(buttons);
}

void RecordingMessageSink::ShowInfo(const std::string& text, const std::string& caption)
{
    entries.push_back({Kind::Info, text, caption, AskButtons::Ok});
}

void RecordingMessageSink::ShowError(const std::string& text, const std::string& caption)
{
    entries.push_back({Kind::Error, text, caption, AskButtons::Ok});
}

int RecordingMessageSink::ShowQuestion(const std::string& text, const std::string& caption, AskButtons buttons)
{
    // The question is recorded even when no answer is left. A scripted answer is returned as it
    // stands, not checked against the buttons: a 6 queued for an OkCancel question comes back as
    // Yes.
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
    // Swapped in one step, so the caller gets exactly the sink it replaced. Only the pointer is
    // kept: the sink must live until another is installed, and nested scopes must end in reverse
    // order.
    return gCurrentSink.exchange(sink);
}

} // namespace tesmora::platform
