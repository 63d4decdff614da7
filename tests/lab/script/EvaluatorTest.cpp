// The expression and condition evaluator: the arithmetic by text, the
// pasting of variable values, the functions and the comparisons.
#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "lab/script/Evaluator.h"
#include "platform/Messages.h"
#include "platform/NumberText.h"
#include "ScriptKit.h"

namespace {

using namespace tesmora::lab;
using tesmora::platform::RecordingMessageSink;
using tesmora::platform::ScopedMessageSink;
using tesmora::scriptkit::SetVar;

// The evaluator works on state by reference and reads its variables from exp.allbl, which has to
// be handed over with set_table. Eval and Cond do that before each evaluation, so a test may also
// edit the table directly. Messages land in sink, where a test counts them or reads their texts.
class EvaluatorTest : public ::testing::Test {
protected:
    EvaluatorTest() { init_allbl(exp.allbl); }

    void Var(const std::string& name, const std::string& value)
    {
        SetVar(exp, name, value);
        ev.set_table(exp.allbl);
    }
    // The success flag and the out parameter become one optional, so a failed expression cannot be
    // mistaken for the value 0.
    std::optional<double> Eval(const std::string& text)
    {
        ev.set_table(exp.allbl);
        double v = 0;
        return ev.eval_expr(text, v) ? std::optional<double>(v) : std::nullopt;
    }
    // The three answers come back unchanged: 1 for true, 0 for false and -1 for a text that cannot
    // be evaluated.
    int Cond(const std::string& text)
    {
        ev.set_table(exp.allbl);
        return ev.eval_condition(text);
    }

