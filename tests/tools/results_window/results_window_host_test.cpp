// The results window made by the window manager, whose owner is a stand-in main
// window playing every role: the window has only the roles its family was
// registered with, whatever its owner could do.
#include "app/form_mngr.h"
#include "app/tools/results_window/results_window.h"
#include "device/device_object.h"
#include "support/fake_main_window.h"
#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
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
    TZeResForm* Open(const TToolHost& Host)
    {
        RegisterResultsWindow(Host);
        FormMngr.ToggleForm(tfZeRes);
        return qobject_cast<TZeResForm*>(FormMngr.Form(tfZeRes));
    }
};

TEST_F(ResultsWindowHost, TheWindowHasTheRolesOfItsRegistrationOnly)
{
    struct Case {
        const char* name;
        TToolHost host;
        bool inMdi, placeRead, startsRun;
    } cases[] = {
        {"every role", {&main, &main, &main, main.Profile}, true, true, true},
        {"no role", {nullptr, nullptr, nullptr, main.Profile}, false, false, false},
        {"the run only", {nullptr, &main, nullptr, main.Profile}, false, false, true},
        {"the setup only", {&main, nullptr, nullptr, main.Profile}, false, true, false},
        {"the displays only", {nullptr, nullptr, &main, main.Profile}, true, false, false},
    };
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
        FormMngr.CloseAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(FormMngr.Form(tfZeRes), nullptr);
    }
}

} // namespace
