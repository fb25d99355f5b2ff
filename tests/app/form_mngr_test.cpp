// The window manager: which tool windows it makes, in which order, and how its
// flags follow the windows' lives.
#include "app/form_mngr.h"
#include "main_form_fixture.h"
#include "platform/ini_file.h"
#include <QWidget>

namespace {

// Registers plain windows for some kinds and records the order they are made in.
class ToolKinds {
public:
    explicit ToolKinds(std::initializer_list<TToolForm> Kinds) : kinds_(Kinds)
    {
        for (TToolForm k : kinds_)
            FormMngr.RegisterKind(k, {[this, k](QWidget*) {
                                          Made.push_back(k);
                                          auto* w = new QWidget;
                                          w->setObjectName(TFormMngr::Caption(k));
                                          return w;
                                      },
                                      [this, k](QWidget*, TIniFile& Ini) {
                                          Written.push_back(k);
                                          Ini.WriteInteger(TFormMngr::Caption(k), "Mine", 1);
                                      },
                                      {}});
    }
    ~ToolKinds()
    {
        FormMngr.CloseAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (TToolForm k : kinds_) FormMngr.RegisterKind(k, {});
    }
    std::vector<TToolForm> Made, Written;
private:
    std::vector<TToolForm> kinds_;
};

class WindowManager : public MainFormFixture {};

TEST_F(WindowManager, MakesTheWantedWindowsInItsOrderOnce)
{
    ToolKinds kinds({tfZeRes, tfZeSmall, tfLog, tfSysInfo, tfTrg, tfKaSce, tfKaPic, tfVerudAve});
    FormMngr.ClearFormAssignedIndicators();
    FormMngr.ClearOpenFormIndicators();
    for (int f = 0; f < tfCount; ++f) FormMngr.OpenFlag(TToolForm(f)) = true;
    FormMngr.VytvorFormulare();
    EXPECT_EQ(kinds.Made, (std::vector<TToolForm>{tfZeSmall, tfKaPic, tfSysInfo, tfZeRes, tfLog, tfKaSce, tfTrg}));
    EXPECT_TRUE(FormMngr.OpenVerudAveForm);   // made only by the device detection
    EXPECT_FALSE(FormMngr.OpenLogForm);
    EXPECT_TRUE(FormMngr.LogFormAssigned);
    FormMngr.VytvorFormulare();
    EXPECT_EQ(kinds.Made.size(), 7u);

    FormMngr.VytvorVerudAveForm(false, nullptr);
    EXPECT_FALSE(FormMngr.VerudAveFormAssigned);
    FormMngr.VytvorVerudAveForm(true, nullptr);
    EXPECT_TRUE(FormMngr.VerudAveFormAssigned);

    TIniFile ini(home.file("w.ini"));
    FormMngr.WriteToolStps(ini);
    EXPECT_EQ(kinds.Written, (std::vector<TToolForm>{tfZeRes, tfZeSmall, tfLog, tfSysInfo, tfTrg, tfKaPic, tfKaSce,
                                                      tfVerudAve}));
    ini.DiscardChanges();

    // Closing frees the window, and its going clears the flag.
    EXPECT_FALSE(FormMngr.ToggleForm(tfLog));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FormMngr.LogFormAssigned);
    EXPECT_EQ(FormMngr.Form(tfLog), nullptr);
    EXPECT_TRUE(FormMngr.ToggleForm(tfLog));
    EXPECT_TRUE(FormMngr.LogFormAssigned);
}

// The setup marks windows open; the save writes what is open then, and keeps the
// wish for a window this program cannot make.
TEST_F(WindowManager, OpenKeysFollowTheWindowsAtSavingTime)
{
    WriteIni("[ZeltoForm]\r\nOpenZeResForm=1\r\nOpenKaSceForm=1\r\nOpenLogForm=1\r\n[KaSceForm]\r\nMine=5\r\n");
    // The main window registers the real families as it is made: the test's own
    // kinds come after it, and the logging window stands for one it cannot make.
    TForm1* f = Make();
    ToolKinds kinds({tfZeRes, tfKaSce});
    FormMngr.RegisterKind(tfLog, {});
    Start(f);
    EXPECT_TRUE(FormMngr.ZeResFormAssigned);
    EXPECT_TRUE(FormMngr.KaSceFormAssigned);
    EXPECT_FALSE(FormMngr.LogFormAssigned);
    // The scenario window is closed before the save: its section stays as it was.
    FormMngr.Form(tfKaSce)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Q_UNUSED(f);
    CloseWith(Yes);
    TIniFile ini(IniPath());
    EXPECT_TRUE(ini.ReadBool("ZeltoForm", "OpenZeResForm", false));
    EXPECT_FALSE(ini.ReadBool("ZeltoForm", "OpenKaSceForm", true));
    EXPECT_TRUE(ini.ReadBool("ZeltoForm", "OpenLogForm", false));
    EXPECT_EQ(ini.ReadInteger("KaSceForm", "Mine", 0), 5);
    EXPECT_EQ(ini.ReadInteger("Measurement Results", "Mine", 0), 1);
}

} // namespace
