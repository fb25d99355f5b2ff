// The device-list window offscreen, driven by its buttons and its grid, against
// the CAN link on the in-process bus with three scripted devices behind it.
#include "can_link_fixture.h"
#include "common/numeric_helpers.h"
#include "scripted_prompts.h"
#include "device/can/verud_ave_form.h"
#include "device/run_events.h"
#include "support/tab_order.h"
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// The main window as the device-list window sees it: every call recorded.
class TestHost : public TVerudAveHost {
public:
    TestHost(TZmWinCan& Link, const QString& IniPath) : link_(Link), ini_(IniPath) {}

    // The request is recorded first, so a request for the device already selected shows in
    // Switches too, though it changes nothing. Only a real change moves the link's index and
    // refills the grid.
    int32_t SwitchToZelto(int32_t Index) override
    {
        Switches.push_back(Index);
        if (Index == link_.ZmIndex()) return 0;
        link_.SetZmIndex(Index);
        // The main window refreshes the list after a switch.
        if (Form) Form->NaplnZmList();
        return 0;
    }
    // Looks into the ini at the moment of the call: the third device's section being there proves
    // that the sections were written before the reload was asked for. ReloadResult lets a test
    // play a failing reload.
    int32_t ReloadAllZeltos(TIniFile& Stp) override
    {
        Reloads.push_back(&Stp);
        SectionsAtReload = Stp.SectionExists("ZmKaStp3");
        return ReloadResult;
    }
    TIniFile& SetupIni() override { return ini_; }
    bool IsSweeping() const override { return Sweeping; }
    // Ends the sweep as well as counting the call, so IsSweeping answers false from here on.
    void KonciSweep() override
    {
        ++Konci;
        Sweeping = false;
    }
    // The flag is sampled before Home runs, so BrCastAtHome holds what the window had set for the
    // operation and not what the operation left behind. Without a Home function the answer is 0, a
    // success.
    int32_t AllStubsHome() override
    {
        BrCastAtHome = link_.BrCast;
        return Home ? Home() : 0;
    }
    void ShowAutotune(bool On) override { Shown.push_back(On); }

    // Not owned. It can be set only once the window exists, because the window's constructor
    // itself takes the host; SwitchToZelto allows for null until then.
    TVerudAveForm* Form = nullptr;
    std::vector<int32_t> Switches;
    // Kept as addresses, so that a test can check that the reload was given the host's own ini and
    // not another one.
    std::vector<TIniFile*> Reloads;
    bool SectionsAtReload = false;
    int32_t ReloadResult = 0;
    bool Sweeping = false;
    int Konci = 0;
    bool BrCastAtHome = false;
    std::function<int32_t()> Home;
    std::vector<bool> Shown;

private:
    TZmWinCan& link_;
    TIniFile ini_;
};

