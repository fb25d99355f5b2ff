// The help dispatcher opens <program folder>/ZeltoHelp/Content/ZeltoHelp/<topic>.htm.
#include "common/help_dispatcher.h"
#include "scripted_prompts.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Runs a real TMyHelp on a temporary folder that holds one page, "Tuner View.htm", so any other
// topic is a missing page. Opener and Minimizer are replaced by recorders, and timed notices go to
// the scripted prompts.
class HelpDispatcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(HelpFolder(dir.path())));
        // Opening for writing creates the page. It stays empty, since the tests need it to exist
        // and never read it.
        QFile f(HelpFolder(dir.path()) + QStringLiteral("Tuner View.htm"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Init empties Path, so SetPath has to come after it.
        help.Init(1);
        help.SetPath(HelpFolder(dir.path()));
        // Both recorders append to the same list, steps, which is how a test can check their
        // order. openerResult is read at each call, so a test can change it midway.
        help.Opener = [this](const QUrl& u) {
            opened << u;
            steps << QStringLiteral("opened");
            return openerResult;
        };
        help.Minimizer = [this] {
            ++minimised;
            steps << QStringLiteral("minimised");
        };
    }
    // Picks the timed notices out of the log, so other prompts don't count.
    QStringList Notices() const
    {
        QStringList t;
        for (const ScriptedPrompts::Asked& a : prompts.Of(ScriptedPrompts::Kind::TimedMsg)) t << a.Text;
        return t;
    }

    QTemporaryDir dir;
    TMyHelp help;
    QList<QUrl> opened;
    QStringList steps;
    bool openerResult = true;
    int minimised = 0;
    // Has to be declared before guard, which is built from its address and must be destroyed
    // first.
    ScriptedPrompts prompts;
    ScopedPrompts guard{&prompts};
};

} // namespace

TEST_F(HelpDispatcher, OpensTheTopicPageUnderTheProgramFolder)
{
    EXPECT_EQ(HelpFolder(QStringLiteral("/opt/zel")), QStringLiteral("/opt/zel/ZeltoHelp/Content/ZeltoHelp/"));
    EXPECT_TRUE(help.ShowTopic(QStringLiteral("Tuner View"), 0, false));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_EQ(opened[0].toLocalFile(),
              dir.path() + QStringLiteral("/ZeltoHelp/Content/ZeltoHelp/Tuner View.htm"));
    EXPECT_EQ(minimised, 0);
    // ShowHtm answers with a number: above 32 means the page was opened, as with the Windows
    // ShellExecute call.
    EXPECT_GT(help.ShowHtm(QStringLiteral("Tuner View")), 32);
}

TEST_F(HelpDispatcher, FailuresOnlyAnswerFalse)
{
    EXPECT_FALSE(help.ShowTopic(QStringLiteral("No Such Window"), 0, false));
    // 2 is the code for a page that isn't there. When the page exists but the opener refuses it,
    // as below, the test asks just for a value of at most 32.
    EXPECT_EQ(help.ShowHtm(QStringLiteral("No Such Window")), 2);
    EXPECT_TRUE(opened.isEmpty()) << "a missing page is not handed to the browser";
    openerResult = false;
    EXPECT_FALSE(help.ShowTopic(QStringLiteral("Tuner View"), 0, false));
    EXPECT_LE(help.ShowHtm(QStringLiteral("Tuner View")), 32);
}

