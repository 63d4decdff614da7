// The variable and program tables and the substitution of variables into
// label texts.
#include "lab/sim/Variables.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <memory>

namespace tesmora {
namespace {

using namespace lab;

// init_allbl has to come first, since it resets the table and puts the clock in entry 0; the given
// variables therefore start at index 1.
bl_table Table(std::initializer_list<std::pair<const char*, const char*>> vars)
{
    bl_table t;
    init_allbl(t);
    for (const auto& [name, value] : vars) {
        bl v;
        v.name = name;
        v.current = value;
        add_bl(t, v);
    }
    return t;
}

TEST(LabVariables, InitAllblLeavesOnlyTheClock)
{
    bl_table t;
    // Dirties the table, so the checks show what init_allbl resets: the texts of entry 4 are
    // restored, its kept value is not.
    t.count = 7;
    t.items[4].name = "x";
    t.items[4].current = "2";
    t.items[4].kept = 9;
    init_allbl(t);
    EXPECT_EQ(t.count, 1);
    EXPECT_EQ(t.items[0].name, "t");
    EXPECT_EQ(t.items[0].description, "时间变量");
    EXPECT_EQ(t.items[4].name, "");
    EXPECT_EQ(t.items[4].current, "0");
    EXPECT_EQ(t.items[4].initial, "0");
    EXPECT_EQ(t.items[4].kept, 9); // the ints stay
}

TEST(LabVariables, FindBlStopsAtTheFirstEmptyName)
{
    // The clock and these five fill entries 0 to 5; add_bl accepts the second "a".
    bl_table t = Table({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"a", "5"}});
    EXPECT_EQ(t.count, 6);
    EXPECT_EQ(find_bl(t, "t"), 0);
    EXPECT_EQ(find_bl(t, "a"), 1); // two of the same name: the lower index
    EXPECT_EQ(find_bl(t, "d"), 4);
    EXPECT_EQ(find_bl(t, "A"), -1);
    EXPECT_EQ(find_bl(t, ""), -1);
    t.items[3].name.clear(); // an empty name in entry 3 hides 4 and 5
    EXPECT_EQ(find_bl(t, "d"), -1);
    EXPECT_EQ(find_bl(t, "b"), 2);
    // The name is still at index 2, but the search covers only entries below count.
    t.count = 2;
    EXPECT_EQ(find_bl(t, "b"), -1);
}

TEST(LabVariables, DeleteBlClosesTheGap)
{
    bl_table t = Table({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}});
    // Shows that the whole entry moves down, not just its name and value.
    t.items[3].kept = 33;
    delete_bl(t, 2);
    EXPECT_EQ(t.count, 4);
    EXPECT_EQ(t.items[2].name, "c");
    EXPECT_EQ(t.items[2].kept, 33);
    EXPECT_EQ(t.items[3].name, "d");
    EXPECT_EQ(t.items[4].name, "");
    delete_bl(t, -1);
    // With a count of 4 this is the first index past the end; it and -1 are ignored.
    delete_bl(t, 4);
    EXPECT_EQ(t.count, 4);
}

TEST(LabVariables, TheThreeHundredAndFirstVariableIsRefused)
{
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scope(sink);
    bl_table t;
    init_allbl(t);
    // Starts at 1 because the clock already holds entry 0, so these additions fill the table
    // exactly.
    for (int i = 1; i < kBlMax; ++i) {
        bl v;
        v.name = "v" + std::to_string(i);
        ASSERT_EQ(add_bl(t, v), i);
    }
    EXPECT_TRUE(sink.entries.empty());
    bl extra;
    extra.name = "多余";
    EXPECT_EQ(add_bl(t, extra), -1);
    EXPECT_EQ(t.count, kBlMax);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"您已经使用完了300个变量。"});
}

TEST(LabVariables, ProgramsClearAndCloseUp)
{
    auto t = std::make_unique<cx_table>();
    t->count = 4;
    for (int p = 0; p < 4; ++p) {
        // Gives every program its own values, so that a partly copied entry would show after the
        // deletion.
        t->items[p].line_count = p + 1;
        t->items[p].line[0] = "程序" + std::to_string(p);
        t->items[p].extra = {p, p, p};
    }
    // Deleting the button in slot 1 removes program 2; program 3 moves down.
    delete_cx(*t, 2);
    EXPECT_EQ(t->count, 3);
    EXPECT_EQ(t->items[2].line[0], "程序3");
    EXPECT_EQ(t->items[2].line_count, 4);
    EXPECT_EQ(t->items[2].extra, (std::array<int32_t, 3>{3, 3, 3}));
    // The vacated slot is empty, so a new button starts without a program.
    EXPECT_EQ(t->items[3].line_count, 0);
    EXPECT_EQ(t->items[3].line[0], "");
    EXPECT_EQ(t->items[3].extra, (std::array<int32_t, 3>{}));
    // The count is now 3, so index 3 is out of range and nothing changes.
    delete_cx(*t, 3);
    EXPECT_EQ(t->count, 3);

    clear_allcx(*t);
    EXPECT_EQ(t->count, 1);
    EXPECT_EQ(t->items[0].line_count, 0);
    // Program 0 was given zeros above, so this 3 is written by clear_allcx.
    EXPECT_EQ(t->items[0].extra[0], 3);
    EXPECT_EQ(t->items[1].line_count, 0);
    EXPECT_EQ(t->items[1].line[0], "程序1"); // hidden, not erased
}

TEST(LabVariables, StrBlToStrSubstitutesValues)
{
    const bl_table t = Table({{"x", "2.5"}, {"y", "0.1234"}, {"big", "1234.5"}, {"bad", "abc"},
                              {"neg", "-0.00001234"}, {"z", "0"}});
    struct Case {
        const char* text;
        const char* expected;
    };
    // One unknown name leaves the whole text as it was, even the {x} that could be replaced. A
    // value that is not a number counts as 0, and an unclosed brace is kept.
    for (const Case& c : {Case{"{x} and {y}", "2.5 and 0.123"}, Case{"{big}", "1.23e+03"},
                          Case{"{x} and {nosuch}", "{x} and {nosuch}"}, Case{"a {x", "a {x"},
                          Case{"{}", "{}"}, Case{"温度{t}℃", "温度0℃"}, Case{"{bad}", "0"},
                          Case{"{neg}", "-1.23e-05"}, Case{"}{x}{", "}2.5{"}, Case{"{x}{x}{z}", "2.52.50"},
                          Case{"", ""}, Case{"{{x}}", "{{x}}"}}) {
        EXPECT_EQ(str_bl_to_str(t, 3, c.text), c.expected) << c.text;
    }
    EXPECT_EQ(str_bl_to_str(t, 6, "{y}"), "0.1234");
    // No length limit.
    const std::string longText(5000, 'a');
    EXPECT_EQ(str_bl_to_str(t, 3, longText + "{x}"), longText + "2.5");
}

} // namespace
} // namespace tesmora
