// The shared questions over scripted prompts: what is asked, how answers are
// read, and what comes back.
#include "common/input_dialogs.h"
#include "scripted_prompts.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

// Routes the dialogs' questions to scripted answers. A test queues its answers first, then calls
// the function, then reads the log of what was asked. TearDown fails a test that leaves an answer
// unused, so asking too few questions is noticed as well.
class InputDialogs : public ::testing::Test {
protected:
    InputDialogs() : guard_(&sp)
    {
        // A failure reported by the prompts becomes a test failure here.
        sp.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
    }
    void TearDown() override { EXPECT_TRUE(sp.AllUsed()) << "every scripted answer is used"; }
    std::vector<ScriptedPrompts::Asked> Inputs() const { return sp.Of(ScriptedPrompts::Kind::Input); }

    // Declared before guard_, because guard_ is built from its address and must be destroyed
    // first.
    ScriptedPrompts sp;
    ScopedPrompts guard_;
};

const QString S(const char* s) { return QString::fromUtf8(s); }

} // namespace

TEST_F(InputDialogs, AskYesNoAppendsQuestionMarkUnlessEndingInControl)
{
    struct Case { const char* q; const char* shown; int button; bool result; };
    // Just the last character counts: a control character such as a line feed or tab keeps the
    // text as it is, anything else gets a "?", even after another "?" or an empty text. Button 0
    // is Yes and 1 is No, and -1, a closed box, counts as No.
    const Case cases[] = {
        {"Continue", "Continue?", 0, true},
        {"Stop the tuner\r\n", "Stop the tuner\r\n", 1, false},
        {"Sure?", "Sure??", 0, true},
        {"Tab\t", "Tab\t", 0, true},
        {"Ready ", "Ready ?", 0, true},
        {"", "?", -1, false},
    };
    for (const Case& c : cases) {
        sp.QueueButton(c.button);
        EXPECT_EQ(AskYesNo(S(c.q)), c.result) << c.q;
        const auto& a = sp.Log().back();
        EXPECT_EQ(a.Text, S(c.shown));
        EXPECT_EQ(a.Type, MsgKind::Confirmation);
        EXPECT_EQ(a.Buttons, QStringList({BtnYes, BtnNo}));
    }
}

TEST_F(InputDialogs, InputDlgGivesDefaultOnCancel)
{
    int32_t res = 0;
    QString v;
    sp.QueueInput(S("abc"));
    InputDlg(S("Cap"), S("Prompt"), S("def"), res, v);
    EXPECT_EQ(res, mrOk);
    EXPECT_EQ(v, S("abc"));
    // v still holds "abc" from the first call, so finding "def" shows that a cancel writes the
    // default.
    sp.QueueInputCancel();
    InputDlg(S("Cap"), S("Prompt"), S("def"), res, v);
    EXPECT_EQ(res, mrCancel);
    EXPECT_EQ(v, S("def"));
    EXPECT_EQ(Inputs()[0].Caption, S("Cap"));
    EXPECT_EQ(Inputs()[0].Value, S("def"));
}

TEST_F(InputDialogs, InputIntReadsRealsRoundsAndReasksWithBeep)
{
    struct Case { const char* answer; int32_t result; };
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, and "12,5" is read as 12.5
    // and gives 12. Values too large stop at 2147483647 on both sides, so the lowest result is
    // -2147483647 and not INT32_MIN.
    const Case cases[] = {
        {"12", 12}, {" 12.6 ", 13}, {"2.5", 2}, {"3.5", 4}, {"12,5", 12}, {"-7", -7},
        {"1e20", 2147483647}, {"-1e20", -2147483647},
    };
    for (const Case& c : cases) {
        sp.QueueInput(S(c.answer));
        EXPECT_EQ(InputInt(S("Count"), 5), c.result) << c.answer;
    }
    EXPECT_EQ(Inputs()[0].Caption, S("Enter integer value"));
    EXPECT_EQ(Inputs()[0].Text, S("Count:"));
    EXPECT_EQ(Inputs()[0].Value, S("5"));

    // A text that is no number: asked again from the default, with a beep.
    sp.QueueInput(S("abc"));
    sp.QueueInput(S("5x"));
    sp.QueueInput(S("9"));
    // The log still holds the questions of the table above, so the new ones are counted from here.
    const size_t before = Inputs().size();
    EXPECT_EQ(InputInt(S("Count"), -3), 9);
    EXPECT_EQ(sp.Beeps(), 2);
    ASSERT_EQ(Inputs().size(), before + 3);
    // Asking again starts from the default -3 and not from the rejected text.
    EXPECT_EQ(Inputs()[before + 1].Value, S("-3"));
    EXPECT_EQ(Inputs()[before + 2].Value, S("-3"));

    sp.QueueInputCancel();
    EXPECT_EQ(InputInt(S("Count"), 77), 77);
}

