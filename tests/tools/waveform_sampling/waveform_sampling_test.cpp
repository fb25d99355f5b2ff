// "Waveform Sampling" in a simulator main window against the model: three
// bursts saved and zipped, and on every failure an error naming the step, the
// files kept and the user's sampling settings back.
#include "app/tools/waveform_sampling/waveform_sampling.h"
#include "device/device_params.h"
#include "device/tuner_state.h"
#include "main_form_fixture.h"
#include "simulator/device_model.h"
#include "simulator/simulated_link.h"
#include "common/files.h"
#include "common/math_helpers.h"
#include <QDir>

namespace {

// Runs the waveform sampling procedure from a started simulator window and checks the files,
// messages and settings it leaves behind. The fixture joins a model, a simulated link and a main
// window, then stores sampling settings that ExpectSettingsBack compares after each run. The cases
// queue their prompt answers before calling WaveformSampling, because the call returns only when
// the procedure has ended.
class WaveformSamplingTest : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        device.Renew(Sim);
        model.BusyPause = nullptr;
        model.Tuner.KA_MdlDerivedData();
        // The link gets its model before the form is made, since the starter below is built on
        // both.
        sim.SetModel(&model);
        form = new TForm1(Sim, std::make_unique<TZeSimStarter>(sim, [this] { return &model; }));
        Start(form);
        ASSERT_TRUE(form->StartUpFinished());
        // The user's own sampling settings, which the procedure must give back.
        ZmWin->VarPar.Waveform = 0;
        ZmWin->Rectif.RippleFreq = 60;
        ZmWin->Rectif.Periods = 3;
        ZmWin->Rectif.Bsamples = false;
        form->Settings().SeparForTxtSave = QLatin1Char(',');
    }
    TWaveformSamplingRoles Roles() const { return {*form, *form, *form, form->Settings(), form->Forms(), ProgramTuner()}; }
    // Matches folders as well as files, so the blocking folders of the failure case are listed
    // too; the patterns it checks for kept files use other prefixes.
    QStringList UserFiles(const QString& Pattern) const
    {
        return QDir(UserDir).entryList({Pattern}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
    void ExpectSettingsBack()
    {
        EXPECT_EQ(ZmWin->VarPar.Waveform, 0);
        EXPECT_EQ(ZmWin->Rectif.RippleFreq, 60);
        EXPECT_EQ(ZmWin->Rectif.Periods, 3);
        EXPECT_FALSE(ZmWin->Rectif.Bsamples);
        EXPECT_EQ(form->Settings().SeparForTxtSave, QLatin1Char(','));
    }

    static inline const TBuildProfile Sim{TBuildProfile::Sim, false};
    TTunerDescr D = TTunerDescr::Defaults();
    TTunerState St = TTunerState::Defaults();
    TModelDevice Dev = TModelDevice::Defaults();
    // Built from D, St and Dev, which must therefore stay declared above it. The callback returns
    // a constant, so it brings no variation between runs.
    TZeModel model{D, St, Dev, [] { return 0.5; }};
    TZmLinkSim sim;
};

} // namespace

TEST_F(WaveformSamplingTest, ThreeBurstsAreZippedAndTheSettingsComeBack)
{
    prompts.QueueButton(BtnYes);
    prompts.QueueButton(BtnNo);   // do not open the folder
    WaveformSampling(Roles());
    const QStringList zips = UserFiles("WForm_*.zip");
    // Asserted before zips[0] is used for the expected message.
    ASSERT_EQ(zips.size(), 1) << UserFiles("*").join(' ').toStdString();
    EXPECT_TRUE(UserFiles("*Smpl_*.txt").isEmpty()) << "the text files go once the archive is written";
    const auto msgs = prompts.Of(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_TRUE(msgs[0].Text.startsWith("Sampling for waveform determining is about to start."));
    EXPECT_EQ(msgs[1].Text, "Sampling Completed. Results zipped in\r\n    " + zips[0] + "\r\nin User Folder.\r\nOpen User Folder?");
    ExpectSettingsBack();
}

TEST_F(WaveformSamplingTest, CancelChangesNothing)
{
    // One answer is enough: Cancel at the opening question ends the procedure before any text file
    // or archive is made.
    prompts.QueueButton(BtnCancel);
    WaveformSampling(Roles());
    EXPECT_TRUE(UserFiles("*Smpl_*").isEmpty());
    EXPECT_TRUE(UserFiles("WForm_*").isEmpty());
    ExpectSettingsBack();
}

TEST_F(WaveformSamplingTest, AFailedStepIsNamedAndNothingIsLost)
{
    // The rows fail at different depths. With MediSmpl blocked the fast burst is already on disk;
    // with WForm blocked the bursts are written and only the archive fails, so their text files
    // must stay.
    struct Case {
        const char* Name;
        const char* Blocked;   // made a folder so that it cannot be written as a file
        const char* Step;
        const char* Kept;      // text files left for the user
    } cases[] = {
        {"medium file", "MediSmpl", "Medium sampling", "FastSmpl_*.txt"},
        {"archive", "WForm", "could not be written", "SlowSmpl_*.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Blocks every name the next seconds can stamp.
        const QDateTime now = UtcNow().toLocalTime();
        QStringList made;
        // The names carry a time stamp, so one folder is made for each of 40 seconds: a file
        // stamped 3 seconds from now meets the fourth folder.
        for (int s = 0; s < 40; ++s) {
            const QString p = UserDir + c.Blocked + StampSuffix(true, now.addSecs(s)) +
                              (QString(c.Blocked) == "WForm" ? ".zip" : ".txt");
            QDir().mkpath(p);
            made << p;
        }
        // The log keeps the messages of both rounds, so the count is relative: the second round
        // starts at 2 and must end at 4.
        const size_t before = prompts.Of(ScriptedPrompts::Kind::Message).size();
        prompts.QueueButton(BtnYes);
        // Answers the error message, which takes the place of the question about opening the
        // folder.
        prompts.QueueButton(BtnOK);
        WaveformSampling(Roles());
        const auto msgs = prompts.Of(ScriptedPrompts::Kind::Message);
        ASSERT_EQ(msgs.size(), before + 2);
        EXPECT_EQ(msgs.back().Type, MsgKind::Error);
        EXPECT_TRUE(msgs.back().Text.contains(c.Step)) << msgs.back().Text.toStdString();
        EXPECT_FALSE(UserFiles(c.Kept).isEmpty()) << UserFiles("*").join(' ').toStdString();
        ExpectSettingsBack();
        // Removes the blocking folders and the kept text files, so that the next round finds only
        // what it makes itself.
        for (const QString& p : made) QDir(p).removeRecursively();
        for (const QString& f : UserFiles("*Smpl_*.txt")) QFile::remove(UserDir + f);
    }
}
