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
#include "simulator/model_tuner_loads.h"
#include "simulator/model_window.h"
#include "simulator/simulated_link.h"
#include "support/test_env.h"
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

namespace {

// Starts the main window on the simulated link and drives its modal dialogs. The fixture owns the
// link, while mdl only watches the model window and turns null by itself when that window is
// deleted.
class ZeSimItems : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        // The base fixture sets up first; then its device object is replaced by one of the
        // simulator profile, before a main window exists.
        device.Renew(Sim);
    }
    TForm1* StartSim()
    {
        // The starter gets a function instead of a pointer because the model window does not exist
        // yet at this point. Each call looks at mdl anew and gives null while there is no window.
        form = new TForm1(Sim, std::make_unique<TZeSimStarter>(sim, [this] { return mdl ? &mdl->Model : nullptr; }));
        Start(form);
        return form.data();
    }
    // Triggers Item and hands the modal dialog it opens to Act, inside its loop.
    template <class D> void WithModal(const char* Item, const std::function<void(D&)>& Act)
    {
        bool seen = false;
        // The timer is set before the trigger because trigger() does not return while the dialog
        // is open. The dialog's own event loop fires it.
        QTimer::singleShot(0, form, [&] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            // This ASSERT leaves only the lambda. With a wrong dialog, or none, seen stays false
            // and the check after the trigger reports it in the test itself.
            ASSERT_NE(d, nullptr) << Item;
            seen = true;
            // Act has to end with something that closes the dialog, or the modal loop keeps
            // running and the trigger does not come back.
            Act(*d);
        });
        form->Item(Item)->trigger();
        EXPECT_TRUE(seen) << Item;
    }
    static inline const TBuildProfile Sim{TBuildProfile::Sim, false};
    TZmLinkSim sim;
    QPointer<TZeMdlForm> mdl;
};

TEST_F(ZeSimItems, EveryItemOfTheseWindowsWorks)
{
    TForm1* f = StartSim();
    ASSERT_TRUE(f->StartUpFinished());
    for (const char* n : {"miTxTiming", "miDaqSetup", "miPowCal", "miAbout", "miSamplSetup", "sbSmplStp",
                          "miViewSysInfo", "sbZmMem"}) {
        EXPECT_TRUE(f->Item(n)->isEnabled()) << n;
        // An item may be enabled and still be listed as pending, so both are checked.
        EXPECT_FALSE(f->PendingItems().contains(n)) << n;
    }
    // Kept so that the two setup dialogs below can be shown to add no prompt.
    const size_t asked = prompts.Log().size();

    WithModal<TTxTimingForm>("miTxTiming", [](TTxTimingForm& d) {
        d.edOnPeri->setText("123");
        d.bApply->click();
    });
    EXPECT_EQ(ZmWin->DaqStp.OnPeriod_ms, 123) << "the simulated device took the setup";

    WithModal<TMstpForm>("miDaqSetup", [](TMstpForm& d) {
        // Both range groups list "Auto" and the model's four ranges, on screen.
        for (QGroupBox* g : {d.rgOnRng, d.rgOfsRng}) {
            const auto buttons = g->findChildren<QRadioButton*>();
            EXPECT_EQ(buttons.size(), 5);
            for (QRadioButton* b : buttons) EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
        }
        d.edOfsPeri->setText("45");
        d.bApply->click();
    });
    EXPECT_EQ(ZmWin->DaqStp.OfsPeriodWin_s, 45);
    // The second dialog changed only the other period; the 123 entered before must survive its
    // Apply.
    EXPECT_EQ(ZmWin->DaqStp.OnPeriod_ms, 123);
    EXPECT_EQ(prompts.Log().size(), asked) << "the simulator's dialogs report nothing";

    WithModal<TZeAbt>("miAbout", [](TZeAbt& d) {
        EXPECT_EQ(d.windowTitle(), "About ZeSim");
        d.bOK->click();
    });

    // Starts from a known factor that differs from the 2 entered below, so the final value proves
    // the write.
    ZmWin->UserPowCorr = 1;
    // The answers are queued up front because the prompts open inside the dialog's clicks: the new
    // factor, a Yes and an OK.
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
    // Page 2 of the dialog stands for the pulsed waveform, so choosing the page and applying is
    // enough to set it.
    EXPECT_EQ(ZmWin->VarPar.Waveform, wfPulsed);

    f->Item("sbZmMem")->trigger();
    ASSERT_NE(SysInfoForm(), nullptr);
    EXPECT_EQ(SysInfoForm()->sgZmDev->item(1, 1)->text(), ZmWin->FixPar.MdlNme);
    // The button opened the window and the menu item closes it, so both act on the same one.
    f->Item("miViewSysInfo")->trigger();
    Flush();
    EXPECT_EQ(SysInfoForm(), nullptr);
    CloseWith(NoSave);
}