// Each test gets a link with three devices at addresses 1 to 3, so list position and address are
// the same number unless a test adds a device. The window under test talks to TestHost in place of
// the main window, and its message boxes and inputs are answered from the prompts script.
class VerudAveForm : public CanLinkTest {
protected:
    VerudAveForm() : CanLinkTest({1, 2, 3}) {}
    void SetUp() override
    {
        CanLinkTest::SetUp();
        for (int i = 0; i < 3; ++i) {
            // Texts and versions differ from row to row (1001 to 1003, 60 to 62), so a row filled
            // from the wrong device shows up in the comparison.
            link.VerudAVEList[size_t(i)].DeviceInfo = QString("QVRT 2.3/%1").arg(1001 + i);
            link.VerudAVEList[size_t(i)].SrvVer = Word(60 + i);
        }
        // The run, send and autotune states are globals that outlive a test; they are cleared here
        // and again in TearDown, so no test sees another's.
        ResetStates();
        prompts.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
        ASSERT_TRUE(dir.isValid());
        host = std::make_unique<TestHost>(link, dir.filePath("Ka_can.ini"));
        // Frames written while the link was set up are dropped, so that the tests count only what
        // the window causes.
        bus.Written.clear();
    }
    void TearDown() override
    {
        // The window goes first, as it was built on the host and the link. If a test has already
        // closed it, the pointer is null and the delete does nothing.
        delete form.data();
        host.reset();
        ResetStates();
        CanLinkTest::TearDown();
    }
    // The arrays are indexed by list position from 1, so RunState[2] belongs to the second row;
    // entry 0 belongs to no row.
    static void ResetStates()
    {
        RunState.fill(0);
        SendState.fill(0);
        AtunState.fill(0);
        AtunPar.IsOn = 0;
    }
    // States set before this call show in the grid at once, which several tests rely on. The
    // fixture keeps track of one window only, so a test that opens another deletes the former one
    // first.
    TVerudAveForm& Open()
    {
        form = new TVerudAveForm(link, *host);
        host->Form = form;
        form->show();
        return *form;
    }
    QTableWidget& Grid() { return *form->sgZmList; }
    // Entry Row of the list (1-based), column Col.
    QString Cell(int Row, int Col)
    {
        QTableWidgetItem* it = Grid().item(Row - 1, Col);
        return it ? it->text() : QString("<none>");
    }
    QStringList Column(int Col)
    {
        QStringList l;
        // Runs over the grid's real row count, so comparing a column also checks how many rows
        // there are.
        for (int r = 1; r <= Grid().rowCount(); ++r) l << Cell(r, Col);
        return l;
    }
    // A double click as the platform delivers it: a click, then the double-click
    // press and its release.
    static void DoubleClick(QWidget* W, QPoint P)
    {
        QTest::mouseClick(W, Qt::LeftButton, {}, P);
        QTest::mouseDClick(W, Qt::LeftButton, {}, P);
        QTest::mouseRelease(W, Qt::LeftButton, {}, P);
    }
    void DoubleClickCell(int Row, int Col)
    {
        // visualRect gives viewport coordinates, so the click has to go to the viewport; sent to
        // the grid itself it would be off by the header.
        DoubleClick(Grid().viewport(), Grid().visualRect(Grid().model()->index(Row - 1, Col)).center());
    }
    QStringList TimedTexts() const
    {
        QStringList l;
        for (const auto& a : prompts.Of(ScriptedPrompts::Kind::TimedMsg)) l << a.Text;
        return l;
    }
    // Frames the link wrote as the broadcast.
    std::vector<std::vector<uint8_t>> Broadcasts() const
    {
        std::vector<std::vector<uint8_t>> v;
        // The broadcast is told by its CAN id alone; the order of writing is kept, so the first
        // entry is the first one sent.
        for (const CanBusFrame& f : bus.Written)
            if (f.Id == BroadcastCanId) v.push_back(Bytes(f));
        return v;
    }

    ScriptedPrompts prompts;
    // Takes the address of prompts, so it must stay declared after it: members are destroyed in
    // reverse order, and the guard then ends before the script does.
    ScopedPrompts promptGuard{&prompts};
    QTemporaryDir dir;
    std::unique_ptr<TestHost> host;
    // Turns null by itself when the window is deleted by its close or by its MDI frame, which
    // keeps TearDown from deleting it twice.
    QPointer<TVerudAveForm> form;
};

} // namespace

