// A closed tool window is gone, with its frame, before the next handler that
// pumps events has finished: neither is left, hidden, among the window area's
// children (the window counted as open by the window manager) until the
// program's event loop comes round again.
// Qt's own deferred delete waits for that loop; a handler that pumps (the
// program's automation, a long command) keeps it from coming round. The steps
// run as events of a real event loop, one handler after the other, as the
// program's own do.
#include "main_form_fixture.h"
#include "app/tools/tool_window.h"
#include "platform/ini_file.h"
#include <QEventLoop>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace {

class ClosedWindows : public MainFormFixture {
protected:
    // Runs Steps in an event loop of its own, each as a handler of its own event
    // posted when the one before has returned. A step may post its own end
    // (Next) later instead: it returns false then.
    void InEventLoop(std::vector<std::function<bool()>> Steps)
    {
        QEventLoop loop;
        size_t at = 0;
        std::function<void()> next = [&] {
            if (at == Steps.size()) {
                loop.quit();
                return;
            }
            if (Steps[at++]()) QTimer::singleShot(0, &loop, next);
        };
        Next = [&] { QTimer::singleShot(0, &loop, next); };
        QTimer::singleShot(0, &loop, next);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
            ADD_FAILURE() << "the steps did not end";
            loop.quit();
        });
        guard.start(60000);
        loop.exec();
        Next = nullptr;
    }
    // The window area's children that are not shown.
    QStringList HiddenChildren() const
    {
        QStringList out;
        for (QMdiSubWindow* s : form->MdiArea->subWindowList())
            if (!s->isVisible()) out << (s->widget() ? s->widget()->windowTitle() : s->windowTitle());
        return out;
    }
    // A handler that pumps events: true once Gone holds within it.
    static bool GoneWhilePumping(const std::function<bool()>& Gone) { return testenv::PumpUntil(Gone, 3000); }

    std::function<void()> Next;
};

// The service tool makes the windows that a setup marks open but that it does
// not offer, and they close themselves at once: a handler that follows the
// start-up (the automation does) finds them freed, and the setup it saves does
// not mark them open for the next start.
TEST_F(ClosedWindows, TheServiceToolsOwnClosesAreFreedBeforeTheNextHandlerEnds)
{
    WriteIni("[ZeltoForm]\r\nShowToolWarning=0\r\nOpenZeSmallForm=1\r\nOpenTrgForm=1\r\nOpenKaSceForm=1\r\n"
             "OpenZeResForm=1\r\n",
             "KaTool_rs.ini");
    FreeDeviceObject();
    InitDeviceObject(Service);
    ScriptHealthyDevice(60);
    const TToolForm offered[] = {tfZeSmall, tfTrg, tfKaSce};
    bool freed = false, kept = false;
    QStringList hidden;
    InEventLoop({[&] {
                     TForm1* f = Make(Service);
                     QObject::connect(f, &TForm1::StartUpEnded, f, [&] { Next(); },
                                      static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
                     f->show();
                     return false;
                 },
                 [&] {
                     freed = GoneWhilePumping([&] {
                         for (TToolForm t : offered)
                             if (FormMngr.Form(t) || FormMngr.AssignedFlag(t)) return false;
                         return true;
                     });
                     hidden = HiddenChildren();
                     kept = FormMngr.Form(tfZeRes) != nullptr;
                     prompts.QueueButton(Yes);
                     form->close();
                     return true;
                 }});
    EXPECT_TRUE(freed) << "freed within the handler that follows the start-up";
    EXPECT_TRUE(hidden.isEmpty()) << hidden.join(", ").toStdString();
    EXPECT_TRUE(kept) << "the results window is the service tool's own";
    ASSERT_TRUE(testenv::PumpUntil([&] { return form.isNull(); }));
    TIniFile saved(IniPath("KaTool_rs.ini"));
    for (TToolForm t : offered) EXPECT_FALSE(saved.ReadBool("ZeltoForm", TFormMngr::OpenKey(t), true)) << t;
    EXPECT_TRUE(saved.ReadBool("ZeltoForm", TFormMngr::OpenKey(tfZeRes), false));
}

// A tool window the user closes from its View item, then a handler that pumps:
// inside it the window is gone, its item unchecked, and choosing the item again
// brings a new window at once.
TEST_F(ClosedWindows, AWindowClosedFromItsItemIsFreedBeforeTheNextHandlerEnds)
{
    struct Case {
        TToolForm form;
        const char* item;
    };
    const Case cases[] = {{tfZeRes, "miViewResMaxi"}, {tfSysInfo, "miViewSysInfo"}, {tfTrg, "miViewSingleShot"}};
    Started();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(FormMngr.ToggleForm(c.form));
        QPointer<QWidget> old = FormMngr.Form(c.form);
        ASSERT_FALSE(old.isNull());
        bool freed = false, unchecked = false, again = false;
        QStringList hidden;
        InEventLoop({[&] {
                         form->Item(QString::fromLatin1(c.item))->trigger();
                         return true;
                     },
                     [&] {
                         freed = GoneWhilePumping([&] { return old.isNull() && !FormMngr.AssignedFlag(c.form); });
                         hidden = HiddenChildren();
                         // The menu as the user opens it.
                         emit form->Menu(QStringLiteral("mView"))->aboutToShow();
                         QAction* a = form->Item(QString::fromLatin1(c.item));
                         unchecked = !a->isChecked();
                         a->trigger();
                         again = FormMngr.Form(c.form) && FormMngr.Form(c.form) != old.data();
                         return true;
                     }});
        EXPECT_TRUE(freed);
        EXPECT_TRUE(hidden.isEmpty()) << hidden.join(", ").toStdString();
        EXPECT_TRUE(unchecked);
        EXPECT_TRUE(again) << "the item's next choice makes it anew";
        ASSERT_FALSE(FormMngr.ToggleForm(c.form));
        Flush();
    }
    CloseWith(NoSave);
}

} // namespace
