// ZeSim across a restart: a tuner memory file loaded with "Load &Mem" is the
// simulated device's identity at once, as it is after Exit > Yes and a new
// start, and the substitute frequency setting stays in the setup as it was,
// shown bounded to the new nominal frequency, until the user changes it.
#include "app/starters/zesim_shell.h"
#include "app/tools/sys_info/sys_info_form.h"
#include "main_form_fixture.h"
#include "platform/ini_file.h"
#include "support/qstring_printer.h"
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

namespace {

class ZeSimRestart : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        NewProcess();
    }
    void TearDown() override
    {
        if (form) CloseWith(NoSave);
        EndShell();
        MainFormFixture::TearDown();
    }
    // What a new process starts from: a fresh device object.
    void NewProcess()
    {
        device.Renew(Sim);
    }
    // What the program entry does with the shell, up to the message loop.
    void StartSim()
    {
        shell = std::make_unique<TZeSimShell>();
        parts = shell->Parts(false);
        form = new TForm1(Sim, parts.MakeStarter());
        parts.BeforeShow(*form);
        Start(form);
        ASSERT_TRUE(form->StartUpFinished());
    }
    void EndShell()
    {
        if (!shell) return;
        parts.AfterMainWindow();
        Flush();
        shell.reset();
    }
    // Exit, "Yes" to the question: the setup is saved, the program ends.
    void ExitSaving()
    {
        CloseWith(Yes);
        ASSERT_TRUE(form.isNull());
        EndShell();
    }
    static QStringList Rows(const QTableWidget* G)
    {
        QStringList r;
        for (int i = 0; i < G->rowCount(); ++i)
            r << G->item(i, 0)->text().trimmed() + QStringLiteral(": ") + G->item(i, 1)->text();
        return r;
    }
    // The "Zelto" and "Tuner" pages of System Info, and the substitute frequency
    // item as the "&Zelto" menu shows it at its opening.
    struct TShown {
        QStringList Zelto, Tuner;
        QString Fsubst;
    };
    TShown Look()
    {
        if (!SysInfoForm()) {
            form->Item("sbZmMem")->trigger();
            Flush();
        }
        TShown s;
        TSysInfoForm* w = SysInfoForm();
        if (!w) {
            ADD_FAILURE() << "no System Info window";
            return s;
        }
        w->pcTunStp->setCurrentWidget(w->sgZmDev->parentWidget());
        s.Zelto = Rows(w->sgZmDev);
        w->pcTunStp->setCurrentWidget(w->sgKaDev->parentWidget());
        s.Tuner = Rows(w->sgKaDev);
        emit form->Menu(QStringLiteral("mZelto"))->aboutToShow();
        s.Fsubst = form->Item("miFsubst")->text();
        return s;
    }
    int32_t SavedFsubstKHz() const
    {
        return TIniFile(SetupPath()).ReadInteger("ZmKaStp1", "FsubstKHz", -1);
    }
    QString SetupPath() const { return home.path() + "/Quarix/ZeSim/ZeSim.ini"; }

    static inline const TBuildProfile Sim{TBuildProfile::Sim, false};
    std::unique_ptr<TZeSimShell> shell;
    TProgramParts parts;
};

TEST_F(ZeSimRestart, ALoadedTunerShowsAsAfterARestartAndTheSubstituteFrequencySettingIsKept)
{
    // A first start, saved: the device's own identity and the default setting.
    StartSim();
    const TShown first = Look();
    EXPECT_TRUE(first.Zelto.contains("Nominal frequency: 2.45 GHz")) << first.Zelto.join(" | ").toStdString();
    EXPECT_EQ(first.Fsubst, "Su&bstit Freq  (2.45 GHz)");
    ExitSaving();
    ASSERT_EQ(SavedFsubstKHz(), 2450000);

    // The next start loads the 915 MHz sample tuner with "Load &Mem".
    NewProcess();
    StartSim();
    EXPECT_EQ(Look().Fsubst, first.Fsubst);
    const QString mem = home.path() + "/TunMem/Ka915.mem";
    QDir().mkpath(home.path() + "/TunMem");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZEL_MEM_SAMPLE), mem));
    prompts.QueueOpenFile(mem);
    QTest::mouseClick(SysInfoForm()->bLoadMem, Qt::LeftButton);
    const TShown loaded = Look();
    EXPECT_TRUE(loaded.Zelto.contains("Nominal frequency: 915 MHz")) << loaded.Zelto.join(" | ").toStdString();
    EXPECT_TRUE(loaded.Zelto.contains("Name: MemNick")) << loaded.Zelto.join(" | ").toStdString();
    // The Zelto page shows the simulated device, which is the tuner's identity.
    EXPECT_EQ(loaded.Zelto.mid(0, 7), loaded.Tuner);
    // 2.45 GHz lies beyond 915 MHz + 61 MHz: the bound is shown ...
    EXPECT_EQ(loaded.Fsubst, "Su&bstit Freq  (976 MHz)");
    ExitSaving();
    // ... and the setting kept.
    EXPECT_EQ(SavedFsubstKHz(), 2450000) << "the user never changed it";

    // After the restart the same state shows the same way.
    NewProcess();
    StartSim();
    const TShown again = Look();
    EXPECT_EQ(again.Zelto, loaded.Zelto);
    EXPECT_EQ(again.Tuner, loaded.Tuner);
    EXPECT_EQ(again.Fsubst, loaded.Fsubst);
    ExitSaving();
    EXPECT_EQ(SavedFsubstKHz(), 2450000) << "a restart changes no setting either";
}

TEST_F(ZeSimRestart, ASubstituteFrequencyTheUserSetIsSavedAndBoundedByTheNextTuner)
{
    StartSim();
    // The user picks 2.4 GHz (inside 2.45 GHz +- 61 MHz).
    prompts.QueueInput("2400");
    form->Item("miFsubst")->trigger();
    Flush();
    EXPECT_EQ(ZmWin->VarPar.FsubstKHz, 2400000);
    EXPECT_EQ(Look().Fsubst, "Su&bstit Freq  (2.4 GHz)");
    // A 915 MHz tuner bounds it, and the user's value is the setting kept.
    const QString mem = home.path() + "/Ka915.mem";
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZEL_MEM_SAMPLE), mem));
    prompts.QueueOpenFile(mem);
    QTest::mouseClick(SysInfoForm()->bLoadMem, Qt::LeftButton);
    EXPECT_EQ(Look().Fsubst, "Su&bstit Freq  (976 MHz)");
    ExitSaving();
    EXPECT_EQ(SavedFsubstKHz(), 2400000);
}

} // namespace
