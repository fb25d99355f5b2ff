// The single-instance rule of the programs: a second copy started as a real
// process tells the user and ends, and the first copy's window comes to the front.
#include "app/program_entry.h"
#include "scripted_prompts.h"
#include "platform/single_instance.h"
#include "support/test_env.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <cstdio>

// Runs only as the child of the cases below: the entry's check of a second copy,
// with the message boxes printed instead of shown.
TEST(ProgramEntryChild, SecondCopy)
{
    const QByteArray name = qgetenv("ZEL_PE_CHILD_NAME");
    // In an ordinary run of the suite the variable is unset, so the case skips before it claims an
    // instance under an empty name.
    if (name.isEmpty()) GTEST_SKIP() << "runs only as the child of ProgramEntry cases";
    ScriptedPrompts sp;
    sp.OnFail = [](const QString&) {};
    // The answer is queued before the check, as nobody can press a button in the child process.
    sp.QueueButton("&OK");
    ScopedPrompts guard(&sp);
    TSingleInstance si(QString::fromLocal8Bit(name), QString::fromLocal8Bit(qgetenv("ZEL_PE_CHILD_DIR")));
    const bool second = IsSecondInstance(si, QString::fromLocal8Bit(qgetenv("ZEL_PE_CHILD_TITLE")));
    // The parent searches the output for these exact texts, so their format must change together
    // with the cases below.
    std::printf("SECOND=%d\n", second ? 1 : 0);
    for (const auto& a : sp.Of(ScriptedPrompts::Kind::Message))
        std::printf("MSG=%d:%s\n", int(a.Type), a.Text.toUtf8().constData());
    std::fflush(stdout);
}

namespace {

// An exitCode of -2 marks a child still running at the deadline.
struct ChildResult {
    int exitCode = -1;
    QByteArray out;
};

// Starts this test executable again as the second copy and hands it the inputs through its
// environment.
ChildResult RunSecondCopy(const QString& Name, const QString& Dir, const QString& Title)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZEL_PE_CHILD_NAME", Name);
    env.insert("ZEL_PE_CHILD_DIR", Dir);
    env.insert("ZEL_PE_CHILD_TITLE", Title);
    p.setProcessEnvironment(env);
    // Without the filter the child would run the ProgramEntry cases too and start children of its
    // own.
    p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ProgramEntryChild.SecondCopy"});
    QElapsedTimer t;
    t.start();
    // The first copy answers from this event loop while the child waits.
    while (p.state() != QProcess::NotRunning && t.elapsed() < 20000) {
        // The two short waits alternate: one blocking wait for the whole 20 s would keep the first
        // copy from answering.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        p.waitForFinished(10);
    }
    ChildResult r;
    // Settled before the kill below, so a timeout isn't reported as the exit code of a killed
    // process.
    r.exitCode = p.state() == QProcess::NotRunning ? p.exitCode() : -2;
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(2000);
    }
    r.out = p.readAllStandardOutput();
    return r;
}

TEST(ProgramEntry, SecondCopyWarnsAndTheFirstComesToTheFront)
{
    struct Case { const char* title; };
    for (const Case c : {Case{"ZelSoft"}, Case{"ZelTool"}, Case{"ZeSim"}}) {
        SCOPED_TRACE(c.title);
        QTemporaryDir dir;
        // Declared after dir and so destroyed before it: the instance is gone when its directory
        // is removed.
        TSingleInstance first("Ka_rs", dir.path());
        ASSERT_EQ(first.Claim(), TSingleInstance::Result::First);
        QWidget window;
        window.showMinimized();
        QObject::connect(&first, &TSingleInstance::raiseRequested, &window, [&window] { RaiseMainWindow(&window); });

        const ChildResult r = RunSecondCopy("Ka_rs", dir.path(), c.title);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.out.contains("SECOND=1")) << r.out.toStdString();
        // The title reaches only the message, here "MSG=0:ZelSoft is already running!!!" in the
        // first round; the instance name stays the same.
        EXPECT_TRUE(r.out.contains(QByteArray("MSG=0:") + c.title + " is already running!!!")) << r.out.toStdString();
        // The raise request may still be waiting in the event loop when the child has ended, hence
        // the further pumping.
        EXPECT_TRUE(testenv::PumpUntil([&] { return !window.isMinimized(); }, 30000));
    }
}

TEST(ProgramEntry, SecondCopyWithoutAnAnsweringFirstSaysSo)
{
    QTemporaryDir dir;
    // The lock is held, but nobody listens.
    QLockFile lock(QDir(dir.path()).filePath("Ka_rs.lock"));
    ASSERT_TRUE(lock.tryLock(0));
    const ChildResult r = RunSecondCopy("Ka_rs", dir.path(), "ZelSoft");
    EXPECT_TRUE(r.out.contains("SECOND=1")) << r.out.toStdString();
    // The held lock alone makes the child second; the silent holder changes the message and its
    // type, 2 instead of 0.
    EXPECT_TRUE(r.out.contains("MSG=2:Application ZelSoft not found.")) << r.out.toStdString();
}

TEST(ProgramEntry, CopiesUnderOtherNamesRunSideBySide)
{
    QTemporaryDir dir;
    TSingleInstance first("Ka_rs", dir.path());
    ASSERT_EQ(first.Claim(), TSingleInstance::Result::First);
    // Same directory, other name: the first copy's claim on "Ka_rs" must not count against
    // "Tool_rs".
    const ChildResult r = RunSecondCopy("Tool_rs", dir.path(), "ZelTool");
    EXPECT_TRUE(r.out.contains("SECOND=0")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("MSG="));
}

} // namespace
