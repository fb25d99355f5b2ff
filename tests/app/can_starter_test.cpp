// The CAN start-up: the device-list file, the adapter prompt with its choices,
// the link's keys of the setup file, and three devices keeping their own settings.
#include "app/starters/can_starter.h"
#include "device/can/can_link.h"
#include "fake_bus_peer.h"
#include "fake_can_bus.h"
#include "main_form_fixture.h"
#include "platform/can/can_bus_targets.h"
#include "platform/can/pcan_basic.h"
#include <QDir>

namespace {

struct ListCase {
    const char* Name;
    const char* File;   // null: no file
    std::vector<Byte> Expected;
    bool Exists;
};

} // namespace

TEST(ZeltoListFile, SearchListFromTheFile)
{
    const ListCase cases[] = {
        {"no file", nullptr, {1}, false},
        {"skips repeats, junk and out of range", "[ZeltoList]\nZELTO_LIST=3 3 x 25 7\n", {3, 7}, true},
        {"tabs", "[ZeltoList]\nZELTO_LIST=4\t2\n", {4, 2}, true},
        {"all in any case", "[ZeltoList]\nZELTO_LIST=all\n", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, true},
        {"nothing valid", "[ZeltoList]\nZELTO_LIST=0 21 y\n", {1}, true},
        {"no key", "[ZeltoList]\n", {1}, true},
        {"at most twenty", "[ZeltoList]\nZELTO_LIST=20 19 18 17 16 15 14 13 12 11 10 9 8 7 6 5 4 3 2 1 1\n",
         {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, true},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        const QString path = dir.filePath("ZeltoList.cfg");
        if (c.File) {
            ASSERT_TRUE(testenv::writeFile(path, c.File));
        }
        TZmCanAddrArray list{};
        int count = 0;
        EXPECT_EQ(ReadZeltoList(path, list, count), c.Exists);
        EXPECT_EQ(std::vector<Byte>(list.begin(), list.begin() + count), c.Expected);
    }
}

// A list file that is there but cannot be read (a folder in its place, a FIFO
// that would hold the start in the open) says so and why; the search is then
// address 1, and the file still counts as there.
TEST(ZeltoListFile, AFileThatCannotBeReadSaysWhy)
{
    QTemporaryDir dir;
    const auto cases = testenv::MakeUnreadableFiles(dir.path(), ".cfg");
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        TZmCanAddrArray list{};
        int count = 0;
        QString error;
        EXPECT_TRUE(ReadZeltoList(c.Path, list, count, &error));
        EXPECT_EQ(count, 1);
        EXPECT_EQ(list[0], 1);
        EXPECT_EQ(error, "Cannot read file\r\n" + c.Path + "\r\n" + c.Why);
    }
    TZmCanAddrArray list{};
    int count = 0;
    QString error = "stale";
    EXPECT_FALSE(ReadZeltoList(dir.filePath("none.cfg"), list, count, &error));
    EXPECT_TRUE(error.isEmpty()) << "a missing file is no error";
}

// The list stops at twenty addresses whatever follows; other sections and the
// tokens after the twentieth are passed over.
TEST(ZeltoListFile, ALongFileGivesTheFirstTwentyAddresses)
{
    QByteArray text = "[Other]\n";
    for (int i = 0; i < 20000; ++i) text += "ZELTO_LIST=5\n";
    text += "[zeltolist]\nzelto_list=x 25 ";
    for (int a = 20; a >= 1; --a) text += QByteArray::number(a) + "\t";
    for (int i = 0; i < 200000; ++i) text += "7 junk ";
    text += "\nZELTO_LIST=3\n";
    QTemporaryDir dir;
    const QString path = dir.filePath("ZeltoList.cfg");
    ASSERT_TRUE(testenv::writeFile(path, text));
    TZmCanAddrArray list{};
    int count = 0;
    QString error;
    EXPECT_TRUE(ReadZeltoList(path, list, count, &error));
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(count, 20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(list[size_t(i)], 20 - i);
}

namespace {

class CanStart : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        SetCanBusTarget(chwPcanUsb, pcan.Target());
        SetCanBusTarget(chwCanUsbLight, light.Target());
        CanHW = chwPcanUsb;
        CanNoHardware = false;
    }
    void TearDown() override
    {
        MainFormFixture::TearDown();
        FreeCanApi();
        Pcan_Uninitialize(PcanChannel);
        ResetCanBusTargets();
        CanHW = chwPcanUsb;
        CanNoHardware = false;
    }
    TForm1* MakeCan()
    {
        auto s = std::make_unique<TCanStarter>();
        starter = s.get();
        form = new TForm1(TBuildProfile{TBuildProfile::Can, false}, std::move(s));
        return form.data();
    }

    FakeCanBus pcan{"pcan-start"}, light{"light-start"};
    TCanStarter* starter = nullptr;
};

} // namespace

