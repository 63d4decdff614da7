/*
 * Decides what a program's target may open and remembers the user's answer about outside opens.
 * resolve_script_target recognises addresses by prefix; a file target is walked down from the
 * document's folder one part at a time, then its canonical path is compared with the folder's, so
 * both the written name and the links behind it are tested. A refusal travels in the result, and
 * target_refusal_message words it. OutsidePermission keeps its state for one document path, and
 * follow() renews that state before each question or report.
 */
#include "lab/script/Targets.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/Messages.h"

namespace tesmora::lab {

namespace fs = std::filesystem;

namespace {

// Only ASCII letters fold, whatever the locale. The bytes of a Chinese name in UTF-8 pass
// unchanged and must match exactly.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

// Kinds a lesson opens to be looked at or listened to.
constexpr std::array<std::string_view, 36> kOpenKinds = {
    // documents
    "txt", "htm", "html", "pdf", "rtf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "pps", "ppsx", "odt", "ods", "odp",
    // pictures
    "bmp", "jpg", "jpeg", "png", "gif", "tif", "tiff",
    // sound
    "wav", "mp3", "ogg", "wma", "mid",
    // video
    "avi", "mp4", "mpg", "mpeg", "wmv", "mkv", "webm", "mov",
};

std::string lower_extension(const fs::path& p)
{
    // "Photo.JPG" gives "jpg". A name without an extension gives an empty string, which matches no
    // permitted kind.
    std::string ext = p.extension().string();
    if (!ext.empty())
        ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), ascii_lower);
    return ext;
}

// The entry of `dir` named `name`: as written when it exists, else the
// first (in name order) that differs only in letter case; empty when none.
std::string entry_named(const fs::path& dir, const std::string& name)
{
    std::error_code ec;
    if (fs::exists(dir / name, ec))
        return name;
    std::vector<std::string> matches;
    // The error_code forms end the loop on a failure instead of throwing. A folder that cannot be
    // read gives no match, which the caller reports as Missing.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string here = it->path().filename().string();
        if (same_ignoring_case(here, name))
            matches.push_back(here);
    }
    if (matches.empty())
        return {};
    // Directory order is unspecified, so the smallest name is taken to keep the choice stable:
    // asked for "a.TXT", "A.txt" wins over "a.txt".
    return *std::min_element(matches.begin(), matches.end());
}

// Whether `inner` lies below `outer` (both canonical).
bool lies_below(const fs::path& outer, const fs::path& inner)
{
    // Whole path parts are compared, not characters, so "/a/bc" does not count as below "/a/b".
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty())
            continue; // a trailing separator
        if (i == inner.end() || *o != *i)
            return false;
    }
    // Something must be left over after the outer parts; the folder itself is not below itself.
    return i != inner.end();
}

ScriptTarget refused(ScriptTarget t, TargetRefusal why)
{
    // `t` is a copy that keeps its kind and text for the message, while the cleared path leaves a
    // caller nothing to open.
    t.refusal = why;
    t.where.clear();
    return t;
}

} // namespace

bool is_experiment_name(std::string_view target)
{
    // The length test comes first because size() - 3 would wrap for a shorter target. No dot is
    // required.
    return target.size() >= 3 && same_ignoring_case(target.substr(target.size() - 3), "cem");
}

