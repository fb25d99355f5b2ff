// The Commun menu: the captions it shows when it opens in each edition, the
// results format sent to the device, the DDE delimiter and interval, and the
// COM-port item with its warning.
#include "app/starters/can_starter.h"
#include "app/tools/commun_commands/commun_commands.h"
#include "main_form_fixture.h"
#include "serial/com_port_dialog.h"
#include "serial/com_ports.h"
#include "serial/port_object.h"
#include <QLabel>
#include <QMenu>

namespace {

using K = ScriptedPrompts::Kind;

// Fixture for the Commun menu without the machine's own serial ports, so the results do not depend
// on where the tests run. The cases set a state, open a menu through Open() and then read the
// captions, check marks and enabled states of its items by name.
class CommunCommands : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        SetSystemPortsListed(false);
        // The port list is built again after the switch, as the switch has to be in effect when
        // the ports are listed.
        RefreshComPorts();
    }
    void TearDown() override
    {
        // The runner a case installs refers to that case's local variables, so it must not be left
        // for a later test to call.
        ComPortDialogRunner = nullptr;
        MainFormFixture::TearDown();
        SetSystemPortsListed(true);
        RefreshComPorts();
    }
    static void Open(QMenu* M)
    {
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_NE(M, nullptr);
        // Emitting the signal runs what the program does on opening the menu, without a popup on
        // screen.
        emit M->aboutToShow();
    }
    QString Text(const char* Name) const { return form->Item(QString::fromLatin1(Name))->text(); }
    bool Enabled(const char* Name) const { return form->Item(QString::fromLatin1(Name))->isEnabled(); }
    QMenu* Format() const { return form->Item("miResultsFormat")->menu(); }
};

TEST_F(CommunCommands, OpeningCaptionsInTheSerialAndServiceEditions)
{
    for (const TBuildProfile& p : {Serial, Service}) {
        SCOPED_TRACE(p.service ? "service" : "full");
        Make(p);
        // The index counts from 0 and the caption from 1, so index 2 reads "COM 3".
        Com232.SetPortIndex(2);
        ZmWin->OperMode_Win = opmBin;
        Open(form->Menu(QStringLiteral("mCommun")));
        EXPECT_TRUE(Enabled("miComPort"));
        EXPECT_EQ(Text("miComPort"), "&COM Port  (COM 3)...");
        ASSERT_NE(Format(), nullptr);
        EXPECT_TRUE(Format()->menuAction()->isVisible());
        EXPECT_EQ(Format()->title(), "Format  (Binary)");
        EXPECT_FALSE(Enabled("miCanBus")) << "the serial programs have no CAN bus";
        EXPECT_EQ(Text("miDdeOn"), "DDE Server  (OFF)");
        EXPECT_EQ(Text("miDdeDelim"), "Delimiter  (CRLF)");
        EXPECT_EQ(Text("miDdeWait"), "DDE Wait  (20 ms)");
        EXPECT_FALSE(Enabled("miDdeDelim"));
        EXPECT_FALSE(Enabled("miDdeWait"));
        // The service tool hides the DDE items; they still work.
        for (const char* n : {"miDdeOn", "miDdeDelim", "miDdeWait"})
            EXPECT_EQ(form->Item(n)->isVisible(), !p.service) << n;

        // (A hidden item cannot be triggered; its check mark is what counts.)
        form->Item("miDdeOn")->setChecked(true);
        // Both settings are changed directly, so the new captions can only come from opening the
        // menu again.
        form->Dde.SetDdeDelim(3);
        form->Dde.SetDdeWait_ms(500);
        ZmWin->OperMode_Win = opmAscii;
        Open(form->Menu(QStringLiteral("mCommun")));
        EXPECT_EQ(Text("miDdeOn"), "DDE Server  (ON)");
        EXPECT_EQ(Text("miDdeDelim"), "Delimiter  (;)");
        EXPECT_EQ(Text("miDdeWait"), "DDE Wait  (500 ms)");
        // Qt reports a hidden action as disabled, so in the service edition these stay disabled
        // although the DDE server is on.
        EXPECT_EQ(Enabled("miDdeDelim"), !p.service);
        EXPECT_EQ(Enabled("miDdeWait"), !p.service);
        EXPECT_EQ(Format()->title(), "Format  (ASCII)");
        // Each round makes its own main window, so the one of this edition has to go first.
        delete form.data();
    }
}

TEST_F(CommunCommands, OpeningCaptionsInTheCanEdition)
{
    form = new TForm1(TBuildProfile{TBuildProfile::Can, false}, std::make_unique<TCanStarter>());
    Open(form->Menu(QStringLiteral("mCommun")));
    EXPECT_FALSE(Enabled("miComPort"));
    EXPECT_EQ(Text("miComPort"), "&COM Port...");
    ASSERT_NE(Format(), nullptr);
    // A submenu is shown or hidden through its menu action, which is its entry in the parent menu.
    EXPECT_FALSE(Format()->menuAction()->isVisible());
    EXPECT_TRUE(Enabled("miCanBus"));
    // Only the start of the caption is checked; the text in the brackets is left open.
    EXPECT_TRUE(Text("miCanBus").startsWith("&CAN Bus  (")) << Text("miCanBus").toStdString();
    EXPECT_EQ(Text("miDdeOn"), "DDE Server  (OFF)");
    EXPECT_EQ(Text("miDdeDelim"), "Delimiter  (CRLF)");
    EXPECT_FALSE(Enabled("miDdeWait"));
}

