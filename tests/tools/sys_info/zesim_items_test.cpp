// ZeSim: the items of the system info window and of the acquisition, TX timing,
// power calibration, sampling and about dialogs work against the simulated link.
#include "app/tools/acq_setup/mstp_form.h"
#include "app/tools/power_cal/about_box.h"
#include "app/tools/power_cal/pow_cal_dialog.h"
#include "app/tools/sampling_setup/sampling_dialog.h"
#include "app/tools/sys_info/sys_info_form.h"
#include "app/tools/tx_timing/tx_timing_dialog.h"
#include "device/about_texts.h"
#include "device/tuner_state.h"
#include "main_form_fixture.h"
#include "simulator/simulated_link.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

namespace {

class ZeSimItems : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        FreeDeviceObject();
        InitDeviceObject(Sim);
    }
    TForm1* StartSim()
    {
        form = new TForm1(Sim, std::make_unique<SimulatorStarter>(&sim));
        Start(form);
        return form.data();
    }
    // Triggers Item and hands the modal dialog it opens to Act, inside its loop.
    template <class D> void WithModal(const char* Item, const std::function<void(D&)>& Act)
    {
        bool seen = false;
        QTimer::singleShot(0, form, [&] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr) << Item;
            seen = true;
            Act(*d);
        });
        form->Item(Item)->trigger();
        EXPECT_TRUE(seen) << Item;
    }
    static inline const TBuildProfile Sim{TBuildProfile::Sim, false};
    TZmLinkSim sim;
};

TEST_F(ZeSimItems, EveryItemOfTheseWindowsWorks)
{
    TForm1* f = StartSim();
    ASSERT_TRUE(f->StartUpFinished());
    for (const char* n : {"miTxTiming", "miDaqSetup", "miPowCal", "miAbout", "miSamplSetup", "sbSmplStp",
                          "miViewSysInfo", "sbZmMem"}) {
        EXPECT_TRUE(f->Item(n)->isEnabled()) << n;
        EXPECT_FALSE(f->PendingItems().contains(n)) << n;
    }
    const size_t asked = prompts.Log().size();

    WithModal<TTxTimingForm>("miTxTiming", [](TTxTimingForm& d) {
        d.edOnPeri->setText("123");
        d.bApply->click();
    });
    EXPECT_EQ(ZmWin->DaqStp.OnPeriod_ms, 123) << "the simulated device took the setup";

    WithModal<TMstpForm>("miDaqSetup", [](TMstpForm& d) {
        d.edOfsPeri->setText("45");
        d.bApply->click();
    });
    EXPECT_EQ(ZmWin->DaqStp.OfsPeriodWin_s, 45);
    EXPECT_EQ(ZmWin->DaqStp.OnPeriod_ms, 123);
    EXPECT_EQ(prompts.Log().size(), asked) << "the simulator's dialogs report nothing";

    WithModal<TZeAbt>("miAbout", [](TZeAbt& d) {
        EXPECT_EQ(d.windowTitle(), "About ZeSim");
        d.bOK->click();
    });

    ZmWin->UserPowCorr = 1;
    prompts.QueueInput("2");
    prompts.QueueButton(BtnYes);
    prompts.QueueButton(BtnOK);
    WithModal<TPowCal>("miPowCal", [](TPowCal& d) {
        d.bModify->click();
        d.bWrite->click();
    });
    EXPECT_FLOAT_EQ(ZmWin->UserPowCorr, 2.0f);
    EXPECT_EQ(prompts.MessageTexts().back(), "CAL factor written successfully");

    WithModal<TZeSamplForm>("sbSmplStp", [](TZeSamplForm& d) {
        d.pcWform->setCurrentIndex(2);
        d.bApply->click();
    });
    EXPECT_EQ(ZmWin->VarPar.Waveform, wfPulsed);

    f->Item("sbZmMem")->trigger();
    ASSERT_NE(SysInfoForm(), nullptr);
    EXPECT_EQ(SysInfoForm()->sgZmDev->item(1, 1)->text(), ZmWin->FixPar.MdlNme);
    f->Item("miViewSysInfo")->trigger();
    Flush();
    EXPECT_EQ(SysInfoForm(), nullptr);
    CloseWith(NoSave);
}

// The start-up's parameter queries store nothing in the simulator, and the
// motor period entered in TX Timing is the one kept, 65535 included.
TEST_F(ZeSimItems, StartUpKeepsThePeakPowerAndTxTimingKeepsTheMotorPeriod)
{
    MaxMag_mU = 1000;
    TForm1* f = StartSim();
    ASSERT_TRUE(f->StartUpFinished());
    EXPECT_EQ(ZmWin->PowMax_Win, 10000.0);
    EXPECT_EQ(MaxMag_mU, 1000);
    EXPECT_EQ(GetAboutStrings().AuxInfo, "Peak power=10 kW");

    for (const char* typed : {"70000", "65535", "1200"}) {
        WithModal<TTxTimingForm>("miTxTiming", [typed](TTxTimingForm& d) {
            d.edMotPeri->setText(QString::fromLatin1(typed));
            d.bApply->click();
        });
        EXPECT_EQ(ZmWin->MotRefreshMs, QByteArray(typed) == "1200" ? 1200 : 65535) << typed;
    }
    CloseWith(NoSave);
}

} // namespace