TEST_F(InputDialogs, InputIntClampShowsBoundsAndClamps)
{
    struct Case { const char* answer; int32_t result; };
    // Values outside go silently to the nearer bound: one answer per call is enough, and no
    // message box appears.
    const Case cases[] = {{"50", 10}, {"-4", 1}, {"6", 6}};
    for (const Case& c : cases) {
        sp.QueueInput(S(c.answer));
        EXPECT_EQ(InputIntClamp(S("Averages"), 3, 1, 10), c.result) << c.answer;
    }
    EXPECT_EQ(Inputs()[0].Text, S("Averages (1 to 10):"));
}

TEST_F(InputDialogs, InputIntCheckOutOfBoundsAbortOrRetry)
{
    // 12 lies outside 1 to 10 and brings up the error box. Abort then gives back the old value 5,
    // not a bound.
    sp.QueueInput(S("12"));
    sp.QueueButton(S("Abort"));
    EXPECT_EQ(InputIntCheck(S("Stub"), 5, 1, 10), 5);
    EXPECT_EQ(Inputs()[0].Text, S("Stub (1 to 10):"));
    ASSERT_EQ(sp.MessageTexts(), QStringList({S("Value is out of bounds (1 to 10)")}));
    const auto box = sp.Of(ScriptedPrompts::Kind::Message)[0];
    EXPECT_EQ(box.Type, MsgKind::Error);
    EXPECT_EQ(box.Buttons, QStringList({BtnAbort, BtnRetry}));

    // Retry asks the question a second time, and 10 is accepted because the bounds themselves are
    // inside.
    sp.QueueInput(S("0"));
    sp.QueueButton(S("Retry"));
    sp.QueueInput(S("10"));
    EXPECT_EQ(InputIntCheck(S("Stub"), 5, 1, 10), 10);

    // Closing the error box ends the question like Abort.
    sp.QueueInput(S("11"));
    sp.QueueButton(-1);
    EXPECT_EQ(InputIntCheck(S("Stub"), 5, 1, 10), 5);
}

TEST(SuffixFactor, LettersEitherCaseAndOthers)
{
    struct Case { char c; double f; };
    // Case is ignored, so "m" can't mean both milli and mega: it is mega, and milli is "i". A
    // character that is no suffix has the factor 1.
    const Case cases[] = {{'p', 1e-12}, {'P', 1e-12}, {'n', 1e-9}, {'u', 1e-6}, {'U', 1e-6},
                          {'i', 1e-3}, {'I', 1e-3}, {'k', 1e3}, {'K', 1e3}, {'m', 1e6},
                          {'M', 1e6}, {'g', 1e9}, {'T', 1e12}, {'h', 1}, {'x', 1}, {' ', 1},
                          {'5', 1}};
    for (const Case& c : cases)
        EXPECT_EQ(SuffixFactor(QChar::fromLatin1(c.c)), c.f) << c.c;
}

TEST(ParseValSuffix, NumbersSuffixesAndFailures)
{
    struct Case { const char* s; char def; bool ok; double x; };
    // The default suffix applies just when no letter follows the number: "100" with M is 1e8, but
    // "50h" stays 50 and "12q" stays 12. The first letter after the number decides, so "GHz"
    // counts as G. In "1.5e3k" the e belongs to the number, giving 1500 * 1000.
    const Case cases[] = {
        {"100", 'M', true, 1e8},       {"2.45G", 'M', true, 2.45e9}, {"2,45 GHz", 'M', true, 2.45e9},
        {"50h", 'M', true, 50},        {"12q", 'M', true, 12},       {"999Hz", 'M', true, 999},
        {"1.5e3k", ' ', true, 1.5e6},  {"-3u", ' ', true, -3e-6},    {" 7 ", 'k', true, 7000},
        {"q12", 'M', false, -1},       {"", 'M', false, -1},         {"k", 'M', false, -1},
        {"1.2.3k", 'M', false, -1},    {"5e", 'M', false, -1},
    };
    for (const Case& c : cases) {
        // Preset to a value no row expects, so the failing rows prove that -1 was written.
        double x = 123;
        EXPECT_EQ(ParseValSuffix(S(c.s), x, QChar::fromLatin1(c.def), -1), c.ok) << c.s;
        EXPECT_DOUBLE_EQ(x, c.x) << c.s;
    }
}