TEST_F(VerudAveForm, GridButtonsAndSizesForThreeDevices)
{
    // One device runs and a different one tunes, so swapped Run and Tune columns could not pass:
    // Run reads NO, YES, NO and Tune reads NO, NO, YES.
    RunState[2] = 1;
    AtunState[3] = 1;
    TVerudAveForm& w = Open();
    EXPECT_EQ(w.windowTitle(), "VerudAVE");

    QStringList head;
    for (int c = 0; c < Grid().columnCount(); ++c) head << Grid().horizontalHeaderItem(c)->text();
    EXPECT_EQ(head, QStringList({"#", "Addr", "Device", "SW", "Run", "Tune"}));
    EXPECT_EQ(Column(0), QStringList({"1  Sel", "2", "3"}));
    EXPECT_EQ(Column(1), QStringList({"1", "2", "3"}));
    EXPECT_EQ(Column(2), QStringList({"QVRT 2.3/1001", "QVRT 2.3/1002", "QVRT 2.3/1003"}));
    EXPECT_EQ(Column(3), QStringList({"60", "61", "62"}));
    EXPECT_EQ(Column(4), QStringList({"NO", "YES", "NO"}));
    EXPECT_EQ(Column(5), QStringList({"NO", "NO", "YES"}));
    EXPECT_EQ(Grid().currentRow(), 0);
    EXPECT_EQ(Grid().currentColumn(), 1);
    EXPECT_EQ(Grid().toolTip(), "To select: double-click left columnn");

    // Leaving the grid puts the cursor back on the selected device.
    Grid().setCurrentCell(2, 4);
    // The event is handed straight to the grid, so the check does not depend on which widget holds
    // the focus offscreen.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&Grid(), &out);
    EXPECT_EQ(Grid().currentRow(), 0);
    EXPECT_EQ(Grid().currentColumn(), 1);

    const struct { QPushButton* b; const char* caption; const char* hint; } buttons[] = {
        {w.bPreviousZm, "<", "Select previous Zelto from list"},
        {w.bSelectZelto, "Select", "Select Zelto to be controlled"},
        {w.bNextZm, ">", "Select next Zelto from list"},
        {w.bRefresh, "Refresh", "Refresh Run and Tune statuses"},
        {w.bStartAll, "Start All", "Start all Zeltos"},
        {w.bStopAll, "Stop All", "Stop all Zeltos"},
        {w.bBlindStop, "Blind Stop", "Stop all Zeltos, do not wait for confirmation"},
        {w.bTuneAll, "Tune All", "Switch autotuning ON for all Zeltos"},
        {w.bTuneNone, "Tune None", "Switch autotuning OFF for all Zeltos"},
        {w.bHomeAll, "Home All", "All stubs home for all Zeltos"},
        {w.bCopyToAll, "Copy to All", "Copy current settings to all Zeltos"},
        {w.bReloadAll, "Reload All", "Recover settings of all Zeltos"},
        {w.bWriteToIni, "Write to Ini", "Write current Run/Tune  settings to AutoIniFile"},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(b.b->text(), b.caption);
        EXPECT_EQ(b.b->toolTip(), b.hint);
        EXPECT_TRUE(b.b->isVisible());
    }

    // Rows of 1.4 x 14 px + 1; the window's height bounds count 16 px rows.
    const int rowH = Grid().verticalHeader()->defaultSectionSize();
    // 1.4 x 14 is 19.6, rounded to 20, and 1 more makes 21.
    EXPECT_EQ(rowH, 21);
    const int panel = w.pnl1->height();
    EXPECT_EQ(w.MinFormClientHeight, panel + 5 * 16 + 10);
    EXPECT_EQ(w.MaxFormClientHeight, panel + 20 * 16 + 10);
    // Three rows need 3 x 21 + 10 = 73 px, less than the lower bound of 5 x 16 + 10 = 90, so the
    // bound wins. Ten rows need 220 and lie between the bounds; twenty need 430 and are cut to 20
    // x 16 + 10 = 330. The panel's height comes on top each time.
    EXPECT_EQ(w.ComputeClientHeight(3), w.MinFormClientHeight);
    EXPECT_EQ(w.ComputeClientHeight(10), panel + 10 * rowH + 10);
    EXPECT_EQ(w.ComputeClientHeight(20), w.MaxFormClientHeight);
    EXPECT_EQ(w.height(), w.ComputeClientHeight(3));
    // The window is as wide as the grid, whose columns hold their samples.
    EXPECT_EQ(Grid().width(), w.width());
    const QFontMetrics fm(Grid().font());
    // The width is measured with the grid's own font, so the check holds whatever font the machine
    // has.
    EXPECT_EQ(Grid().columnWidth(2), fm.horizontalAdvance("QVRT 2.3/99999W"));
    EXPECT_EQ(Grid().columnWidth(5), Grid().columnWidth(4));
}

