// Finding the devices on the bus against the scripted peer with several nodes,
// some silent: the list, its order, the stop tests, the questions and the texts.
#include "can_link_fixture.h"
#include "scripted_prompts.h"
#include "device/can/can_bus_dialog.h"
#include <QTemporaryDir>

namespace {

// Runs the device search over a simulated bus and checks the resulting list, the selected device,
// the frames written and what the user gets asked. The fixture replaces the dialog runner with one
// that records the message and returns dialogResult, while queued buttons answer the questions. A
// test therefore sets up peer.Nodes, dialogResult and the buttons before it calls DetectZeltos,
// which uses them as it runs. The last two tests skip the search and fill VerudAVEList directly.
class CanDetection : public CanLinkTest {
protected:
    void SetUp() override
    {
        CanLinkTest::SetUp();
        prompts.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
        // The lambda reads dialogResult when the dialog opens, so a test may set it at any point
        // before the search.
        prevRunner = SetCanBusDialogRunner([this](TZmWinCan&, const QString& Msg, const QColor&) {
            dialogMsgs << Msg;
            return dialogResult;
        });
    }
    void TearDown() override
    {
        // The installed runner holds this fixture's pointer, so it is taken out before the fixture
        // is destroyed.
        SetCanBusDialogRunner(prevRunner);
        CanLinkTest::TearDown();
    }
    // Entries past the given addresses stay zero; the count goes to DetectZeltos separately. The
    // list must not be longer than the array, since nothing checks the index.
    static TZmCanAddrArray Addrs(std::initializer_list<Byte> A)
    {
        TZmCanAddrArray l{};
        size_t i = 0;
        for (Byte a : A) l[i++] = a;
        return l;
    }
    // Counts frames rather than attempts: a stop attempt writes its frame twice, so 21 attempts
    // give 42. The length test comes before the look at the first data byte.
    int StopFramesTo(Byte Addr) const
    {
        int n = 0;
        for (const CanBusFrame& f : bus.Written)
            if (f.Id == CanId(10, Addr) && f.Len >= 1 && f.Data[0] == 18) ++n;
        return n;
    }

    ScriptedPrompts prompts;
    // Declared after prompts so that it is destroyed first and does not outlive the object it
    // points to.
    ScopedPrompts promptGuard{&prompts};
    TCanBusDialogRunner prevRunner;
    QStringList dialogMsgs;
    int dialogResult = 2;
};

} // namespace

TEST_F(CanDetection, ListsTheDevicesThatAnswerInSearchOrder)
{
    peer.Nodes = {peer::CanDeviceNode(2), peer::CanDeviceNode(5), peer::CanDeviceNode(9)};
    peer.Node(5)->Silent = true;
    prompts.QueueButton(BtnYes);   // "ZELTO #2, Addr=5, not found: Continue"
    QString msg;
    ASSERT_TRUE(link.DetectZeltos(Addrs({9, 5, 2}), 3, true, msg));
    ASSERT_EQ(link.ZeltoCount(), 2);
    EXPECT_EQ(link.VerudAVEList[0].Addr, 9);
    EXPECT_EQ(link.VerudAVEList[1].Addr, 2);
    EXPECT_EQ(link.ZmIndex(), 1);
    EXPECT_EQ(TxAddr, 9);
    EXPECT_TRUE(link.IsVerudAve());
    // Numbering follows the found list here, two entries without address 5, while the question
    // above counts positions in the searched array.
    EXPECT_EQ(link.SelectedZeltoToStr(), QStringLiteral("ZELTO #1 of 2, Addr=9"));
    ASSERT_EQ(prompts.Of(ScriptedPrompts::Kind::Message).size(), 1u);
    EXPECT_TRUE(prompts.Of(ScriptedPrompts::Kind::Message)[0].Text.startsWith("ZELTO #2, Addr=5, not found: Continue"));
    EXPECT_EQ(bus.Written.front().Id, 9u) << "the search starts with the broadcast stop";
    EXPECT_EQ(StopFramesTo(5), 2 * 21) << "a silent device gets its 21 stop attempts of 100 ms";
    EXPECT_TRUE(dialogMsgs.isEmpty()) << "the first device answered: no dialog";
}