    Experiment exp;
    zx state;
    // Members are built in the order they stand, so state must be declared before ev and sink
    // before scoped: the later one takes the earlier one in its constructor.
    Evaluator ev{state};
    RecordingMessageSink sink;
    ScopedMessageSink scoped{sink};
};

std::string Repeat(const std::string& s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

TEST_F(EvaluatorTest, ExpressionTable)
{
    Var("x", "3");
    Var("neg", "-0.5");
    Var("tiny", "1e-25");
    Var("m3", "-3");
    Var("big", "1E15");
    // cost and sin1 begin like the functions cos and sin. Both variables exist, yet expressions
    // that use them are expected to fail.
    Var("cost", "1");
    Var("sin1", "1");
    Var("word", "abc");
    struct Case {
        const char* text;
        std::optional<double> value; // nullopt: the expression fails
        int messages = 0;            // message boxes it shows
    };
    // Values are pasted as text: with x = 3 the expression 2x becomes 23. A negative value still
    // works behind an operator, so 2*m3 gives -6 although the typed 2*-3 fails. In (1/3)*3 the
    // bracket becomes 0.333333333333333 before it is multiplied, which gives 0.999999999999999.
    const Case cases[] = {
        {"8/2/2", 2},
        {"2-3+4", 3},
        {"1/3*3", 1},
        {"(1/3)*3", *tesmora::platform::ParseReal("0.999999999999999")},
        {"-5", -5},
        {"2*-5", std::nullopt, 1}, // "2*" splits into "2" and an empty text
        {"2^3", std::nullopt},
        {"2x", 23},
        {"2e3", std::nullopt},
        {"2e+3", 2000},
        {"1.5E-3*2", 0.003},
        {"big+1", std::nullopt}, // "1E15" pasted: "E15" reads as a name
        {"1e+308*10", std::nullopt},
        {"1/0", std::nullopt},
        {"0/0", std::nullopt},
        {"sqrt(0)", std::nullopt},
        {"log(0)", std::nullopt},
        {"log10(0-1)", std::nullopt},
        {"acos(1.5)", std::nullopt},
        {"arcsin(0-2)", std::nullopt},
        {"sqrt(0.0001)", 0.01},
        {"abs(0-3)", 3},
        {"fabs(0-3)", 3},
        {"fd(0-2)", -1},
        {"signum(0-2)", -1},
        {"signum(0)", 0},
        {"tg(0)", 0},
        {"log10(1000)", 3},
        {"exp(0)+cos(0)+sin(0)", 2},
        {"pow(2,10)", 1024},
        {"pow(2,x)", 8},
        {"pow(0-8,1/3)", std::nullopt}, // a negative base with a fraction
        {"exp(1000)", std::nullopt},
        {"1-neg", 1.5},
        {"tiny+1", 1},
        {"2*m3", -6},
        {"2*-3", std::nullopt, 1},
        {"cost+1", std::nullopt},
        {"sin1+1", std::nullopt},
        {"word+1", 1}, // a value that is no number reads as 0
        {"nosuch+1", std::nullopt},
        {"", std::nullopt},
        {"sin5", std::nullopt},   // a function without "(...)"
        {"sin(1", std::nullopt},
        {"pow(2)", std::nullopt}, // pow without ","
        {"((x))", 3},
        {"((1+2))*((3))", 9},
        {"2*(x+1)/(1+1)", 4},
        {"inf", std::nullopt},
        {"nan+1", std::nullopt},
    };
    for (const Case& c : cases) {
        sink.clear();
        const std::optional<double> got = Eval(c.text);
        // This has to be an ASSERT: the comparison below dereferences got whenever the case has a
        // value.
        ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
        if (c.value) {
            EXPECT_DOUBLE_EQ(*got, *c.value) << c.text;
        }
        EXPECT_EQ(static_cast<int>(sink.entries.size()), c.messages) << c.text;
    }
    // Evaluated once under ASSERT so that the dereference in the next line cannot hit an empty
    // optional.
    ASSERT_TRUE(Eval("pow(2,0.5)"));
    EXPECT_NEAR(*Eval("pow(2,0.5)"), 1.41421356, 1e-8);
    ASSERT_TRUE(Eval("(1/3)*3"));
    EXPECT_NE(*Eval("(1/3)*3"), 1.0) << "every parenthesised part passes through 15 digits";
}

// The same text pd(2) fails in three places, but it is shown only where it follows another term.
// Alone or as the first term it fails silently.
TEST_F(EvaluatorTest, OnlyALaterSiblingThatIsNoNumberShowsItsText)
{
    EXPECT_FALSE(Eval("1+pd(2)"));
    ASSERT_EQ(sink.texts(), std::vector<std::string>{"pd(2)"});
    sink.clear();
    EXPECT_FALSE(Eval("pd(2)"));
    EXPECT_FALSE(Eval("pd(2)+1"));
    EXPECT_TRUE(sink.entries.empty());
    // Both signs split the text, which leaves an empty term between them. That empty text is what
    // the message shows.
    EXPECT_FALSE(Eval("2+-3"));
    EXPECT_EQ(sink.texts(), std::vector<std::string>{""});
}

TEST_F(EvaluatorTest, TokenAndNestingLimits)
{
    // 500 tokens: the whole and 499 terms; one term more fails.
    EXPECT_EQ(Eval("1" + Repeat("+1", 498)), 499);
    // The count stays in state after the evaluation, so it can be read here.
    EXPECT_EQ(state.token_count, 500);
    EXPECT_FALSE(Eval("1" + Repeat("+1", 499)));
    // 200 nested parentheses, both as a chain of sums and as plain pairs.
    EXPECT_EQ(Eval(Repeat("(1+", 200) + "1" + Repeat(")", 200)), 201);
    // Pairs without an operator count as levels too: 200 are accepted in either shape and 201 fail
    // in either shape.
    EXPECT_EQ(Eval(Repeat("(", 200) + "7" + Repeat(")", 200)), 7);
    EXPECT_FALSE(Eval(Repeat("(1+", 201) + "1" + Repeat(")", 201)));
    EXPECT_FALSE(Eval(Repeat("(", 201) + "7" + Repeat(")", 201)));
    Var("x", "2");
    // With x = 2 each comparison holds, so the result 1 comes from the whole chain. One level more
    // gives -1, a refusal, and not 0.
    EXPECT_EQ(Cond(Repeat("(x>1和", 200) + "x>1" + Repeat(")", 200)), 1);
    EXPECT_EQ(Cond(Repeat("(x>1和", 201) + "x>1" + Repeat(")", 201)), -1);
    // Long names and expressions have no byte limit.
    const std::string name(700, 'v');
    Var(name, "4");
    EXPECT_EQ(Eval(name + "*" + name), 16);
}

TEST_F(EvaluatorTest, AVariableThatPastesItsOwnNameFails)
{
    // Pasting E15 yields 1E15, which contains the name E15 again. The evaluation must end with a
    // failure instead of pasting forever.
    Var("E15", "1E15");
    EXPECT_FALSE(Eval("E15+1"));
    Var("E15", "3");
    Var("big", "1E15");
    EXPECT_EQ(Eval("big"), 13) << "the E15 of the pasted value names a variable";
}

// 和 is "and", 或 is "or". They bind equally and are taken from left to right, so brackets are
// needed for any other grouping.
TEST_F(EvaluatorTest, ConditionTable)
{
    Var("x", "2");
    Var("y", "3");
    Var("z", "1");
    Var("t", "0");
    struct Case {
        const char* text;
        double t;
        int result;
    };
    // Equality with t has a tolerance: 4.995 and 5.005 pass for 5, while 5.02 does not. The test
    // for inequality has none of this width, so at 5.005 both t=5 and t!=5 hold.
    const Case cases[] = {
        {"x>1和y<2", 0, 0},
        {"x>1或y<2和z=0", 0, 0}, // (x>1 or y<2) and z=0
        {"z=0或x>1", 0, 1},
        {"y<2和x>1或z=1", 0, 1}, // (y<2 and x>1) or z=1
        {"(x>1)", 0, 1},
        {"((x>1))", 0, 1},
        {"(x>1)和(y>1)", 0, 1},
        {"(x>5或y>1)和(z=1)", 0, 1},
        {"(x>5或y>5)和z=1", 0, 0},
        {"x>=2和x<=2", 0, 1},
        {"t=5", 4.995, 1},
        {"t=5", 5.005, 1},
        {"t=5", 5.02, 0},
        {"t!=5", 5.005, 1},
        {"t!=5", 5, 0},
        {"a==b", 0, -1},
        {"x==2", 0, -1},
        {"x=>1", 0, -1},
        {"x", 0, -1}, // no comparison operator
        {"", 0, -1},
        {"nosuch>1", 0, -1},
        {"x>1和nosuch>1", 0, -1},
        {"x>(1和2)", 0, -1},
    };
    for (const Case& c : cases) {
        SetVar(exp, "t", tesmora::platform::FormatReal(c.t));
        EXPECT_EQ(Cond(c.text), c.result) << c.text << " with t = " << c.t;
    }
}

TEST_F(EvaluatorTest, NamesResolveToTheFirstMatchBeforeAnEmptyName)
{
    Var("a", "1");
    Var("b", "2");
    Var("c", "3");
    Var("a", "1");
    exp.allbl.items[static_cast<size_t>(exp.allbl.count)].name = "a"; // beyond the count
    exp.allbl.items[static_cast<size_t>(exp.allbl.count)].current = "9";
    // Raising the count brings the hand-made second "a" into the table. The lookup must still
    // answer 1 from the earlier entry, not 9.
    ++exp.allbl.count;
    EXPECT_EQ(Eval("a"), 1);
    // Index 0 is taken by the entry the table starts with, so a, b and c sit at 1, 2 and 3.
    // Emptying 2 hides c but leaves a reachable.
    exp.allbl.items[2].name.clear(); // "b": the lookup ends here
    EXPECT_FALSE(Eval("c"));
    EXPECT_EQ(Eval("a"), 1);
}

// Token 0 is the whole text, followed by its three terms, then the parts of those terms. That
// makes 1 + 3 + 2 + 1 = 7 tokens.
TEST_F(EvaluatorTest, TokensAreSplitBreadthFirstAndGroupedByParent)
{
    ev.parse_expr("1+2*3-sin(4)");
    ASSERT_EQ(ev.token_count(), 7);
    EXPECT_EQ(ev.tokens(1).text, "1");
    EXPECT_EQ(ev.tokens(2).text, "2*3");
    EXPECT_EQ(ev.tokens(3).text, "sin(4)");
    EXPECT_EQ(ev.tokens(3).op, '-');
    EXPECT_EQ(ev.tokens(4).text, "2");
    EXPECT_EQ(ev.tokens(4).parent, 2);
    EXPECT_EQ(ev.tokens(5).op, '*');
    EXPECT_EQ(ev.tokens(6).text, "4");
    // The argument of a function carries the function's code as its op, where an ordinary term
    // carries the operator in front of it.
    EXPECT_EQ(ev.tokens(6).op, kFnSin);
    EXPECT_EQ(ev.tokens(6).parent, 3);
    EXPECT_EQ(ev.tokens(1).group, ev.tokens(3).group);
    EXPECT_NE(ev.tokens(4).group, ev.tokens(6).group);
    // The groups are the whole text, the three terms, the factors 2 and 3, and the argument 4.
    EXPECT_EQ(ev.group_count(), 4);
}

} // namespace
