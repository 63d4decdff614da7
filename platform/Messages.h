// Modal message boxes and questions behind an interface, so that forms and
// controllers show the same texts in the program and can be checked in
// tests. The interface and the recording sink need no Qt; the Qt sink (modal
// message boxes) lives in the tesmora_platform_qt library.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace tesmora::platform {

// Which buttons a question offers.
enum class AskButtons { Ok, OkCancel, YesNo, YesNoCancel };

// Which button answered a question.
namespace Answer {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace Answer

// The answer a question gets when it is dismissed without a choice (or no
// user can be asked): Cancel where offered, else No, else Ok.
int DismissAnswer(AskButtons buttons);

// While something that other programs wait for is held (a save's lock of
// its file, SaveLock.h), no box may be shown: the box would keep them waiting
// for as long as the user takes over it. A holder counts itself in with a
// HeldForOthers for as long as it holds. A box shown while any is held in
// the process is a fault of the program: it is written to standard error,
// and a build with checks (NDEBUG not defined, as the tests are built)
// ends there, so that a test that reaches it fails. A build without shows
// the box all the same.
class HeldForOthers {
public:
    HeldForOthers();
    ~HeldForOthers();
    HeldForOthers(const HeldForOthers&) = delete;
    HeldForOthers& operator=(const HeldForOthers&) = delete;
    // Whether any is alive in this process.
    static bool Any();
};

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // An information box with one OK button.
    void Info(const std::string& text, const std::string& caption);
    // An error box with one OK button.
    void Error(const std::string& text, const std::string& caption);
    // A question; returns one of the Answer values matching `buttons`.
    int Ask(const std::string& text, const std::string& caption, AskButtons buttons);

protected:
    // What each sink does with a box; the calls above first check that
    // nothing is held for others (HeldForOthers).
    virtual void ShowInfo(const std::string& text, const std::string& caption) = 0;
    virtual void ShowError(const std::string& text, const std::string& caption) = 0;
    virtual int ShowQuestion(const std::string& text, const std::string& caption, AskButtons buttons) = 0;
};

// Modal Qt message boxes (defined in tesmora_platform_qt). Without a
// QApplication it writes to standard error and asks nobody.
class QtMessageSink : public MessageSink {
protected:
    void ShowInfo(const std::string& text, const std::string& caption) override;
    void ShowError(const std::string& text, const std::string& caption) override;
    int ShowQuestion(const std::string& text, const std::string& caption, AskButtons buttons) override;
};

// Writes every message to standard error; questions get DismissAnswer.
// This is the current sink until a program installs another one.
class StderrMessageSink : public MessageSink {
protected:
    void ShowInfo(const std::string& text, const std::string& caption) override;
    void ShowError(const std::string& text, const std::string& caption) override;
    int ShowQuestion(const std::string& text, const std::string& caption, AskButtons buttons) override;
};

// For tests: records every message and answers questions from a script.
class RecordingMessageSink : public MessageSink {
public:
    enum class Kind { Info, Error, Ask };
    struct Entry {
        Kind kind;
        std::string text;
        std::string caption;
        AskButtons buttons = AskButtons::Ok;
    };

    std::vector<Entry> entries;
    std::deque<int> answers;   // consumed front first by Ask
    int unscriptedAsks = 0;    // questions asked with no answer left (they got DismissAnswer)

    std::vector<std::string> texts() const;
    void clear() { entries.clear(); answers.clear(); unscriptedAsks = 0; }

protected:
    void ShowInfo(const std::string& text, const std::string& caption) override;
    void ShowError(const std::string& text, const std::string& caption) override;
    int ShowQuestion(const std::string& text, const std::string& caption, AskButtons buttons) override;
};

// The process-wide sink that forms and controllers report through. Never
// null: falls back to a StderrMessageSink. SetMessageSink(nullptr) restores
// that fallback; it returns the sink it replaced (nullptr for the fallback).
MessageSink& CurrentMessageSink();
MessageSink* SetMessageSink(MessageSink* sink);

// Installs a sink for a scope (a test, a batch operation) and puts the
// previous one back afterwards.
class ScopedMessageSink {
public:
    explicit ScopedMessageSink(MessageSink& sink) : previous_(SetMessageSink(&sink)) {}
    ~ScopedMessageSink() { SetMessageSink(previous_); }
    ScopedMessageSink(const ScopedMessageSink&) = delete;
    ScopedMessageSink& operator=(const ScopedMessageSink&) = delete;

private:
    MessageSink* previous_;
};

} // namespace tesmora::platform