// In its MDI frame, as the programs show it (the frame fitted to the window):
// the window fills the frame, the button rows start at its top and the grid
// follows them, with no band above the buttons.
TEST_F(VerudAveForm, TheFrameHoldsTheWindowWithoutABandAboveTheButtons)
{
    // The area owns the frame and the window in it, and destroys both at the end of the test body,
    // while the host is still there for them.
    QMdiArea area;
    area.resize(1200, 900);
    area.show();
    form = new TVerudAveForm(link, *host);
    host->Form = form;
    QMdiSubWindow* sub = area.addSubWindow(form);
    sub->show();
    sub->adjustSize();
    QCoreApplication::processEvents();
    const QMargins m = sub->contentsMargins();
    // The frame adds its margins and nothing else, so no spare space is left inside it.
    EXPECT_EQ(sub->size(), form->size().grownBy(m));
    EXPECT_EQ(form->geometry().topLeft(), QPoint(m.left(), m.top()));
    EXPECT_EQ(form->pnl1->y(), 0);
    EXPECT_LE(form->bPreviousZm->mapTo(form, QPoint(0, 0)).y(), 4) << "the first row at the top";
    EXPECT_EQ(form->sgZmList->y(), form->pnl1->height()) << "the grid right below the rows";
    EXPECT_EQ(form->height(), form->ComputeClientHeight(3));
}

TEST_F(VerudAveForm, ArrowsWrapAroundAndSwitchTheDeviceTheLinkTalksTo)
{
    // Both wraps, 3 to 1 and 1 to 3, and one plain step each way.
    const struct { int from; bool next; int to; } cases[] = {
        {3, true, 1}, {1, false, 3}, {1, true, 2}, {2, false, 1},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.next ? " >" : " <"));
        // Setting the link's index does not touch the grid, so the list is refilled by hand before
        // the click. Switches is then cleared to hold this click's request only.
        link.SetZmIndex(c.from);
        form->NaplnZmList();
        host->Switches.clear();
        QTest::mouseClick(c.next ? form->bNextZm : form->bPreviousZm, Qt::LeftButton);
        EXPECT_EQ(host->Switches, std::vector<int32_t>{c.to});
        EXPECT_EQ(link.ZmIndex(), c.to);
        EXPECT_EQ(link.daj_tx_addr(), Byte(c.to));
        EXPECT_EQ(Cell(c.to, 0), QString::number(c.to) + "  Sel");
    }
}

TEST_F(VerudAveForm, DoubleClickSelectsOnlyFromTheLeftColumnOfAListedRow)
{
    Open();
    // Column 1 is the address column; only column 0 selects.
    DoubleClickCell(3, 1);
    EXPECT_TRUE(host->Switches.empty());

    QHeaderView* head = Grid().horizontalHeader();
    // The point lies 4 px inside the header above column 0: the right column, but no row of the
    // list.
    DoubleClick(head->viewport(), QPoint(head->sectionPosition(0) + 4, head->height() / 2));
    EXPECT_TRUE(host->Switches.empty());

    DoubleClickCell(2, 0);
    EXPECT_EQ(host->Switches, std::vector<int32_t>{2});
    EXPECT_EQ(link.ZmIndex(), 2);
    EXPECT_EQ(Column(0), QStringList({"1", "2  Sel", "3"}));
    EXPECT_EQ(Grid().currentRow(), 1);
    EXPECT_EQ(prompts.Beeps(), 0);

    // The bus list has shrunk since the grid was filled: the last row is no device.
    link.VerudAVEList.pop_back();
    host->Switches.clear();
    // The grid is left unfilled on purpose and still shows three rows over a list of two, so row 3
    // can be clicked though no device stands behind it. It costs one beep and no request to the
    // host.
    DoubleClickCell(3, 0);
    EXPECT_TRUE(host->Switches.empty());
    EXPECT_EQ(prompts.Beeps(), 1);
    EXPECT_EQ(link.ZmIndex(), 2);
}