ScriptTarget resolve_script_target(std::string_view doc_path, std::string_view target, TargetUse use)
{
    ScriptTarget t;
    t.text = std::string(target);
    // Tested before the prefixes, so an "http:" target ending in "cem" is looked up as a file in
    // the folder, not passed on as an address.
    const bool experiment = use == TargetUse::Open && is_experiment_name(target);
    if (use == TargetUse::Open && !experiment) {
        for (std::string_view scheme : {"http:", "https:", "mailto:"}) {
            if (target.starts_with(scheme)) {
                t.kind = TargetKind::Address;
                t.where = t.text;
                return t;
            }
        }
    }
    t.kind = experiment ? TargetKind::Experiment : TargetKind::File;
    if (doc_path.empty())
        return refused(t, TargetRefusal::Untitled);

    std::string rel(target);
    // On POSIX systems a backslash is an ordinary character in a name, so it has to be turned
    // before the path is split.
    std::replace(rel.begin(), rel.end(), '\\', '/');
    if (!rel.empty() && rel.front() == '/')
        return refused(t, TargetRefusal::Outside);
    // Normalizing folds "a/../b.txt" to "b.txt" and moves surplus steps to the front: "a/../../b"
    // becomes "../b". Looking at the first part is therefore enough.
    const fs::path relative = fs::path(rel).lexically_normal();
    if (!relative.empty() && *relative.begin() == "..")
        return refused(t, TargetRefusal::Outside);

    const size_t slash = doc_path.rfind('/');
    // The slash is kept so that a document in the root folder gives "/" and not an empty path.
    const fs::path folder(slash == std::string_view::npos ? std::string(".") : std::string(doc_path.substr(0, slash + 1)));
    fs::path found = folder;
    bool any = false;
    for (const fs::path& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name == ".")
            continue;
        // The entry's actual spelling is appended, so the next part is searched in a folder that
        // exists.
        const std::string entry = entry_named(found, name);
        if (entry.empty())
            return refused(t, TargetRefusal::Missing);
        found /= entry;
        any = true;
    }
    // An empty target, "." or "a/.." names no entry below the folder.
    if (!any)
        return refused(t, TargetRefusal::Missing);

    std::error_code ec;
    const fs::path real = fs::canonical(found, ec);
    if (ec)
        return refused(t, TargetRefusal::Missing);
    // The folder is resolved too. Otherwise a document folder reached through a link would seem to
    // lie elsewhere than its own files.
    const fs::path real_folder = fs::canonical(folder, ec);
    if (ec || !lies_below(real_folder, real))
        return refused(t, TargetRefusal::Outside);
    const fs::file_status st = fs::status(real, ec);
    if (ec || !fs::is_regular_file(st))
        return refused(t, TargetRefusal::Missing);

    if (experiment) {
        // An experiment keeps the path it was found under, not the link's destination, and returns
        // before the execute-bit and extension checks.
        t.where = found.lexically_normal().string();
        return t;
    }
    const fs::perms exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    if ((st.permissions() & exec) != fs::perms::none)
        return refused(t, TargetRefusal::Executable);
    // Taken from the resolved path: a link named "a.txt" that leads to "b.sh" is judged as "sh".
    const std::string ext = lower_extension(real);
    const bool kind_ok = use == TargetUse::Sound
                             ? ext == "wav"
                             : std::find(kOpenKinds.begin(), kOpenKinds.end(), ext) != kOpenKinds.end();
    if (!kind_ok)
        return refused(t, TargetRefusal::Kind);
    t.where = real.string();
    return t;
}

std::string target_refusal_message(const ScriptTarget& t)
{
    const char* why = "";
    switch (t.refusal) {
    case TargetRefusal::None: return {};
    case TargetRefusal::Untitled: return kMsgSaveExperimentFirst;
    case TargetRefusal::Outside: why = "只能打开实验文件所在文件夹里的文件。"; break;
    case TargetRefusal::Missing: why = "找不到这个文件。"; break;
    case TargetRefusal::Executable: why = "这是一个可以执行的文件。"; break;
    case TargetRefusal::Kind: why = "不允许打开这类文件。"; break;
    }
    return "实验程序不能打开“" + t.text + "”：" + why;
}

std::string outside_open_question(std::string_view target)
{
    return "实验程序要打开“" + std::string(target) + "”，是否允许？";
}

void OutsidePermission::document_loaded()
{
    // Clearing this flag is enough, since follow() then resets the answer and the report even when
    // the same path is loaded again.
    known_ = false;
}

void OutsidePermission::follow(std::string_view doc_path)
{
    if (known_ && doc_ == doc_path)
        return;
    known_ = true;
    doc_ = std::string(doc_path);
    answer_ = -1;
    reported_ = false;
}

bool OutsidePermission::allowed(std::string_view doc_path, std::string_view target)
{
    follow(doc_path);
    // The question names the first target only, but its answer holds for later targets of the same
    // document.
    if (answer_ < 0)
        answer_ = platform::CurrentMessageSink().Ask(outside_open_question(target), "", platform::AskButtons::YesNo) ==
                          platform::Answer::Yes
                      ? 1
                      : 0;
    return answer_ == 1;
}

void OutsidePermission::report(std::string_view doc_path, const std::string& message)
{
    follow(doc_path);
    if (reported_)
        return;
    // Set before the message goes out, so a further report arriving while it is displayed returns
    // at once.
    reported_ = true;
    platform::CurrentMessageSink().Info(message, "");
}

} // namespace tesmora::lab
