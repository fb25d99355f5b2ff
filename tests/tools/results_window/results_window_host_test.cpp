// The results window made by the window manager, whose owner is a stand-in main
// window playing every role: the window has only the roles its family was
// registered with, whatever its owner could do; without the run events it sees
// no record.
#include "app/form_mngr.h"
#include "app/tools/results_window/results_window.h"
#include "device/device_object.h"
#include "support/fake_main_window.h"
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class ResultsWindowHost : public FakeMainFixture {
protected:
    void SetUp() override
    {
        FakeMainFixture::SetUp();
        FreeDeviceObject();
        InitDeviceObject(TBuildProfile{TBuildProfile::Serial, false});
        main.Setup = std::make_unique<TIniFile>(home.file("host.ini"));
        main.Setup->WriteInteger(TZeResForm::Section, "Top", 30);
        main.Setup->WriteInteger(TZeResForm::Section, "Left", 40);
        FormMngr.AssignOwner(&main);
    }
    void TearDown() override
    {
        FormMngr.CloseAll();
        FormMngr.RegisterKind(tfZeRes, {});
        FormMngr.AssignOwner(nullptr);
        FreeDeviceObject();
    }
    // The family registers with the stand-in's window manager, whatever else it holds.
    TZeResForm* Open(TToolHost Host)
    {
        Host.Forms = &main.Forms();
        RegisterResultsWindow(Host);
        FormMngr.ToggleForm(tfZeRes);
        return qobject_cast<TZeResForm*>(FormMngr.Form(tfZeRes));
    }
};

TEST_F(ResultsWindowHost, TheWindowHasTheRolesOfItsRegistrationOnly)
{
    TRunEvents* events = &main.Events();
    struct Case {
        const char* name;
        TToolHost host;
        bool inMdi, placeRead, startsRun, seesRecord;
    } cases[] = {
        {"every role", {&main, &main, &main, main.Profile, events}, true, true, true, true},
        {"no role", {nullptr, nullptr, nullptr, main.Profile}, false, false, false, false},
        {"the run only", {nullptr, &main, nullptr, main.Profile}, false, false, true, false},
        {"the setup only", {&main, nullptr, nullptr, main.Profile}, false, true, false, false},
        {"the displays only", {nullptr, nullptr, &main, main.Profile}, true, false, false, false},
        {"the run events only", {nullptr, nullptr, nullptr, main.Profile, events}, false, false, false, true},
        {"every role but the run events", {&main, &main, &main, main.Profile}, true, true, true, false},
    };
    TZresults record;
    record.je_zm = true;
    record.ErrByte = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main.Calls.clear();
        TZeResForm* w = Open(c.host);
        ASSERT_NE(w, nullptr);
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        EXPECT_EQ(sub != nullptr, c.inMdi);
        if (sub) {
            EXPECT_TRUE(main.Mdi()->subWindowList().contains(sub));
        }
        EXPECT_EQ(w->Frame()->pos() == QPoint(40, 30), c.placeRead);
        w->bStartStop->click();
        EXPECT_EQ(main.Calls.contains("miSweepClick"), c.startsRun) << main.Calls.join(' ').toStdString();
        emit main.Events().Result(record);
        EXPECT_EQ(w->edErr->text() == QStringLiteral("005=00000101"), c.seesRecord) << w->edErr->text().toStdString();
        FormMngr.CloseAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(FormMngr.Form(tfZeRes), nullptr);
    }
}

// Closed during a run, a window handed the run events is freed once the run has
// ended; one handed none does not wait for an end it would never see.
TEST_F(ResultsWindowHost, AWindowClosedDuringARunWaitsOnlyForAnEndItCanSee)
{
    struct Case {
        const char* name;
        bool events, freedDuringTheRun;
    } cases[] = {
        {"with the run events", true, false},
        {"without them", false, true},
    };
    auto pass = [] {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TToolHost host{&main, &main, &main, main.Profile};
        if (c.events) host.Events = &main.Events();
        QPointer<TZeResForm> w = Open(host);
        ASSERT_FALSE(w.isNull());
        main.Sweeping = true;
        w->close();
        pass();
        EXPECT_EQ(w.isNull(), c.freedDuringTheRun);
        main.Sweeping = false;
        emit main.Events().RunEnded();
        pass();
        EXPECT_TRUE(w.isNull());
        EXPECT_EQ(FormMngr.Form(tfZeRes), nullptr);
    }
}

} // namespace
