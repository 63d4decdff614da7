// Test hook of the player program. When the environment variable
// TESMORA_PLAYER_SELFTEST names a file, the player runs as usual but shows
// no message box: the messages are recorded instead. Once the window has been
// shown and its model read, it draws one frame, writes a picture of the view
// to "<file>.png" and a short report to <file>, and quits. The report has one
// "key=value" line each for: start (the start-up result), molecules,
// records (all records of all molecules), first (the name of the first
// record of the first molecule), objects (scene objects), caption, lit (pixels
// of the picture that differ from the background) and one "message=" line
// per message shown. The end-to-end tests start compiled copies with it.
#pragma once

#include "platform/Messages.h"
#include "player/PlayerModel.h"

#include <memory>
#include <string>
#include <vector>

namespace tesmora::player {

class TPlayerForm;

inline constexpr const char* kSelfTestVariable = "TESMORA_PLAYER_SELFTEST";

class PlayerSelfTest : public platform::MessageSink {
public:
    // The hook when the variable is set (installed as the message sink), or
    // null.
    static std::unique_ptr<PlayerSelfTest> FromEnvironment();
    explicit PlayerSelfTest(std::string reportPath);
    ~PlayerSelfTest() override;

    // Watches the main window: reports after its start-up and quits.
    void Attach(TPlayerForm& form);

protected:
    void ShowInfo(const std::string& text, const std::string& caption) override;
    void ShowError(const std::string& text, const std::string& caption) override;
    int ShowQuestion(const std::string& text, const std::string& caption, platform::AskButtons buttons) override;

private:
    void Report(TPlayerForm& form, StartResult start);

    std::string reportPath_;
    std::vector<std::string> messages_;
    bool installed_ = false;
};

} // namespace tesmora::player