TEST_F(CommunCommands, FormatItemsSendTheModeAndShowTheCurrentOne)
{
    Started();
    ASSERT_TRUE(form);
    for (const auto& [item, mode] : {std::pair{"miFormatAscii", 1}, std::pair{"miFormatBinary", 0}}) {
        SCOPED_TRACE(item);
        // Drops the traffic of the start-up and of the item before, so the one call expected below
        // is this item's own.
        link.ClearCalls();
        form->Item(item)->trigger();
        EXPECT_EQ(link.TrafficNames(), QStringList{"set_res_format"});
        EXPECT_EQ(link.CallsOf("set_res_format").at(0).Args.at(0), mode);
    }
    // The loader mode is neither of the two formats, so both items must be unchecked in it.
    for (const TOperMode m : {opmAscii, opmBin, opmLoader}) {
        ZmWin->OperMode_Win = m;
        Open(Format());
        EXPECT_EQ(form->Item("miFormatBinary")->isChecked(), m == opmBin);
        EXPECT_EQ(form->Item("miFormatAscii")->isChecked(), m == opmAscii);
    }
}

// Its check mark is the switch the run loop and the setup read.
TEST_F(CommunCommands, DdeServerItemTogglesItsCheckMark)
{
    Make();
    for (const char* n : {"miDdeOn", "miDdeWait", "miDdeDelim0", "miDdeDelim3", "miFormatBinary", "miFormatAscii",
                          "miComPort"})
        EXPECT_FALSE(form->PendingItems().contains(n)) << n;
    QAction* dde = form->Item("miDdeOn");
    // The third step shows that the item can be switched on again after it was off; DdeOn() has to
    // follow the check mark each time.
    for (bool on : {true, false, true}) {
        dde->trigger();
        EXPECT_EQ(dde->isChecked(), on);
        EXPECT_EQ(form->Dde.DdeOn(), on);
    }
}

TEST_F(CommunCommands, DelimiterItemsStoreTheirTag)
{
    Make();
    QMenu* delim = form->Item("miDdeDelim")->menu();
    // No tag comes twice, so after the first round each trigger has to change the stored value.
    for (int tag : {2, 0, 3, 1}) {
        SCOPED_TRACE(tag);
        QAction* a = form->Item(QStringLiteral("miDdeDelim%1").arg(tag));
        EXPECT_EQ(a->property("Tag").toInt(), tag);
        a->trigger();
        EXPECT_EQ(form->Dde.DdeDelim(), tag);
        // The marks are cleared by hand after the trigger, so those found afterwards were set by
        // opening the submenu and not by the click.
        for (int other = 0; other < 4; ++other) form->Item(QStringLiteral("miDdeDelim%1").arg(other))->setChecked(false);
        Open(delim);
        for (int other = 0; other < 4; ++other)
            EXPECT_EQ(form->Item(QStringLiteral("miDdeDelim%1").arg(other))->isChecked(), other == tag);
    }
}

TEST_F(CommunCommands, DdeWaitIsClampedAndCancelKeepsIt)
{
    Make();
    struct Case { const char* answer; int stored; };  // null answer: Cancel
    // The cases run in order on one window. 20000 is cut to 10000 and -5 is raised to 0; the
    // Cancel that follows expects this 0 to be still there.
    const Case cases[] = {{"500", 500}, {"20000", 10000}, {"-5", 0}, {nullptr, 0}, {"0", 0}, {"35", 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "cancel");
        if (c.answer) prompts.QueueInput(QString::fromLatin1(c.answer));
        else prompts.QueueInputCancel();
        form->Item("miDdeWait")->trigger();
        EXPECT_EQ(prompts.Of(K::Input).back().Text.toStdString(), "DDE messaging period (ms) (0 to 10000):");
        EXPECT_EQ(form->Dde.DdeWait_ms(), c.stored);
    }
}

TEST_F(CommunCommands, ComPortDialogWarnsUnlessItEndsWithAWorkingSetting)
{
    Make();
    int shown = 0;
    // Starts with a text, so the empty string found later proves that the runner was called and
    // read the message line.
    QString messageAtShow = QStringLiteral("not shown");
    int result = 1;
    // Stands in for showing the dialog: it gets the finished dialog object, notes its message line
    // and returns the result chosen for the round.
    ComPortDialogRunner = [&](TDlgComPort& D) {
        ++shown;
        messageAtShow = D.lbMsg->text();
        return result;
    };
    // Only result 1 counts as a working setting; 2 and 5 must both bring the warning.
    for (int r : {1, 2, 5}) {
        SCOPED_TRACE(r);
        result = r;
        if (r != 1) prompts.QueueButton(BtnOK);
        // The list of messages grows over the rounds, so the check compares with the count before
        // this trigger: one more for 2 and 5, none for 1.
        const int boxes = int(prompts.MessageTexts().size());
        form->Item("miComPort")->trigger();
        EXPECT_TRUE(messageAtShow.isEmpty()) << "the message line starts empty";
        EXPECT_EQ(int(prompts.MessageTexts().size()), boxes + (r == 1 ? 0 : 1));
        if (r != 1) {
            const auto box = prompts.Of(K::Message).back();
            EXPECT_EQ(box.Text, "Communication test failed or skipped.");
            EXPECT_EQ(box.Type, MsgKind::Warning);
            EXPECT_EQ(box.Buttons, QStringList{BtnOK});
        }
    }
    // Three triggers, and each opened the dialog exactly once, with no second showing after a
    // warning.
    EXPECT_EQ(shown, 3);
}

} // namespace
