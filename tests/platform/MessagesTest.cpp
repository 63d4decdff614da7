/*
 * Routes messages and questions through the current sink while a recording one is installed, then
 * checks the log it kept, the scripted answers it gave and the answer that stands for dismissing
 * each button set.
 */
#include "platform/Messages.h"

#include <gtest/gtest.h>

using namespace tesmora::platform;

namespace {

TEST(PlatformMessages, RecordingSinkRecordsAndAnswersFromItsScript)
{
    RecordingMessageSink rec;
    {
        // rec is declared outside this block so that its log outlives the scope and can be checked
        // after the sink is put back.
        ScopedMessageSink scope(rec);
        rec.answers = {Answer::Yes, Answer::Cancel};
        CurrentMessageSink().Info("这是一个无效的连接", "提示");
        EXPECT_EQ(CurrentMessageSink().Ask("保存吗?", "molforge", AskButtons::YesNoCancel), Answer::Yes);
        EXPECT_EQ(CurrentMessageSink().Ask("再问", "molforge", AskButtons::YesNoCancel), Answer::Cancel);
        // With the script used up a question is dismissed, and that is counted.
        EXPECT_EQ(CurrentMessageSink().Ask("覆盖吗?", "molforge", AskButtons::YesNo), Answer::No);
        CurrentMessageSink().Error("不能删除该原子", "错误");
    }
    EXPECT_NE(&CurrentMessageSink(), &rec); // the scope put the fallback back
    EXPECT_EQ(rec.texts(), (std::vector<std::string>{"这是一个无效的连接", "保存吗?", "再问", "覆盖吗?", "不能删除该原子"}));
    // Asserted, not expected, because the indexing below needs all five entries.
    ASSERT_EQ(rec.entries.size(), 5u);
    EXPECT_EQ(rec.entries[0].kind, RecordingMessageSink::Kind::Info);
    EXPECT_EQ(rec.entries[1].kind, RecordingMessageSink::Kind::Ask);
    EXPECT_EQ(rec.entries[1].buttons, AskButtons::YesNoCancel);
    EXPECT_EQ(rec.entries[4].kind, RecordingMessageSink::Kind::Error);
    EXPECT_EQ(rec.entries[4].caption, "错误");
    // Three questions met two scripted answers, so one went unscripted.
    EXPECT_EQ(rec.unscriptedAsks, 1);

    // Dismissal picks Cancel where the set has it, otherwise No, and Ok when that is the sole
    // button.
    EXPECT_EQ(DismissAnswer(AskButtons::Ok), Answer::Ok);
    EXPECT_EQ(DismissAnswer(AskButtons::OkCancel), Answer::Cancel);
    EXPECT_EQ(DismissAnswer(AskButtons::YesNo), Answer::No);
    EXPECT_EQ(DismissAnswer(AskButtons::YesNoCancel), Answer::Cancel);
}

} // namespace
