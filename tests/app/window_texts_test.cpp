// Every text of every window shows whole: the tool windows with the longest
// values they show, their pages one by one, a display window, and the dialogs
// of the main window's menus, at the screen the run has and, from one case, at
// 1600x1000 and 1024x768.
#include "app/form_mngr.h"
#include "app/tools/single_shot/single_shot.h"
#include "app/tools/sys_info/sys_info_form.h"
#include "device/tuner_state.h"
#include "main_form_fixture.h"
#include "plots/dlg_attr.h"
#include "plots/dlg_ze_scale.h"
#include "plots/gdispl_form.h"
#include "plots/pen_frm.h"
#include "serial/com_port_dialog.h"
#include "support/cut_texts.h"
#include "support/screen_sizes.h"
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTimer>

namespace {

std::string Joined(const QStringList& L) { return L.join(QStringLiteral("\n")).toStdString(); }

class WindowTexts : public MainFormFixture {
protected:
    void TearDown() override
    {
        FormMngr.CloseAll();
        Flush();
        MainFormFixture::TearDown();
        TunSendPar = savedTuner;
        StubPos = savedStubs;
        MS1 = savedMs1;
        MS2 = savedMs2;
    }
    const TTunSendPar savedTuner = TunSendPar;
    const TMotPos savedStubs = StubPos;
    const Byte savedMs1 = MS1, savedMs2 = MS2;
    // The modal dialog that the item Name opens, measured while it is open.
    void ModalTexts(const char* Name)
    {
        bool seen = false;
        QTimer::singleShot(0, form, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            seen = true;
            EXPECT_TRUE(testenv::CutTexts(d).isEmpty()) << Name << ":\n" << Joined(testenv::CutTexts(d));
            d->reject();
        });
        Choose(Name);
        EXPECT_TRUE(seen) << Name << " opened no dialog";
    }
    // Long identities: names of full length and the waveguide of the largest sizes.
    static void LongIdentities(bool Coax)
    {
        ZmWin->FixPar.IsCoax = Coax ? 1 : 0;
        for (auto* id : {&ZmWin->FixPar.Nickname, &ZmWin->FixPar.MdlNme, &ZmWin->FixPar.Manuf, &ZmWin->FixPar.IntMdl,
                         &TunSendPar.Basic.Nickname, &TunSendPar.Basic.MdlNme, &TunSendPar.Basic.Manuf,
                         &TunSendPar.Basic.IntMdl})
            *id = QStringLiteral("Quarix Microwave Systems WR-284M");
        ZmWin->FixPar.WgA_um = TunSendPar.Basic.WgA_um = 72136;
        ZmWin->FixPar.WgB_um = TunSendPar.Basic.WgB_um = 34036;
        ZmWin->FixPar.SerNum = TunSendPar.Basic.SerNum = 65535;
        ZmWin->FixPar.ModelNo = TunSendPar.Basic.ModelNo = 255;
        ZmWin->FixPar.ModifNo = TunSendPar.Basic.ModifNo = 255;
    }
};

TEST_F(WindowTexts, SystemInfoEveryPageWithTheLongestValues)
{
    Started();
    Choose("miViewSysInfo");
    TSysInfoForm* s = SysInfoForm();
    ASSERT_NE(s, nullptr);
    for (bool coax : {false, true}) {
        LongIdentities(coax);
        for (int page = 0; page < s->pcTunStp->count(); ++page) {
            if (!s->pcTunStp->isTabVisible(page)) continue;
            SCOPED_TRACE(s->pcTunStp->tabText(page).toStdString() + (coax ? " coaxial" : ""));
            s->pcTunStp->setCurrentIndex(page);
            s->FillSgAll();
            Flush();
            EXPECT_TRUE(testenv::CutTexts(s).isEmpty()) << Joined(testenv::CutTexts(s));
        }
    }
    // The tuner page's waveguide, as a user reads it.
    LongIdentities(false);
    s->pcTunStp->setCurrentWidget(s->sgKaDev->parentWidget());
    s->FillSgAll();
    EXPECT_EQ(s->sgKaDev->item(5, 1)->text(), "72.136 mm x 34.036 mm");
    CloseWith(NoSave);
}

TEST_F(WindowTexts, ToolWindowsAndADisplayWindow)
{
    Started();
    for (const char* item : {"miViewResMaxi", "miViewResMini", "miViewLogWin", "miViewSingleShot", "miKaView", "miNewDisp"})
        Choose(item);
    // The single-shot window's values at their longest, in each unit.
    auto* trg = qobject_cast<TTrgForm*>(FormMngr.Form(tfTrg));
    ASSERT_NE(trg, nullptr);
    for (size_t k = 1; k <= 3; ++k) StubPos[k] = -32768;
    MS1 = MS2 = 255;
    for (int unit = 0; unit < 3; ++unit) {
        trg->Indic = unit;
        trg->RefreshMotDisp();
        trg->ShowCmdStatus(QStringLiteral("Measure-Tune-Measure"), false);
        EXPECT_TRUE(testenv::CutTexts(trg).isEmpty()) << "unit " << unit << ":\n" << Joined(testenv::CutTexts(trg));
    }
    int displays = 0;
    for (QMdiSubWindow* sub : form->MdiArea->subWindowList()) {
        QWidget* w = sub->widget();
        SCOPED_TRACE(w->metaObject()->className());
        if (qobject_cast<TGDisplForm*>(w)) ++displays;
        EXPECT_TRUE(testenv::CutTexts(sub).isEmpty()) << Joined(testenv::CutTexts(sub));
    }
    EXPECT_GE(displays, 1);
    CloseWith(NoSave);
}

TEST_F(WindowTexts, DialogsOfTheMenus)
{
    ZmWin->Dq.Info.NRanges = 8;
    Started();
    for (const char* item : {"miDaqSetup", "miTxTiming", "miPowCal", "miSamplSetup", "miAbout"}) ModalTexts(item);
    {
        TDlgAttr attr(form);
        TDlgZeScale scale(form);
        TPenFrm pen(form);
        TDlgComPort port(form);
        for (QDialog* d : std::initializer_list<QDialog*>{&attr, &scale, &pen, &port}) {
            SCOPED_TRACE(d->windowTitle().toStdString());
            d->show();
            Flush();
            EXPECT_TRUE(testenv::CutTexts(d).isEmpty()) << Joined(testenv::CutTexts(d));
            d->hide();
        }
    }
    CloseWith(NoSave);
}

// The cases above once more on the two screens the windows are made for.
TEST(WindowTextsAtScreenSizes, BothScreens)
{
    if (!testenv::ChildScreenSize().isEmpty()) GTEST_SKIP() << "a child run";
    for (QSize s : testenv::ScreenSizes) EXPECT_TRUE(testenv::RunCasesAtScreenSize(QStringLiteral("WindowTexts.*"), s));
}

} // namespace
