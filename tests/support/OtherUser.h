// Runs a save as another user: the helper program other_user (see
// OtherUserMain.cpp), started as a process of its own, takes the user's ids
// and groups (which needs root), saves, and hands its findings back as text.
#pragma once

#include "platform/FileWrite.h"
#include "support/RunningProgram.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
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
inline const TestUser kRootUser{0, 0, {0}};

// What the helper does as the user (its ACTION and ARGUMENTs), and the
// answers it gives to the questions the save asks ("yes" or "no", in order).
struct OtherUserSave {
    std::vector<std::string> action;
    std::vector<std::string> answers = {};
};

// The helper running as `user`, left running while the test goes on
// (RunningProgram): "hold" among the answers holds a question open, the
// helper prints "asking" and waits for Answer() before it answers "是".
class RunningAsUser : public RunningProgram {
public:
    RunningAsUser(const TestUser& user, const OtherUserSave& save) : RunningProgram(Command(user, save)) {}

private:
    static std::vector<std::string> Command(const TestUser& user, const OtherUserSave& save)
    {
        std::string groups, answers;
        for (const gid_t g : user.groups)
            groups += (groups.empty() ? "" : ",") + std::to_string(g);
        for (const std::string& a : save.answers)
            answers += (answers.empty() ? "" : ",") + a;
        std::vector<std::string> args{TESMORA_OTHER_USER_PROGRAM, std::to_string(user.uid), std::to_string(user.gid),
                                      groups, answers.empty() ? "-" : answers};
        args.insert(args.end(), save.action.begin(), save.action.end());
        return args;
    }
};

// Runs the helper as `user` and returns what it printed: for a save of the
// programs "saved" or "not saved", then each message it showed ("|info:",
// "|error:" or "|ask:" and its text); for a save of the file layer "ok" and
// the owner changes, or why it failed. A helper that could not become the
// user, or ended otherwise, returns a text saying so.
inline std::string AsUser(const TestUser& user, const OtherUserSave& save)
{
    return RunningAsUser(user, save).Finish();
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

// Makes a file the teacher's, of the staff group, with `mode` (by default
// one that lets the group's members write it).
inline bool GiveToTeacher(const std::string& path, mode_t mode = 0664)
{
    return ::chown(path.c_str(), kTeacher, kStaff) == 0 && ::chmod(path.c_str(), mode) == 0;
}

// The owner and group of a file, as "uid:gid".
inline std::string OwnerAndGroup(const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0)
        return "none";
    return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
}

// The teacher's `file` in the staff's shared folder (GiveToTeacher), saved by
// the helper's `save`: the teacher's own save asks nothing, keeps the file his
// and in the staff group, and says `done` (what a finished save says, if
// anything). A colleague's save would make the file the colleague's, which
// the teacher could then no longer save: it asks first. "否" writes nothing
// and the file stays the teacher's; "是" saves, the file is the colleague's,
// still in the staff group, and nothing more is said of it.
inline void ExpectAColleagueIsAskedBeforeTakingIt(const std::string& file, const std::vector<std::string>& save,
                                                  const std::string& done = "")
{
    EXPECT_EQ(AsUser(kTeacherUser, {save}), "saved" + done);
    EXPECT_EQ(OwnerAndGroup(file), "41001:41050");
    const std::string teachers = ReadBytes(file);
    const std::string asked = "|ask:" + platform::TakeFileQuestion(file, kTeacher);
    EXPECT_EQ(AsUser(kColleagueUser, {save, {"no"}}), "not saved" + asked);
    EXPECT_EQ(OwnerAndGroup(file), "41001:41050");
    EXPECT_EQ(ReadBytes(file), teachers);
    EXPECT_EQ(AsUser(kColleagueUser, {save, {"yes"}}), "saved" + asked + done);
    EXPECT_EQ(OwnerAndGroup(file), "41002:41050");
}

} // namespace tesmora::test