// The program used to be minimised for a page that then never came: where the
// page is missing it stays, and a short notice names the page it looked for.
TEST_F(HelpDispatcher, AMissingPageLeavesTheProgramAndNamesThePage)
{
    size_t n = 0;
    // These are the modes that show help at all, see ModesAndMinimising.
    for (uint8_t mode : {1, 2, 4}) {
        SCOPED_TRACE(int(mode));
        help.Mode = mode;
        steps.clear();
        EXPECT_FALSE(help.ShowTopic(QStringLiteral("Data Logging"), 0, true));
        EXPECT_TRUE(steps.isEmpty()) << steps.join(", ").toStdString();
        const auto shown = prompts.Of(ScriptedPrompts::Kind::TimedMsg);
        // The log keeps the notices of earlier rounds, so n grows by one each time: exactly one
        // new notice per mode.
        ASSERT_EQ(shown.size(), ++n);
        EXPECT_EQ(shown.back().Text, QStringLiteral("Help page not found:\r\n   ") + HelpFolder(dir.path())
                                         + QStringLiteral("Data Logging.htm"));
        EXPECT_EQ(shown.back().Ms, TMyHelp::MissingPageNoticeMs);
        EXPECT_LE(shown.back().Ms, 3000) << "a short notice";
    }
    // Where the page exists: minimised first, then the page, and no notice.
    steps.clear();
    EXPECT_TRUE(help.ShowTopic(QStringLiteral("Tuner View"), 0, true));
    EXPECT_EQ(steps, (QStringList{"minimised", "opened"}));
    EXPECT_EQ(size_t(Notices().size()), n);
    // The real minimiser leaves a shown window as it is.
    help.Minimizer = nullptr;
    help.Mode = 1;
    QWidget main;
    main.show();
    EXPECT_FALSE(help.ShowTopic(QStringLiteral("Data Logging"), 0, true));
    EXPECT_FALSE(main.isMinimized());
    n = size_t(Notices().size());
    // Without help no notice either.
    help.Mode = 0;
    EXPECT_FALSE(help.ShowTopic(QStringLiteral("Data Logging"), 0, true));
    EXPECT_EQ(size_t(Notices().size()), n);
}

TEST_F(HelpDispatcher, ModesAndMinimising)
{
    struct Case { uint8_t mode; bool shown; };
    // Modes 3 and 5 count as no help, like 0: the answer is false, and nothing is opened or
    // minimised even though the page exists.
    const Case cases[] = {{0, false}, {1, true}, {2, true}, {3, false}, {4, true}, {5, false}};
    for (const Case& c : cases) {
        help.Mode = c.mode;
        opened.clear();
        minimised = 0;
        EXPECT_EQ(help.ShowTopic(QStringLiteral("Tuner View"), 7, true), c.shown) << int(c.mode);
        EXPECT_EQ(opened.size(), c.shown ? 1 : 0) << int(c.mode);
        EXPECT_EQ(minimised, c.shown ? 1 : 0) << int(c.mode);
    }
}

TEST_F(HelpDispatcher, ModeZeroLeavesTheApplicationAloneAndModeOneMinimisesIt)
{
    help.Minimizer = nullptr;   // the real one
    // A real top-level window, since the recorder is out of play here and minimising has to be
    // read from the window itself.
    QWidget main;
    main.show();
    help.Mode = 0;
    EXPECT_FALSE(help.ShowTopic(QStringLiteral("Tuner View"), 0, true));
    EXPECT_FALSE(main.isMinimized());
    help.Mode = 1;
    EXPECT_TRUE(help.ShowTopic(QStringLiteral("Tuner View"), 0, true));
    EXPECT_TRUE(main.isMinimized());
}

TEST(TMyHelp, InitAndSetPath)
{
    TMyHelp h;
    // Backslashes become slashes, and a missing final slash is added, so that a page name can be
    // appended directly.
    h.SetPath(QStringLiteral("C:\\Zel\\ZeltoHelp\\Content\\ZeltoHelp\\"));
    EXPECT_EQ(h.Path, QStringLiteral("C:/Zel/ZeltoHelp/Content/ZeltoHelp/"));
    h.SetPath(QStringLiteral("/opt/help"));
    EXPECT_EQ(h.Path, QStringLiteral("/opt/help/"));
    // Init also clears a path set earlier, so Path must be set again after each Init.
    h.Init(4);
    EXPECT_TRUE(h.Path.isEmpty());
    EXPECT_EQ(h.Mode, 4);
    EXPECT_EQ(MyHelp.Mode, 0) << "the global dispatcher starts with no help";
}