TEST_F(CanDetection, FirstDeviceSilentOpensTheDialogAndTheUserMayStop)
{
    peer.Nodes = {peer::CanDeviceNode(1), peer::CanDeviceNode(2), peer::CanDeviceNode(3)};
    peer.Node(1)->Silent = true;
    peer.Node(2)->Silent = true;
    dialogResult = 2;                // Cancel: no answer
    prompts.QueueButton(BtnYes);     // go on after #1
    prompts.QueueButton(BtnYes);     // and after #2
    QString msg;
    ASSERT_TRUE(link.DetectZeltos(Addrs({1, 2, 3}), 3, false, msg));
    // The dialog opens for #2 as well, because no device has been found by then.
    EXPECT_EQ(dialogMsgs, QStringList({"COMMUNICATION FAIL", "COMMUNICATION FAIL"}));
    ASSERT_EQ(link.ZeltoCount(), 1);
    EXPECT_EQ(link.VerudAVEList[0].Addr, 3);
    EXPECT_EQ(TxAddr, 3);
    EXPECT_NE(bus.Written.front().Id, 9u) << "no list file: no broadcast first";
    EXPECT_EQ(prompts.Of(ScriptedPrompts::Kind::Message).size(), 2u);
}

TEST_F(CanDetection, NoDeviceAtAllGivesTheLastFailureText)
{
    struct Case {
        int Dialog;
        QString Reason;
    } cases[] = {{2, "No response from ZELTO #2, Addr=7."}, {3, "CAN bus PC card error."}};
    for (const Case& c : cases) {
        // Address 7 has no node at all and address 4 has a silent one; both count as not
        // answering.
        peer.Nodes = {peer::CanDeviceNode(4)};
        peer.Node(4)->Silent = true;
        dialogResult = c.Dialog;
        // One answer is enough for two failed addresses: the question comes after #1, and after
        // the last one the search ends with the text.
        prompts.QueueButton(BtnYes);
        QString msg;
        EXPECT_FALSE(link.DetectZeltos(Addrs({4, 7}), 2, false, msg));
        EXPECT_EQ(msg, "CAN bus connection could not be established.\r\n" + c.Reason +
                           "\r\nPlease check hardware or ZeltoList.cfg.");
        EXPECT_EQ(link.ZeltoCount(), 0);
        EXPECT_EQ(TxAddr, 7) << "the last address tried";
    }
}

TEST_F(CanDetection, NoStopsTheSearch)
{
    peer.Nodes = {peer::CanDeviceNode(1), peer::CanDeviceNode(3)};
    peer.Node(1)->Silent = true;
    dialogResult = 2;
    prompts.QueueButton(BtnNo);
    QString msg;
    EXPECT_FALSE(link.DetectZeltos(Addrs({1, 3}), 2, false, msg));
    // Node 3 would have answered, so zero stop frames to it prove that the search ended at the
    // question.
    EXPECT_EQ(StopFramesTo(3), 0);
}

TEST_F(CanDetection, DialogConnectingCountsAsFound)
{
    peer.Nodes = {peer::CanDeviceNode(1)};
    peer.Node(1)->Silent = true;
    // Result 1 puts the device on the list although its node stays silent, and no button is queued
    // because no question follows.
    dialogResult = 1;
    QString msg;
    EXPECT_TRUE(link.DetectZeltos(Addrs({1}), 1, false, msg));
    EXPECT_EQ(link.ZeltoCount(), 1);
}

TEST_F(CanDetection, BusListTexts)
{
    // A single device at address 1 does not count, a single one at address 2 does.
    link.VerudAVEList = ListOf({1});
    EXPECT_FALSE(link.IsVerudAve());
    link.VerudAVEList = ListOf({2});
    EXPECT_TRUE(link.IsVerudAve());
    link.VerudAVEList.clear();
    link.SetZmIndex(1);
    EXPECT_EQ(link.SelectedZeltoToStr(), "Error!") << "index 1 of an empty list";
    link.VerudAVEList = ListOf({1, 4, 7});
    // The index starts at 1, so 2 picks the second entry, address 4.
    link.SetZmIndex(2);
    EXPECT_EQ(link.SelectedZeltoToStr(), "ZELTO #2 of 3, Addr=4");
}

TEST_F(CanDetection, RunSendStatesIntoTheSetup)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("s.ini"));
    link.VerudAVEList.clear();
    link.ZapisRunSendDoIni(0, ini);
    QStringList keys;
    ini.ReadSection("ZeltoForm", keys);
    EXPECT_TRUE(keys.isEmpty());
    link.VerudAVEList = ListOf({1, 2});
    RunState[1] = 1;
    SendState[2] = 1;
    link.ZapisRunSendDoIni(0, ini);
    EXPECT_EQ(ini.ReadInteger("ZeltoForm", "RunStatus1", -1), 1);
    EXPECT_EQ(ini.ReadInteger("ZeltoForm", "SendStatus2", -1), 1);
    // The default of -1 comes back because no key was written for a device outside the list.
    EXPECT_EQ(ini.ReadInteger("ZeltoForm", "RunStatus3", -1), -1);
    RunState[1] = 0;
    SendState[2] = 0;
}