TEST(SiValToStr, ScaledTextWithPrefix)
{
    struct Case { double x; const char* s; };
    // Thousandths get no prefix, so 0.5 stays "0.5", while 0.00047 is shown in millionths as
    // "470u".
    const Case cases[] = {{2500, "2.5k"}, {0.00047, "470u"}, {12, "12"}, {0, "0"},
                          {-3.3e6, "-3.3M"}, {0.5, "0.5"}, {4.7e-9, "4.7n"}, {2e12, "2T"}};
    for (const Case& c : cases)
        EXPECT_EQ(SiValToStr(c.x), S(c.s)) << c.x;
}

TEST_F(InputDialogs, InputValueTable)
{
    struct Case { const char* answer; double result; char prefix; double factor; };
    // Prefix and factor describe the size of the result and not the suffix typed: "1e-9" gives n
    // without any suffix, and "15i" is 0.015, which has no prefix and the factor 1.
    const Case cases[] = {
        {"2.5k", 2500, 'k', 1e3}, {"2,5M", 2.5e6, 'M', 1e6}, {"7x", 7, ' ', 1},
        {"3.3", 3.3, ' ', 1},     {"470u", 470e-6, 'u', 1e-6}, {"1e-9", 1e-9, 'n', 1e-9},
        {"4m", 4e6, 'M', 1e6},    {"15i", 0.015, ' ', 1},
    };
    for (const Case& c : cases) {
        sp.QueueInput(S(c.answer));
        double f = 0;
        QChar p;
        EXPECT_DOUBLE_EQ(InputValue(S("Load"), f, p, 1500), c.result) << c.answer;
        EXPECT_EQ(p, QChar::fromLatin1(c.prefix)) << c.answer;
        EXPECT_EQ(f, c.factor) << c.answer;
    }
    const auto first = Inputs()[0];
    EXPECT_EQ(first.Caption, S("Enter value  (+ optional suffix as multiplier)"));
    // The old value 1500 is offered as "1.5k", a text that can be read back in.
    EXPECT_EQ(first.Value, S("1.5k"));
    EXPECT_EQ(first.Text, S("Possible suffixes (no space, letter case irrelevant):\r\n"
                            "   P=pico  N=nano  U=micro  I=milli\r\n"
                            "   K=kilo   M=mega  G=giga   T=tera\r\n\r\nLoad:"));
    EXPECT_EQ(sp.Beeps(), 0);
}

TEST_F(InputDialogs, InputValueReasksEmptyAndUnreadableAnswers)
{
    // Three answers that can't be read give three beeps and three new questions; the fourth ends
    // the loop with 33 * 1e-9.
    sp.QueueInput(S(""));
    sp.QueueInput(S("2k5"));      // the suffix must come last
    sp.QueueInput(S("k"));
    sp.QueueInput(S("33n"));
    double f = 0;
    QChar p;
    EXPECT_DOUBLE_EQ(InputValue(S("C"), f, p, 0.002), 33e-9);
    EXPECT_EQ(sp.Beeps(), 3);
    ASSERT_EQ(Inputs().size(), 4u);
    for (const auto& a : Inputs())
        EXPECT_EQ(a.Value, S("2E-3")) << "the default is the SI text of the old value";
    EXPECT_EQ(p, QLatin1Char('n'));

    // A cancel returns the old value and still sets prefix and factor to match it: 2.2e6 gives M
    // and 1e6.
    sp.QueueInputCancel();
    EXPECT_DOUBLE_EQ(InputValue(S("C"), f, p, 2.2e6), 2.2e6);
    EXPECT_EQ(p, QLatin1Char('M'));
    EXPECT_EQ(f, 1e6);
}

TEST_F(InputDialogs, InputValueClampAndCheck)
{
    double f = 0;
    QChar p;
    sp.QueueInput(S("5G"));
    EXPECT_DOUBLE_EQ(InputValueClamp(S("Span"), f, p, 1e6, 1e3, 1e8), 1e8);
    // Takes the last line of the text, after the list of suffixes.
    EXPECT_EQ(Inputs().back().Text.section(QLatin1Char('\n'), -1), S("Span  (1k to 100M):"));
    EXPECT_EQ(p, QLatin1Char('M')) << "the prefix describes the returned value";

    struct Case { const char* answer; double result; bool out; };
    // Unlike the clamping version, a value outside keeps the old 1e6 and sets the flag: 5G is
    // above 1e8, and 1 is below 1e3.
    const Case cases[] = {{"50k", 5e4, false}, {"5G", 1e6, true}, {"1", 1e6, true}};
    for (const Case& c : cases) {
        sp.QueueInput(S(c.answer));
        // Starts as the opposite of what is expected, so a flag left unwritten fails.
        bool out = !c.out;
        EXPECT_DOUBLE_EQ(InputValueCheck(S("Span"), f, p, 1e6, 1e3, 1e8, out), c.result) << c.answer;
        EXPECT_EQ(out, c.out) << c.answer;
    }
}