// ZeSim with its model window: the system info window's "Load &Mem" and motor
// row 1 act on the model, and the model window's own keys come first.
class ZeSimModel : public ZeSimItems {
protected:
    void SetUp() override
    {
        ZeSimItems::SetUp();
        // Registers how the model window is made and how a memory file and a maximum insertion
        // reach it. The first function uses Form1 and its MDI area, so it can run only once the
        // main window exists; here it is merely stored.
        FormMngr.RegisterZeMdlForm({[this](QWidget*) {
                                        // The window works on the fixture's own D, which is why
                                        // the tests can read loaded and changed motor values back
                                        // from it.
                                        auto* m = new TZeMdlForm(D, St, Dev, Form1->NewStyleIniFPath);
                                        m->Model.Tuner.KA_MdlDerivedData();
                                        m->ShowInMdiArea(Form1->MdiArea);
                                        mdl = m;
                                        // Links the simulated device to the same model that the
                                        // window shows, so both sides see one state.
                                        sim.SetModel(&m->Model);
                                        return static_cast<QWidget*>(m);
                                    },
                                    {}, {},
                                    [](QWidget* W, const QString& P) {
                                        return LoadMemIntoModel(qobject_cast<TZeMdlForm*>(W)->Model, P);
                                    },
                                    [](QWidget* W, double Mm) {
                                        SetModelMaxInsertion(qobject_cast<TZeMdlForm*>(W)->Model, Mm);
                                    }});
    }
    void TearDown() override
    {
        // The windows go first, while the registered functions are still in place. A test that has
        // already closed the main window leaves form null and skips this.
        if (form) CloseWith(NoSave);
        // The registered functions hold a pointer to this fixture, so they must not stay in the
        // global manager after it.
        FormMngr.RegisterZeMdlForm({});
        sim.SetModel(nullptr);
        ZeSimItems::TearDown();
    }
    // The item is a toggle: this opens the window only if it is closed. Called a second time it
    // would close it and return null.
    TSysInfoForm* OpenSysInfo()
    {
        form->Item("sbZmMem")->trigger();
        Flush();
        return SysInfoForm();
    }
    void ClickMotorRow(TSysInfoForm* S, int Row)
    {
        // The motor page has to be in front first, so that its table is visible and laid out when
        // the row position is asked for.
        S->pcTunStp->setCurrentWidget(S->sgMot->parentWidget());
        QTest::mouseClick(S->sgMot->viewport(), Qt::LeftButton, {}, QPoint(20, S->sgMot->rowViewportPosition(Row) + 3));
    }
    TTunerDescr D = TTunerDescr::Defaults();
    TTunerState St = TTunerState::Defaults();
    TModelDevice Dev = TModelDevice::Defaults();
};

