// Runs part of a test as another user: a forked child takes the user's ids
// and groups (which needs root) and hands its findings back as text.
#pragma once

#include "platform/Messages.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tesmora::test {

// Users and groups the tests act as: plain numbers, named in no user table.
inline constexpr uid_t kTeacher = 41001, kColleague = 41002, kStranger = 41003;
inline constexpr gid_t kStaff = 41050, kTeacherGroup = 41001, kColleagueGroup = 41002, kStrangerGroup = 41003;

struct TestUser {
    uid_t uid;
    gid_t gid;                 // the primary group, which new files get
    std::vector<gid_t> groups; // every group the user belongs to
};
inline const TestUser kTeacherUser{kTeacher, kTeacherGroup, {kTeacherGroup, kStaff}};
inline const TestUser kColleagueUser{kColleague, kColleagueGroup, {kColleagueGroup, kStaff}};
inline const TestUser kStrangerUser{kStranger, kStrangerGroup, {kStrangerGroup}};

// Runs `body` in a child acting as `user` (real, effective and saved ids)
// and returns the text it returned; a child that could not become the user,
// or ended otherwise, returns a text saying so.
inline std::string AsUser(const TestUser& user, const std::function<std::string()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "<no pipe>";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::string out = "<cannot act as the user>";
        if (::setgroups(user.groups.size(), user.groups.data()) == 0 &&
            ::setresgid(user.gid, user.gid, user.gid) == 0 && ::setresuid(user.uid, user.uid, user.uid) == 0)
            out = body();
        for (size_t done = 0; done < out.size();) {
            const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        got.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<the child ended with status " + std::to_string(status) + ">";
    return got;
}

// The staff's shared folder in the scratch folder `scratch`: anybody may
// write in it, and pass through `scratch` to it.
inline std::string StaffFolder(const std::filesystem::path& scratch)
{
    ::chmod(scratch.c_str(), 0755);
    const std::filesystem::path folder = scratch / "staff";
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0777);
    return folder.string();
}

// Makes a file the teacher's, of the staff group, which its members may write.
inline bool GiveToTeacher(const std::string& path)
{
    return ::chown(path.c_str(), kTeacher, kStaff) == 0 && ::chmod(path.c_str(), 0664) == 0;
}

// Runs a save as `user`: "saved" or "not saved", then each message `sink`
// recorded meanwhile ("|info:" or "|error:" or "|ask:" and its text).
inline std::string SaveAndSayAs(const TestUser& user, platform::RecordingMessageSink& sink,
                                const std::function<bool()>& save)
{
    return AsUser(user, [&] {
        sink.clear();
        std::string out = save() ? "saved" : "not saved";
        using Kind = platform::RecordingMessageSink::Kind;
        for (const auto& e : sink.entries)
            out += std::string(e.kind == Kind::Info ? "|info:" : e.kind == Kind::Error ? "|error:" : "|ask:") + e.text;
        return out;
    });
}

// What a save by the colleague of the teacher's file of the staff says.
inline std::string TakenByTheColleague(const std::string& path)
{
    return "|info:已保存：" + path + "\n这个文件原来属于用户“41001”，现在属于保存它的您（用户“41002”）；它的组“41050”没有变。";
}

// The owner and group of a file, as "uid:gid".
inline std::string OwnerAndGroup(const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0)
        return "none";
    return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
}

} // namespace tesmora::test