TEST_F(CanStart, AFailingAdapterOffersTheOtherType)
{
    pcan.FailOpen = true;
    TForm1* f = MakeCan();
    prompts.QueueButton(BtnYes);
    ASSERT_TRUE(f->StartLink());
    EXPECT_EQ(CanHW, chwCanUsbLight);
    EXPECT_EQ(CurrentLink(), &starter->Link());
    ASSERT_EQ(prompts.Of(ScriptedPrompts::Kind::Message).size(), 1u);
    const ScriptedPrompts::Asked a = prompts.Of(ScriptedPrompts::Kind::Message)[0];
    EXPECT_TRUE(a.Text.startsWith("CAN Adapter: Peak PCAN-USB.\r\nHW error or incorrect Adapter type")) << a.Text.toStdString();
    EXPECT_TRUE(a.Text.endsWith("Supported CAN Adapters:\r\n   1. Peak PCAN-USB\r\n   2. Sontheim CAN-USB Light\r\n"
                                "\r\nTry another CAN Adapter type?"))
        << a.Text.toStdString();
    EXPECT_EQ(a.Buttons, QStringList({BtnYes, BtnAbort, BtnRetry}));
    EXPECT_TRUE(light.IsOpen());
}

TEST_F(CanStart, AbortEndsTheStartWithItsLine)
{
    pcan.FailOpen = true;
    TForm1* f = MakeCan();
    prompts.QueueButton(BtnRetry);
    prompts.QueueButton(BtnAbort);
    EXPECT_FALSE(f->StartLink());
    EXPECT_EQ(prompts.Of(ScriptedPrompts::Kind::Message).size(), 2u) << "Retry tries the same type again";
    EXPECT_EQ(CanHW, chwPcanUsb);
    EXPECT_EQ(f->SpravyZm, QStringList("CAN hardware initialization fail."));
    EXPECT_EQ(light.OpenTries, 0);
}

TEST_F(CanStart, TheLinksKeysRoundTrip)
{
    WriteIni("[ZeltoForm]\r\nCanHW=1\r\nCanSpeed=9\r\nZmIndex=3\r\nOpenVerudAveForm=1\r\n"
             "[CanBus]\r\nLightPlugin=virtualcan\r\nLightInterface=tcp://127.0.0.1:1/can0\r\n",
             "Ka_can.ini");
    TForm1* f = MakeCan();
    EXPECT_EQ(CanHW, chwCanUsbLight);
    EXPECT_EQ(starter->Link().GetSpeedIndex(), 6) << "trimmed to the table";
    EXPECT_TRUE(FormMngr.OpenVerudAveForm);
    EXPECT_EQ(CanBusTargetFor(chwCanUsbLight).Interface, "tcp://127.0.0.1:1/can0");
    QTemporaryDir dir;
    TIniFile out(dir.filePath("o.ini"));
    f->WriteAllStp(out, QString(), true);
    EXPECT_EQ(out.ReadInteger("ZeltoForm", "CanHW", -1), 1);
    EXPECT_EQ(out.ReadInteger("ZeltoForm", "CanSpeed", -1), 6);
    EXPECT_EQ(out.ReadString("CanBus", "LightPlugin", ""), "virtualcan");
    FormMngr.OpenVerudAveForm = false;
}

namespace {

// Ka_can with three devices behind the adapter: each device keeps its own
// section of the setup through device switches, a saved ".stp" setup and the
// close, at a first start and with a setup file from an earlier run.
class CanThreeDevices : public CanStart {
protected:
    void SetUp() override
    {
        CanStart::SetUp();
        device.Renew(TBuildProfile{TBuildProfile::Can, false});
        peer::AttachToFakeBus(peer, pcan, clock);
        WriteIni("[ZeltoList]\r\nZELTO_LIST=1 2 3\r\n", "ZeltoList.cfg");
    }
    TForm1* StartCan()
    {
        Start(MakeCan());
        EXPECT_TRUE(form && form->StartUpDone());
        EXPECT_EQ(CurrentZmCount(), 3);
        return form.data();
    }
    // The points per sweep of the selected device, as "&Points per Sweep" shows them.
    static int32_t Points() { return ZmWin ? ZmWin->PtsPerSwp : -1; }
    static int32_t PointsIn(const QString& Path, int Device)
    {
        TIniFile ini(Path);
        return ini.ReadInteger("ZmKaStp" + QString::number(Device), "Points", -1);
    }
    void SaveStp(const QString& Path)
    {
        prompts.QueueSaveFile(Path);
        prompts.QueueInput("three");
        Choose("miSaveStp");
    }

    peer::CanDevicePeer peer{{1, 2, 3}};
};

} // namespace

