/*
 * Drives an unattended run of the player: messages go into a list instead of boxes, and after
 * start-up a picture and a text report are written and the application quits. FromEnvironment
 * installs the object as message sink, Attach hooks the form's start callback, and Report runs
 * from a timer once that callback has fired. Attach must come before the form starts, and the
 * object must outlive both callback and timer, which hold a bare pointer to it.
 */
#include "player/SelfTest.h"

#include "player/PlayerForm.h"

#include <QApplication>
#include <QImage>
#include <QTimer>

#include <cstdlib>
#include <fstream>

namespace tesmora::player {

namespace {

const char* StartName(StartResult r)
{
    switch (r) {
    case StartResult::AlreadyShown: return "shown";
    case StartResult::CannotOpenProgram: return "cannot-open";
    case StartResult::NoAttachment: return "no-attachment";
    case StartResult::ReadFailed: return "read-failed";
    case StartResult::Read: return "read";
    }
    return "?";
}

} // namespace

std::unique_ptr<PlayerSelfTest> PlayerSelfTest::FromEnvironment()
{
    const char* path = std::getenv(kSelfTestVariable);
    // A variable that is set but empty counts as unset.
    if (!path || !*path)
        return nullptr;
    auto hook = std::make_unique<PlayerSelfTest>(path);
    platform::SetMessageSink(hook.get());
    // Set only here, so that an object built directly through the constructor does not remove a
    // sink it never installed.
    hook->installed_ = true;
    return hook;
}

PlayerSelfTest::PlayerSelfTest(std::string reportPath) : reportPath_(std::move(reportPath)) {}

PlayerSelfTest::~PlayerSelfTest()
{
    if (installed_)
        platform::SetMessageSink(nullptr);
}

void PlayerSelfTest::ShowInfo(const std::string& text, const std::string&) { messages_.push_back(text); }
void PlayerSelfTest::ShowError(const std::string& text, const std::string&) { messages_.push_back(text); }
int PlayerSelfTest::ShowQuestion(const std::string& text, const std::string&, platform::AskButtons buttons)
{
    messages_.push_back(text);
    // Nobody is asked: the answer follows from the offered buttons alone, so the caller carries on
    // without waiting.
    return platform::DismissAnswer(buttons);
}

void PlayerSelfTest::Attach(TPlayerForm& form)
{
    form.afterStart = [this, &form](StartResult r) {
        // Let a few idle calls and paints pass, then report.
        QTimer::singleShot(400, &form, [this, &form, r] { Report(form, r); });
    };
}

void PlayerSelfTest::Report(TPlayerForm& form, StartResult start)
{
    PlayerModel& m = form.model();
    const MoleculeTable& t = m.Table();
    int records = 0;
    // The second bound keeps the index inside the molecule array even if the stored count is
    // larger.
    for (int i = 0; i < t.moleculeCount && i < kMaxMolecules; ++i)
        records += t.molecules[i].recordCount;
    std::string first;
    // The length is capped at kNameSize because a name filling its whole array has no terminating
    // zero.
    if (t.moleculeCount > 0 && t.molecules[0].recordCount > 0)
        first = std::string(t.molecules[0].records[0].name, strnlen(t.molecules[0].records[0].name, kNameSize));

    const QImage picture = form.view()->grabFramebuffer();
    const std::string picturePath = reportPath_ + ".png";
    picture.save(QString::fromStdString(picturePath), "PNG");
    const Rgb& bg = m.Display().background;
    // Adding 0.5 rounds to the nearest byte: 0.5 gives 128, where plain truncation would give 127.
    const QRgb background = qRgb(int(bg.r * 255 + 0.5f), int(bg.g * 255 + 0.5f), int(bg.b * 255 + 0.5f));
    long lit = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                ++lit;

    // Written under a temporary name and renamed after the inner block has closed the stream, so a
    // program waiting for the report never reads half of it.
    const std::string tmp = reportPath_ + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << "start=" << StartName(start) << "\n";
        out << "molecules=" << t.moleculeCount << "\n";
        out << "records=" << records << "\n";
        out << "first=" << first << "\n";
        out << "objects=" << m.Store().ObjectCount() << "\n";
        out << "caption=" << form.windowTitle().toStdString() << "\n";
        out << "gl=" << (form.view()->GlUsable() ? 1 : 0) << "\n";
        out << "lit=" << lit << "\n";
        for (const std::string& text : messages_)
            out << "message=" << text << "\n";
    }
    std::rename(tmp.c_str(), reportPath_.c_str());
    form.close();
    QApplication::quit();
}

} // namespace tesmora::player