TEST_F(ZeSimModel, LoadMemLoadsATunerMemoryFileIntoTheModel)
{
    StartSim();
    ASSERT_TRUE(FormMngr.ZeMdlFormAssigned);
    TSysInfoForm* s = OpenSysInfo();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->bLoadMem->isVisible());
    EXPECT_EQ(s->bLoadMem->text(), "Load &Mem");
    EXPECT_TRUE(s->bLoadTns->isHidden());
    EXPECT_EQ(TunSendPar.M_MaxSteps, 4540) << "the model's own motor";
    EXPECT_EQ(s->sgMot->item(1, 1)->text(), "4540 / 22.7 mm");

    // The sample of the first version: 3000 steps of 0.004 mm.
    const QString folder = home.path() + "/TunMem";
    QDir().mkpath(folder);
    const QString mem = folder + "/Ka915.mem";
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZEL_MEM_SAMPLE), mem));
    // No such file is created. The path only provides the folder and the file name that the open
    // dialog must offer.
    s->TunMemPath = folder + "/Old.mem";
    prompts.QueueOpenFile(mem);
    QTest::mouseClick(s->bLoadMem, Qt::LeftButton);
    // Exactly one dialog is required before its fields are read by index.
    const auto asked = prompts.Of(ScriptedPrompts::Kind::OpenFile);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Caption, "Load Tuner Memory File (binary)");
    EXPECT_EQ(asked[0].InitialDir, folder) << "the folder of the last file";
    EXPECT_EQ(asked[0].Value, "Old.mem");
    EXPECT_EQ(asked[0].DefaultExt, "mem");
    EXPECT_EQ(asked[0].Filter, "Tuner memory file (*.mem)|*.mem|Any file (*.*)|*.*");
    EXPECT_EQ(s->TunMemPath, mem);
    EXPECT_EQ(D.TunSendPar.Basic.Nickname, "MemNick") << "the model's tuner";
    EXPECT_EQ(D.TunSendPar.M_MaxSteps, 3000);
    EXPECT_EQ(TunSendPar.M_MaxSteps, 3000) << "the stubs' limits follow";
    EXPECT_DOUBLE_EQ(TunSendPar.M_MmPerStep, 0.004);
    // The travel follows the new motor: 3000 steps of 0.004 mm are 12 mm, where 4540 steps of
    // 0.005 mm gave 22.7 mm before.
    EXPECT_DOUBLE_EQ(FullTravelMm, 12.0);
    EXPECT_EQ(s->sgMot->item(1, 1)->text(), "3000 / 12 mm");
    EXPECT_EQ(s->sgKaDev->item(0, 1)->text(), "MemNick");

    // A damaged file: its error box, and the model keeps what it has.
    const QString bad = folder + "/Bad.mem";
    // The file is 520 bytes of the letter x. It must be refused as a whole, leaving both the step
    // count and the nickname of the load before.
    ASSERT_TRUE(testenv::writeFile(bad, QByteArray(520, 'x')));
    prompts.QueueOpenFile(bad);
    prompts.QueueButton(BtnOK);
    QTest::mouseClick(s->bLoadMem, Qt::LeftButton);
    ASSERT_FALSE(prompts.MessageTexts().isEmpty());
    EXPECT_TRUE(prompts.MessageTexts().last().endsWith(": " + bad)) << prompts.MessageTexts().last().toStdString();
    EXPECT_EQ(TunSendPar.M_MaxSteps, 3000);
    EXPECT_EQ(D.TunSendPar.Basic.Nickname, "MemNick");
    // Cancel loads nothing.
    prompts.QueueOpenFile(QString());
    // An empty file name stands for the cancelled dialog.
    QTest::mouseClick(s->bLoadMem, Qt::LeftButton);
    EXPECT_EQ(TunSendPar.M_MaxSteps, 3000);
}

