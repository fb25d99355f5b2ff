// The state listener of the shared test main, seen from outside: this suite
// runs itself as a child with one test that leaves one piece of program-wide
// state changed, and reads what the child's run reports.
#include "common/format.h"
#include "scripted_prompts.h"
#include "device/build_profile.h"
#include "device/device_object.h"
#include "device/zm_link.h"
#include "test_clocks.h"
#include "scripted_link.h"
#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

const char* const kChildVar = "ZEL_STATE_CHILD";

QByteArray ChildKind() { return qgetenv(kChildVar); }

// Leaves the state named by the parent as the parent asked; objects stay
// alive to the end of the process so that what is left is a live value.
void Leave(const QByteArray& kind)
{
    if (kind == "clock") {
        SetCurrentClock(new FakeClock(5));
    } else if (kind == "prompts") {
        SetCurrentPrompts(new ScriptedPrompts);
    } else if (kind == "separator") {
        SetDecimalSeparator(QLatin1Char(','));
    } else if (kind == "link") {
        SetCurrentLink(new ScriptedLink);
    } else if (kind == "device") {
        TBuildProfile serial;
        serial.link = TBuildProfile::Serial;
        InitDeviceObject(serial);
    } else if (kind == "restored") {
        // Changes all of it and puts every piece back.
        FakeClock clock;
        ScopedClock c(&clock);
        ScriptedPrompts prompts;
        ScopedPrompts p(&prompts);
        ScopedDecimalSeparator s(QLatin1Char(','));
        ScriptedLink link;
        ScopedLink l(&link);
        InitDeviceObject(TBuildProfile{});
        FreeDeviceObject();
    }
}

struct ChildRun {
    int exitCode = -1;
    QString out;
};

ChildRun RunChild(const QByteArray& kind, const QString& filter)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildVar, QString::fromLatin1(kind));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    ChildRun r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAll());
    return r;
}

} // namespace

TEST(StateListenerChild, LeavesWhatItIsTold)
{
    if (ChildKind().isEmpty())
        GTEST_SKIP() << "runs only as the child of StateListener tests";
    Leave(ChildKind());
}

// What a suite's set-up leaves belongs to the suite, not to its first test.
class StateListenerSuiteChild : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (ChildKind() == "suite")
            SetDecimalSeparator(QLatin1Char(','));
    }
};

TEST_F(StateListenerSuiteChild, FindsTheSuitesState)
{
    if (ChildKind().isEmpty())
        GTEST_SKIP() << "runs only as the child of StateListener tests";
    EXPECT_EQ(DecimalSeparator(), QLatin1Char(','));
}

TEST(StateListener, FailsATestThatLeavesStateChanged)
{
    struct Case {
        const char* kind;
        const char* report;  // empty: the run passes
    };
    const Case cases[] = {
        {"clock", "the test leaves the clock other than it found it"},
        {"prompts", "the test leaves the prompts other than it found it"},
        {"separator", "the test leaves the decimal separator other than it found it (before: '.', after: ',')"},
        {"link", "the test leaves the installed link other than it found it (before: null"},
        {"device", "the test leaves the device object other than it found it (before: null"},
        {"restored", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const ChildRun r = RunChild(c.kind, QStringLiteral("StateListenerChild.LeavesWhatItIsTold"));
        ASSERT_GE(r.exitCode, 0) << "the child did not finish";
        const QString report = QString::fromLatin1(c.report);
        if (report.isEmpty()) {
            EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
            EXPECT_FALSE(r.out.contains(QStringLiteral("other than it found it"))) << r.out.toStdString();
        } else {
            EXPECT_NE(r.exitCode, 0) << r.out.toStdString();
            EXPECT_TRUE(r.out.contains(report)) << r.out.toStdString();
            EXPECT_TRUE(r.out.contains(QStringLiteral("[  FAILED  ] StateListenerChild.LeavesWhatItIsTold")))
                << r.out.toStdString();
            // Only the one piece that was changed is reported.
            EXPECT_EQ(r.out.count(QStringLiteral("other than it found it")), 1) << r.out.toStdString();
        }
    }
}

TEST(StateListener, FailsTheSuiteWhoseSetUpLeavesStateChanged)
{
    const ChildRun r = RunChild("suite", QStringLiteral("StateListenerSuiteChild.*"));
    ASSERT_GE(r.exitCode, 0) << "the child did not finish";
    EXPECT_NE(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral(
        "the test suite StateListenerSuiteChild leaves the decimal separator other than it found it")))
        << r.out.toStdString();
    // The test itself found the suite's value and left it.
    EXPECT_FALSE(r.out.contains(QStringLiteral("the test leaves"))) << r.out.toStdString();
}