// With no setup file yet, every device's settings live only in the program:
// switching back must load the device's own section, the ".stp" must hold each
// device's own values and the close must write them all.
TEST_F(CanThreeDevices, FirstStartKeepsEachDevicesSettings)
{
    ASSERT_FALSE(QFileInfo::exists(IniPath("Ka_can.ini")));
    TForm1* f = StartCan();
    ASSERT_EQ(CurrentZmIndex(), 1);
    ZmWin->PtsPerSwp = 111;
    ASSERT_EQ(f->SwitchToZelto(2), 0);
    ZmWin->PtsPerSwp = 222;
    ASSERT_EQ(f->SwitchToZelto(3), 0);
    ZmWin->PtsPerSwp = 333;
    ASSERT_EQ(f->SwitchToZelto(1), 0);
    EXPECT_EQ(Points(), 111) << "device 1's section, written before the file is on disk";
    ASSERT_EQ(f->SwitchToZelto(2), 0);
    EXPECT_EQ(Points(), 222);
    ASSERT_EQ(f->SwitchToZelto(1), 0);

    const QString stp = home.file("three.stp");
    SaveStp(stp);
    EXPECT_EQ(Points(), 111) << "the selected device keeps its own setting after the save";
    EXPECT_EQ(PointsIn(stp, 1), 111);
    EXPECT_EQ(PointsIn(stp, 2), 222);
    EXPECT_EQ(PointsIn(stp, 3), 333);

    CloseWith(Yes);
    EXPECT_EQ(PointsIn(IniPath("Ka_can.ini"), 1), 111);
    EXPECT_EQ(PointsIn(IniPath("Ka_can.ini"), 2), 222);
    EXPECT_EQ(PointsIn(IniPath("Ka_can.ini"), 3), 333);
}

// A device that was never selected has no settings of its own in the program
// yet: the ".stp" gets no section for it rather than another device's values.
TEST_F(CanThreeDevices, ADeviceNeverSelectedGetsNoOtherDevicesValues)
{
    TForm1* f = StartCan();
    ZmWin->PtsPerSwp = 111;
    ASSERT_EQ(f->SwitchToZelto(2), 0);
    ZmWin->PtsPerSwp = 222;
    const QString stp = home.file("two.stp");
    SaveStp(stp);
    EXPECT_EQ(Points(), 222);
    EXPECT_EQ(PointsIn(stp, 1), 111);
    EXPECT_EQ(PointsIn(stp, 2), 222);
    EXPECT_EQ(PointsIn(stp, 3), -1);
    CloseWith(NoSave);
}

// The setup of an earlier run: the save reads each other device's section from
// the setup and must leave the selected device with its own values, in the
// window and in the setup written at Exit > Yes.
TEST_F(CanThreeDevices, SaveSetupLeavesTheSelectedDeviceItsOwnSettings)
{
    WriteIni("[ZeltoForm]\r\nZmIndex=1\r\n[ZmKaStp1]\r\nPoints=111\r\n[ZmKaStp2]\r\nPoints=222\r\n"
             "[ZmKaStp3]\r\nPoints=333\r\n",
             "Ka_can.ini");
    TForm1* f = StartCan();
    ASSERT_EQ(CurrentZmIndex(), 1);
    EXPECT_EQ(Points(), 111);
    const QString stp = home.file("earlier.stp");
    SaveStp(stp);
    EXPECT_EQ(Points(), 111);
    EXPECT_EQ(PointsIn(stp, 1), 111);
    EXPECT_EQ(PointsIn(stp, 2), 222);
    EXPECT_EQ(PointsIn(stp, 3), 333);
    ASSERT_EQ(f->SwitchToZelto(3), 0);
    EXPECT_EQ(Points(), 333);
    ASSERT_EQ(f->SwitchToZelto(1), 0);
    CloseWith(Yes);
    EXPECT_EQ(PointsIn(IniPath("Ka_can.ini"), 1), 111);
    EXPECT_EQ(PointsIn(IniPath("Ka_can.ini"), 2), 222);
    EXPECT_EQ(PointsIn(IniPath("Ka_can.ini"), 3), 333);
}

namespace {

class CanOneDevice : public CanStart {
protected:
    void SetUp() override
    {
        CanStart::SetUp();
        device.Renew(TBuildProfile{TBuildProfile::Can, false});
        peer::AttachToFakeBus(peer, pcan, clock);
    }
    peer::CanDevicePeer peer{{1}};
};

} // namespace

// The unreadable list is told once, when the start reads it, and the start goes
// on with address 1.
TEST_F(CanOneDevice, AnUnreadableDeviceListIsToldOnceAtTheStart)
{
    QDir().mkpath(IniPath("ZeltoList.cfg"));
    prompts.QueueButton(0);
    Start(MakeCan());
    ASSERT_TRUE(form && form->StartUpDone());
    EXPECT_EQ(CurrentZmCount(), 1);
    EXPECT_EQ(prompts.MessageTexts(),
              QStringList{"Cannot read file\r\n" + IniPath("ZeltoList.cfg") + "\r\nIs a directory\r\nOnly address 1 is searched."});
    EXPECT_TRUE(prompts.AllUsed());
}
