/*
 * Finds, reads and parses the text file that holds the suite's settings. SuiteSettingsPath builds
 * the path from the environment or the user's account entry, LoadSuiteSettings reads the file, and
 * ParseSuiteSettings goes through it line by line, checking values with the small helpers before
 * it. A refused line adds a text to problems and changes no setting, so parsing goes on to the
 * end. Nothing is cached: the address functions load the file again at each call.
 */
#include "modelfile/SuiteSettings.h"

#include "platform/TextLines.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmora {

namespace {

constexpr size_t kMaxFileBytes = 64 * 1024; // a settings file is a few lines

// Dropping '\r' as well lets files with CR LF line ends parse like those with LF.
std::string_view Trim(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The prefix must be given in lower case, since only s is folded. Folding covers ASCII letters and
// ignores the locale.
bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
// count as control characters.
bool HasControlOrBlank(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return true;
    return false;
}

// Unlike HasControlOrBlank this lets spaces and tabs through, because a command may have
// arguments.
bool HasControl(std::string_view s)
{
    for (char c : s)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F)
            return true;
    return false;
}

// An address is one word with something after its scheme.
bool AcceptableAddress(std::string_view value, std::initializer_list<std::string_view> schemes)
{
    if (HasControlOrBlank(value))
        return false;
    // The size test refuses a bare scheme: "mailto:" is 7 characters, as long as its prefix, so it
    // fails.
    for (std::string_view scheme : schemes)
        if (StartsWithNoCase(value, scheme) && value.size() > scheme.size())
            return true;
    return false;
}

// A GUID as 8-4-4-4-12 hex digits, in braces or not; the digits without them.
bool AcceptableGuid(std::string_view value, std::string& out)
{
    // 36 characters plus two braces make 38. With just one brace the length is 37 and the value is
    // refused below.
    if (value.size() == 38 && value.front() == '{' && value.back() == '}')
        value = value.substr(1, 36);
    if (value.size() != 36)
        return false;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // The dashes follow from the groups: 8 digits put the first at index 8, then 4 digits and
        // a dash each give 13, 18 and 23.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (dash ? c != '-' : !hex)
            return false;
    }
    out = value;
    return true;
}

// HOME wins over the account entry, and either counts only as an absolute path. An empty result
// means that no home folder is known.
std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    struct passwd pw{};
    struct passwd* found = nullptr;
    char buffer[4096];
    // getpwuid_r also returns 0 when the user has no entry, so found is tested too. pw_dir may
    // point into buffer; the returned string copies it in time.
    if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

} // namespace

std::string SuiteSettingsPath()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::string(config) + "/tesmora/tesmora.conf";
    const std::string home = HomeFolder();
    if (home.empty())
        return {};
    return home + "/.config/tesmora/tesmora.conf";
}

SuiteSettings ParseSuiteSettings(std::string_view text, std::string_view sourceName)
{
    SuiteSettings settings;
    // A UTF-8 byte order mark would otherwise become part of the first key and make it unknown.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a final newline, end is npos: the line took the rest of the text, and the empty
        // view ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so reports give the line an editor
        // shows.
        ++lineNumber;
        line = Trim(line);
        // A comment mark counts only at the start of a line; in "key = a#b" it belongs to the
        // value.
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        const auto problem = [&](const std::string& why) {
            settings.problems.push_back(std::string(sourceName) + " line " + std::to_string(lineNumber) + ": " + why);
        };
        // The line splits at its first '=', so a value may hold more of them, as a query string
        // does.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            problem("not a \"key = value\" line");
            continue;
        }
        const std::string_view key = Trim(line.substr(0, eq));
        const std::string_view value = Trim(line.substr(eq + 1));
        // Keys match exactly, case included. A refused value leaves what an earlier line set, or
        // the default if there was none.
        if (key == "product_web_address") {
            if (AcceptableAddress(value, {"http://", "https://"}))
                settings.productWebAddress = value;
            else
                problem("product_web_address must be an http:// or https:// address");
        } else if (key == "contact_mail_address") {
            if (AcceptableAddress(value, {"mailto:"}))
                settings.contactMailAddress = value;
            else
                problem("contact_mail_address must be a mailto: address");
        } else if (key == "update_web_address") {
            if (AcceptableAddress(value, {"http://", "https://"}))
                settings.updateWebAddress = value;
            else
                problem("update_web_address must be an http:// or https:// address");
        } else if (key == "calculator_command") {
            // An empty value passes this test and clears a command set by an earlier line.
            if (HasControl(value))
                problem("calculator_command holds control characters");
            else
                settings.calculatorCommand = value;
        } else if (key == "animation_command") {
            if (HasControl(value))
                problem("animation_command holds control characters");
            else
                settings.animationCommand = value;
        } else if (key == "factshelf_database_password") {
            // The report names the key and leaves the value out, so the password does not get into
            // problems.
            if (HasControl(value))
                problem("factshelf_database_password holds control characters");
            else
                settings.factshelfDatabasePassword = value;
        } else if (key == "courseware_viewer_clsid") {
            // Empty clears an earlier id without a report. AcceptableGuid writes its output only
            // on success, so a malformed id leaves the earlier one.
            if (value.empty())
                settings.coursewareViewerClsid.clear();
            else if (!AcceptableGuid(value, settings.coursewareViewerClsid))
                problem("courseware_viewer_clsid must be a class id like 01234567-89AB-CDEF-0123-456789ABCDEF");
        } else {
            problem("unknown key \"" + std::string(key) + "\"");
        }
    }
    // Done after the loop because product_web_address may come on a later line than the others.
    if (settings.updateWebAddress.empty())
        settings.updateWebAddress = settings.productWebAddress;
    return settings;
}

SuiteSettings LoadSuiteSettings(const std::string& path)
{
    if (path.empty())
        return {};
    const auto failed = [&](const std::string& why) {
        SuiteSettings defaults;
        defaults.problems.push_back(path + ": " + why);
        return defaults;
    };
    std::string text;
    const platform::TextResult read = platform::ReadFileBytes(path, text, kMaxFileBytes);
    // ENOTDIR means that a part of the path is a file and not a folder, so the settings file
    // cannot exist; this counts as missing and is not reported.
    if (read.problem == platform::FileProblem::Missing ||
        (read.problem == platform::FileProblem::CannotOpen && read.error == ENOTDIR))
        return {};
    if (!read.ok())
        return failed(read.reason);
    return ParseSuiteSettings(text, path);
}

SuiteSettings LoadSuiteSettings() { return LoadSuiteSettings(SuiteSettingsPath()); }

// Problems found while loading are dropped here. Two calls may see different contents if the file
// changes between them.
std::string ProductWebAddress() { return LoadSuiteSettings().productWebAddress; }

std::string ContactMailAddress() { return LoadSuiteSettings().contactMailAddress; }

} // namespace tesmora