TEST_F(VerudAveForm, SelectAsksForAPositionWithinTheList)
{
    Open();
    // The answers are used in this order: 5 lies outside 1 to 3 and brings up the message, Retry
    // asks again, and 3 is accepted.
    prompts.QueueInput("5");
    prompts.QueueButton("Retry");
    prompts.QueueInput("3");
    QTest::mouseClick(form->bSelectZelto, Qt::LeftButton);

    const auto inputs = prompts.Of(ScriptedPrompts::Kind::Input);
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].Text, "Currently selected: #1\r\nSelect ZELTO (1 to 3):");
    EXPECT_EQ(inputs[0].Value, "1");
    EXPECT_EQ(prompts.MessageTexts(), QStringList{"Value is out of bounds (1 to 3)"});
    EXPECT_EQ(host->Switches, std::vector<int32_t>{3});
    EXPECT_EQ(Cell(3, 0), "3  Sel");
    EXPECT_TRUE(prompts.AllUsed());

    // Cancel keeps the selected device.
    host->Switches.clear();
    prompts.QueueInputCancel();
    QTest::mouseClick(form->bSelectZelto, Qt::LeftButton);
    // After Cancel the window still asks the host for the current device, 3. The host sees that it
    // is the selected one and changes nothing.
    EXPECT_EQ(host->Switches, std::vector<int32_t>{3});
    EXPECT_EQ(link.ZmIndex(), 3);
}