TEST_F(InputDialogs, InputFreLongTable)
{
    // Frequencies are held in units of 10 Hz, so 2450000000 Hz is 245000000.
    const int32_t F = 245000000;   // 2.45 GHz
    struct Case { const char* answer; int32_t result; bool bad; };
    // Without a suffix the number is in MHz: 100 is 1e8 Hz, held as 10000000. "50h" is 50 Hz, held
    // as 5, and "12q" is 12 Hz, where 1.2 units round to 1. Text that can't be read returns the
    // old F and sets the flag.
    const Case cases[] = {
        {"100", 10000000, false}, {"2.45G", 245000000, false}, {"50h", 5, false},
        {"12q", 1, false},        {"q12", F, true},            {"", F, true},
        {"915,5", 91550000, false}, {"2.45GHz", 245000000, false},
    };
    for (const Case& c : cases) {
        sp.QueueInput(S(c.answer));
        bool bad = !c.bad;
        EXPECT_EQ(InputFreLong(S("Frequency"), F, 0, 2147483647, false, bad), c.result) << c.answer;
        EXPECT_EQ(bad, c.bad) << c.answer;
    }
    const auto a = Inputs()[0];
    EXPECT_EQ(a.Caption, S("Enter Freq (+ suffix h=Hz k M G T; none=MHz)"));
    EXPECT_EQ(a.Value, S("2.45GHz"));
    // The upper limit is the largest int32_t times 10 Hz.
    EXPECT_EQ(a.Text, S("Frequency   (0 Hz to 21.47483647 GHz)"));
}

TEST_F(InputDialogs, FrequencyOutOfRangeClampsOrKeeps)
{
    const int32_t Lo = 240000000, Hi = 250000000, F = 245000000;
    struct Case { const char* answer; bool clampIt; int32_t result; };
    // For 3G, above the 2.5 GHz limit, clampIt chooses between the limit and the old F.
    const Case cases[] = {{"3G", true, Hi}, {"3G", false, F}, {"1G", true, Lo}, {"2.41G", false, 241000000}};
    for (const Case& c : cases) {
        sp.QueueInput(S(c.answer));
        bool bad = false;
        const int32_t r = InputFreLong(S("F"), F, Lo, Hi, c.clampIt, bad);
        EXPECT_EQ(r, c.result) << c.answer << c.clampIt;
        // The flag is set for a clamped value too; just the row inside the limits leaves it false.
        EXPECT_EQ(bad, r != 241000000) << c.answer;
    }
    EXPECT_EQ(Inputs()[0].Text, S("F   (2.4 GHz to 2.5 GHz)"));

    // Cancel gives back the old frequency unchanged.
    sp.QueueInputCancel();
    // Starts as true to show that a cancel clears the flag.
    bool bad = true;
    EXPECT_EQ(InputFreLong(S("F"), 123456789, 0, 2147483647, false, bad), 123456789);
    EXPECT_FALSE(bad);
}

TEST_F(InputDialogs, InputFreqHzTable)
{
    struct Case { const char* answer; int32_t result; bool bad; };
    // This variant returns whole Hz. The sign is dropped, so "-5k" gives 5000. 3G doesn't fit and
    // stops at 2147483647, which equals the upper limit here and so isn't flagged. 7.5 Hz rounds
    // to 8.
    const Case cases[] = {{"433", 433000000, false}, {"-5k", 5000, false}, {"3G", 2147483647, false},
                          {"7.5h", 8, false},        {"x", 1000, true}};
    for (const Case& c : cases) {
        sp.QueueInput(S(c.answer));
        bool bad = !c.bad;
        EXPECT_EQ(InputFreqHz(S("Clock"), 1000, 0, 2147483647, false, bad), c.result) << c.answer;
        EXPECT_EQ(bad, c.bad) << c.answer;
    }
    EXPECT_EQ(Inputs()[0].Value, S("1kHz"));
    EXPECT_EQ(Inputs()[0].Text, S("Clock   (0 Hz to 2.147483647 GHz)"));
}

TEST_F(InputDialogs, ShowTimedMsgGoesThroughThePrompts)
{
    // The long time has to reach the prompts unchanged.
    ShowTimedMsg(S("Setup saved"), 20000);
    const auto t = sp.Of(ScriptedPrompts::Kind::TimedMsg);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].Text, S("Setup saved"));
    EXPECT_EQ(t[0].Ms, 20000) << "the notice itself clamps";
}