TEST_F(ZeSimModel, MotorRowOneSetsTheMaximumStubInsertion)
{
    StartSim();
    TSysInfoForm* s = OpenSysInfo();
    ASSERT_NE(s, nullptr);
    struct Case { const char* answer; Word steps; const char* row; };
    // With 0.005 mm per step, 10 mm are 2000 steps. The 0 brings back the default of 4540 steps
    // although 2000 are in force by then, and 100 mm is cut to 8636 steps, which is 43.18 mm.
    const Case cases[] = {{"10", 2000, "2000 / 10 mm"}, {"0", 4540, "4540 / 22.7 mm"}, {"100", 8636, "8636 / 43.18 mm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        prompts.QueueInput(c.answer);
        ClickMotorRow(s, 1);
        EXPECT_EQ(TunSendPar.M_MaxSteps, c.steps);
        // Both copies must agree: the global one that limits the stubs and the one inside the
        // model.
        EXPECT_EQ(D.TunSendPar.M_MaxSteps, c.steps) << "the model's motor range";
        EXPECT_EQ(s->sgMot->item(1, 1)->text(), c.row);
    }
    const auto asked = prompts.Of(ScriptedPrompts::Kind::Input);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_TRUE(asked[0].Text.contains("Max. stub insertion (mm), 0=default")) << asked[0].Text.toStdString();
    // The second prompt opens after the first case has set 10 mm, so the order of the cases
    // matters here.
    EXPECT_EQ(asked[1].Value.toDouble(), 10.0) << "the present travel offered";
    // The other rows ask nothing.
    ClickMotorRow(s, 0);
    ClickMotorRow(s, 2);
    EXPECT_EQ(prompts.Of(ScriptedPrompts::Kind::Input).size(), 3u);
}

// The model window's own "&Apply" comes before the main window's "Exit (no
// setup)" of the same key: Alt+A applies the window's values and the program
// goes on; Alt+X, which the window does not have, still asks to terminate.
TEST_F(ZeSimModel, AltAWithTheModelWindowActiveAppliesItsValuesAndTheProgramGoesOn)
{
    StartSim();
    ASSERT_FALSE(mdl.isNull());
    auto* sub = qobject_cast<QMdiSubWindow*>(mdl->parentWidget());
    ASSERT_NE(sub, nullptr);
    form->MdiArea->setActiveSubWindow(sub);
    form->activateWindow();
    // The focus must be inside the model window, since the key is sent to the focus widget and
    // both windows have an Alt+A.
    mdl->udPause->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(form->MdiArea->activeSubWindow(), sub);
    // Makes sure that 700 is a real change; otherwise the check after the key would pass without
    // an Apply.
    ASSERT_NE(mdl->Model.WaitCyclesCount, 700);
    mdl->udPause->setValue(700);
    int applied = 0;
    QObject::connect(mdl->bApply, &QPushButton::clicked, [&] { ++applied; });
    // Turns null if the main window is deleted, which is how an Exit taken by mistake would show.
    QPointer<TForm1> f = form.data();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    Flush();
    ASSERT_FALSE(f.isNull()) << "the program goes on";
    EXPECT_EQ(applied, 1) << "the model's \"&Apply\" was pressed";
    EXPECT_EQ(mdl->Model.WaitCyclesCount, 700) << "and applied the window's values";
    EXPECT_TRUE(prompts.MessageTexts().isEmpty()) << "without a question";

    // Answers the question of Alt+X with No, so the main window must still be there afterwards.
    prompts.QueueButton("&No");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier);
    Flush();
    ASSERT_FALSE(f.isNull());
    // The list was empty after Alt+A, so this single message belongs to Alt+X.
    ASSERT_EQ(prompts.MessageTexts().size(), 1);
    EXPECT_TRUE(prompts.MessageTexts()[0].startsWith("Terminate ")) << prompts.MessageTexts()[0].toStdString();
}

// The start-up's parameter queries store nothing in the simulator, and the
// motor period entered in TX Timing is the one kept, 65535 included.
TEST_F(ZeSimItems, StartUpKeepsThePeakPowerAndTxTimingKeepsTheMotorPeriod)
{
    // Set before the start, so that a start-up query storing its own answer would be noticed.
    MaxMag_mU = 1000;
    TForm1* f = StartSim();
    ASSERT_TRUE(f->StartUpFinished());
    EXPECT_EQ(ZmWin->PowMax_Win, 10000.0);
    EXPECT_EQ(MaxMag_mU, 1000);
    // The 10000 W checked above, written as 10 kW in the about text.
    EXPECT_EQ(GetAboutStrings().AuxInfo, "Peak power=10 kW");

    // 70000 does not fit the range and ends as 65535, 65535 itself is accepted, and 1200
    // afterwards shows that the limit does not stick.
    for (const char* typed : {"70000", "65535", "1200"}) {
        WithModal<TTxTimingForm>("miTxTiming", [typed](TTxTimingForm& d) {
            d.edMotPeri->setText(QString::fromLatin1(typed));
            d.bApply->click();
        });
        // The QByteArray compares the characters; two plain char pointers would compare addresses.
        EXPECT_EQ(ZmWin->MotRefreshMs, QByteArray(typed) == "1200" ? 1200 : 65535) << typed;
    }
    CloseWith(NoSave);
}

} // namespace