TEST_F(VerudAveForm, TuneAllAndTuneNoneGoToEveryDeviceAsOneBroadcast)
{
    const struct { bool on; const char* report; const char* cell; } cases[] = {
        {true, "\"Tune All ON\" command OK", "YES"},
        {false, "\"Tune All OFF\" command OK", "NO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        // Devices, state array and AtunPar all start opposite to what the button sets, so each
        // case passes only if the command really changed them.
        for (auto& n : peer.Nodes) n.AutoTuneOn = !c.on;
        AtunState.fill(c.on ? 0 : 1);
        AtunPar.IsOn = c.on ? 0 : 1;
        // A new window is opened for each case, so that its grid starts from the states just set.
        // In the first case there is none yet and the delete does nothing.
        delete form.data();
        Open();
        // With the second device selected, a command sent to the selected device alone would leave
        // the other two unchanged and fail the check of the nodes.
        link.SetZmIndex(2);
        bus.Written.clear();
        host->Shown.clear();
        QTest::mouseClick(c.on ? form->bTuneAll : form->bTuneNone, Qt::LeftButton);

        const auto bc = Broadcasts();
        ASSERT_EQ(bc.size(), 1u);
        EXPECT_EQ(bc[0][0], c.on ? 1 : 0);
        EXPECT_EQ(bc[0][7], 17);   // the autotune function rides in byte 7
        for (const auto& n : peer.Nodes) EXPECT_EQ(n.AutoTuneOn, c.on);
        EXPECT_EQ(Column(5), QStringList({c.cell, c.cell, c.cell}));
        EXPECT_EQ(AtunPar.IsOn, c.on ? 1 : 0);
        EXPECT_EQ(host->Shown, std::vector<bool>{c.on});
        // A flag left set would send the next ordinary frame to every device.
        EXPECT_FALSE(link.BrCast);
        EXPECT_EQ(TimedTexts().last(), c.report);
    }
}

TEST_F(VerudAveForm, TuneNoneUnconfirmedChangesNoStateAndLeavesNoBroadcastBehind)
{
    AtunState.fill(1);
    AtunPar.IsOn = 1;
    // 0 is the first byte of the "off" broadcast. Only the first device withholds its echo, as one
    // missing confirmation has to be enough to fail the whole command.
    peer.Nodes[0].NoEchoFor = {0};
    Open();
    prompts.QueueButton("OK");
    QTest::mouseClick(form->bTuneNone, Qt::LeftButton);
    EXPECT_EQ(prompts.MessageTexts(), QStringList{"\"Tune All OFF\" command fail: please retry"});
    // The grid, AtunPar and the host's display all stay at "on": nothing is taken over until the
    // devices have confirmed.
    EXPECT_EQ(Column(5), QStringList({"YES", "YES", "YES"}));
    EXPECT_EQ(AtunPar.IsOn, 1);
    EXPECT_TRUE(host->Shown.empty());
    EXPECT_FALSE(link.BrCast);
}

TEST_F(VerudAveForm, HomeAllSendsItsFirstFrameToAllAndNeverLeavesTheBroadcastFlagSet)
{
    Open();
    // The tuner view's operation, whose first frame is the motor initialisation.
    host->Home = [this] {
        const Byte init[1] = {69};
        // An ordinary addressed send; it goes out as the broadcast only because the window set the
        // link's flag beforehand.
        link.SendFrame(10, 1, init);
        return 0;
    };
    QTest::mouseClick(form->bHomeAll, Qt::LeftButton);
    EXPECT_TRUE(host->BrCastAtHome);
    ASSERT_EQ(Broadcasts().size(), 1u);
    EXPECT_EQ(Broadcasts()[0][0], 69);
    EXPECT_EQ(TimedTexts().last(), "\"Home All\" command OK");

    // Refused before it sent anything: the next unrelated frame is still addressed.
    host->Home = [] { return 138; };
    // Home returns an error without sending, so no frame has used up the flag and the window
    // itself has to take it back. The plain frame sent below proves it: its id is that of device
    // 1, not the broadcast's.
    prompts.QueueButton("OK");
    QTest::mouseClick(form->bHomeAll, Qt::LeftButton);
    EXPECT_FALSE(link.BrCast);
    EXPECT_TRUE(prompts.MessageTexts().last().startsWith("\"Home All\" command disabled"));
    bus.Written.clear();
    const Byte stop[1] = {18};
    link.SendFrame(10, 1, stop);
    ASSERT_EQ(bus.Written.size(), 1u);
    EXPECT_EQ(bus.Written[0].Id, CanId(10, 1));
}

TEST_F(VerudAveForm, BlindStopEndsTheRunStopsEveryDeviceAndReportsNothing)
{
    RunState.fill(1);
    for (auto& n : peer.Nodes) n.Run = 1;
    host->Sweeping = true;
    Open();
    QTest::mouseClick(form->bBlindStop, Qt::LeftButton);
    EXPECT_EQ(host->Konci, 1);
    // More broadcasts may follow; only the first one is fixed.
    ASSERT_GE(Broadcasts().size(), 1u);
    // 18 is the same stop byte that the Home All test sends to one device through function 10. In
    // the broadcast the function number moves to byte 7, as 17 does for autotune.
    EXPECT_EQ(Broadcasts()[0], (std::vector<uint8_t>{18, 0, 0, 0, 0, 0, 0, 10}));
    for (const auto& n : peer.Nodes) EXPECT_EQ(n.Run, 0);
    // Checks every entry after 0, not just those of the three listed devices.
    for (size_t i = 1; i < RunState.size(); ++i) EXPECT_EQ(RunState[i], 0) << i;
    EXPECT_EQ(Column(4), QStringList({"NO", "NO", "NO"}));
    // Not even the timed "command OK" message may appear, unlike with Stop All.
    EXPECT_TRUE(prompts.Log().empty());
    EXPECT_FALSE(link.BrCast);
}

TEST_F(VerudAveForm, StartAllAndStopAllRunEveryDeviceAndRefreshTheRunColumn)
{
    Open();
    QTest::mouseClick(form->bStartAll, Qt::LeftButton);
    for (const auto& n : peer.Nodes) {
        EXPECT_EQ(n.Run, 1);
        EXPECT_EQ(n.Send, 1);
    }
    EXPECT_EQ(Column(4), QStringList({"YES", "YES", "YES"}));
    EXPECT_EQ(SendState[3], 1);
    EXPECT_EQ(TimedTexts().last(), "\"Start All\" command OK");
    // Starting every device must leave the user's selection where it was.
    EXPECT_EQ(link.ZmIndex(), 1);

    host->Sweeping = true;
    QTest::mouseClick(form->bStopAll, Qt::LeftButton);
    // A running sweep is ended by Stop All too, and only once.
    EXPECT_EQ(host->Konci, 1);
    for (const auto& n : peer.Nodes) EXPECT_EQ(n.Run, 0);
    EXPECT_EQ(Column(4), QStringList({"NO", "NO", "NO"}));
    EXPECT_EQ(TimedTexts().last(), "\"Stop All\" command OK");
}

TEST_F(VerudAveForm, StartAllWithASilentDeviceShowsTheFailureTableThenTheFailure)
{
    peer.Nodes[1].Silent = true;
    Open();
    // Two boxes come up in turn: Ignore leaves the failure table, OK closes the final message.
    prompts.QueueButton("Ignore");
    prompts.QueueButton("OK");
    QTest::mouseClick(form->bStartAll, Qt::LeftButton);
    const QStringList msgs = prompts.MessageTexts();
    ASSERT_EQ(msgs.size(), 2);
    // The row reads position 2, address 2, command Start. Only the beginning is compared, so text
    // after this row is left open.
    EXPECT_TRUE(msgs[0].startsWith("Start/Stop command fail for ZELTOS:\r\n    #  Addr  Command"
                                   "\r\n    2    2      Start"))
        << msgs[0].toStdString();
    EXPECT_EQ(msgs[1], "\"Start All\" command fail: please retry");
    // Nothing was sent after the failed start: the devices keep sending off.
    EXPECT_EQ(peer.Nodes[0].Send, 0);
}

TEST_F(VerudAveForm, WriteToIniStoresRunSendAndTheSelectedDevicesAutotuneForAll)
{
    // Run is set for devices 1 and 3, send for 1 and 2, so keys written from the wrong array would
    // not match.
    RunState[1] = 1, RunState[3] = 1;
    SendState[1] = 1, SendState[2] = 1;
    // The per-device autotune states say off while AtunPar, the selected device's setting, says
    // on. IsOn=1 in all three sections can therefore only come from AtunPar.
    AtunState.fill(0);
    AtunPar.IsOn = 1;
    Open();
    QTest::mouseClick(form->bWriteToIni, Qt::LeftButton);
    TIniFile& ini = host->SetupIni();
    QStringList keys;
    ini.ReadSectionValues("ZeltoForm", keys);
    EXPECT_EQ(keys, QStringList({"RunStatus1=1", "SendStatus1=1", "RunStatus2=0", "SendStatus2=1", "RunStatus3=1",
                                 "SendStatus3=0"}));
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(ini.ReadString(QString("ZmKaStp%1").arg(i), "IsOn", "?"), "1") << i;
    EXPECT_FALSE(ini.SectionExists("ZmKaStp4"));
    EXPECT_TRUE(prompts.Log().empty());
}

TEST_F(VerudAveForm, CopyToAllWritesEveryDevicesSectionBeforeTheReload)
{
    Open();
    QTest::mouseClick(form->bCopyToAll, Qt::LeftButton);
    TIniFile& ini = host->SetupIni();
    ASSERT_EQ(host->Reloads, std::vector<TIniFile*>{&ini});
    // Recorded inside the reload call; looking at the ini now could not tell which of the two came
    // first.
    EXPECT_TRUE(host->SectionsAtReload);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(ini.ReadString(QString("ZmKaStp%1").arg(i), "SetupInfo", "?"), "AutoSetup") << i;
    EXPECT_EQ(TimedTexts().last(), "\"Copy to All\" command OK");

    host->ReloadResult = 1;
    prompts.QueueButton("OK");
    QTest::mouseClick(form->bReloadAll, Qt::LeftButton);
    // One of the two reloads is from Copy to All above, the other from Reload All.
    EXPECT_EQ(host->Reloads.size(), 2u);
    EXPECT_EQ(prompts.MessageTexts().last(), "\"Reload All\" command fail: please retry");
}

TEST_F(VerudAveForm, RunEventsRefreshTheColumns)
{
    Open();
    // Changed behind the open window's back, so the columns can only follow through the event
    // below.
    RunState[2] = 1;
    AtunState[1] = 1;
    // An empty result is enough, as the columns are filled from the state arrays and not from what
    // the event carries.
    emit RunEvents().Result(TZresults{});
    EXPECT_EQ(Column(4), QStringList({"NO", "YES", "NO"}));
    EXPECT_EQ(Column(5), QStringList({"YES", "NO", "NO"}));

    // The new device stands at position 4 but has address 7, which shows that the Addr column
    // holds the address and not the row number.
    link.VerudAVEList.push_back(ListOf({7})[0]);
    emit RunEvents().DeviceListChanged();
    EXPECT_EQ(Column(1), QStringList({"1", "2", "3", "7"}));
}

TEST_F(VerudAveForm, SettingsRoundTrip)
{
    const QSize scr = QGuiApplication::primaryScreen()->size();
    TIniFile& ini = host->SetupIni();
    {
        // No section: the defaults, kept on the screen.
        TVerudAveForm& w = Open();
        // The default place is 360, 180, pulled in where the screen is too small: on one of 800 x
        // 600 the limits are 300 and 100, and the window would stand there.
        EXPECT_EQ(w.Frame()->y(), Clamp(0, 180, scr.height() - 500));
        EXPECT_EQ(w.Frame()->x(), Clamp(0, 360, scr.width() - 500));
        delete form.data();
    }
    // Top lies above the area and comes back as 0, Left is valid and stays 20, and the height of
    // 999 gives way to the one computed for three rows.
    ini.WriteInteger("VerudAveForm", "Top", -50);
    ini.WriteInteger("VerudAveForm", "Left", 20);
    ini.WriteInteger("VerudAveForm", "ClientHeight", 999);

    // Inside an MDI frame, as its creator shows it.
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    TVerudAveForm* w = new TVerudAveForm(link, *host);
    form = w;
    // A guarded pointer, because closing deletes the frame and the test then checks that it is
    // gone.
    QPointer<QMdiSubWindow> sub = area.addSubWindow(w);
    sub->show();
    EXPECT_EQ(w->Frame(), sub.data());
    EXPECT_EQ(sub->pos(), QPoint(20, 0));
    EXPECT_EQ(w->height(), w->ComputeClientHeight(3));

    // The place the user gave it is the one it keeps; closing frees it and its frame.
    sub->move(30, 40);
    bool destroyed = false;
    QObject::connect(w, &QObject::destroyed, [&destroyed] { destroyed = true; });
    sub->close();
    // Deletion is deferred and no event loop runs here, so the posted deletes are delivered by
    // hand. The second pass takes those that were posted during the first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(sub.isNull());
    // Top is the y of the move to (30, 40) and Left its x.
    EXPECT_EQ(ini.ReadInteger("VerudAveForm", "Top", -1), 40);
    EXPECT_EQ(ini.ReadInteger("VerudAveForm", "Left", -1), 30);
    const int written = ini.ReadInteger("VerudAveForm", "ClientHeight", -1);
    // The bad height must not survive the round: what is saved is written anew at closing.
    EXPECT_NE(written, 999);

    TVerudAveForm& again = Open();
    EXPECT_EQ(again.Frame()->pos(), QPoint(30, 40));
    // Opened without a frame this time, the window still takes the place and height saved from
    // inside one.
    EXPECT_EQ(again.height(), written);
}

// Tab goes along the button rows, left to right and top to bottom, then into the grid.
TEST_F(VerudAveForm, TabOrderRunsAlongTheButtonRowsThenTheGrid)
{
    Open();
    // The whole order is compared as one string, so a failure prints the complete actual order.
    EXPECT_EQ(testenv::TabOrder(form.data()).join(" | ").toStdString(),
              "QPushButton < | QPushButton Select | QPushButton > | QPushButton Refresh"
              " | QPushButton Start All | QPushButton Stop All | QPushButton Blind Stop"
              " | QPushButton Tune All | QPushButton Tune None | QPushButton Home All"
              " | QPushButton Copy to All | QPushButton Reload All | QPushButton Write to Ini | QTableWidget");
}
