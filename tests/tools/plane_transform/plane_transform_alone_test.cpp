// The Transform submenu on a stand-in main window over a device object without
// a link: the family alone, without the main window.
#include "app/tools/plane_transform/plane_transform.h"
#include "device/bilin_transf.h"
#include "device/device_object.h"
#include "support/test_env.h"
#include "support/fake_main_window.h"
#include "support/scoped_device_object.h"
#include <QAction>
#include "spar_files.h"
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using K = ScriptedPrompts::Kind;

// Drives the Transform submenu through its actions and scripted dialogs, then compares what the
// submenu shows with the state of the transform behind it. One fixture registers the family with
// the program's device object, the other with a separate one, to prove that the family works on
// what it was handed. The submenu's state is brought up to date when it opens, so the tests
// announce the opening before they read its items.
class PlaneTransformAlone : public FakeMainFixture {
protected:
    void SetUp() override
    {
        FakeMainFixture::SetUp();
        device.Renew(TBuildProfile{TBuildProfile::Serial, false});
        // ZmWin is dereferenced here, so the device object has to be renewed first.
        RegisterPlaneTransform(main, main, main, main.Forms(), *ZmWin);
    }
    void TearDown() override { device.Free(); }
    // A failed ASSERT leaves only this helper, not the calling test, which goes on to its own
    // checks.
    void Choose(const char* Name)
    {
        QAction* a = main.Item(QString::fromLatin1(Name));
        ASSERT_NE(a, nullptr) << Name;
        ASSERT_TRUE(a->isEnabled()) << Name;
        a->trigger();
    }
    QString Write(const QString& Name, const QByteArray& Bytes) { return WriteSparFile(dir, Name, Bytes); }
    QString Good() { return GoodSparFile(dir); }
    struct Menu { bool activeEnabled, activeChecked, clearEnabled; QString active, load; };
    Menu Shown()
    {
        // Emitting aboutToShow stands for opening the submenu; reading the items without it could
        // give the state of an earlier opening.
        emit main.Item("miBilinTransf")->menu()->aboutToShow();
        QAction* a = main.Item("miBilinActive");
        return {a->isEnabled(), a->isChecked(), main.Item("miBilinClear")->isEnabled(), a->text(),
                main.Item("miBilinLoad")->text()};
    }

    ScopedDeviceObject device;
    QTemporaryDir dir;
};

TEST_F(PlaneTransformAlone, AFailedLoadShowsTheErrorAndLeavesTheTransformOff)
{
    // A good file is loaded first, so that the bad one has an active transform to switch off.
    // Button 0 answers the message box that follows a load.
    prompts.QueueOpenFile(Good());
    prompts.QueueButton(0);
    Choose("miBilinLoad");
    ASSERT_TRUE(ZmWin->BiTr->GetActive());
    ASSERT_TRUE(Shown().clearEnabled);
    // The header names a single column, S11.RE, which is too little for a transform, so the load
    // ends in an error box.
    prompts.QueueOpenFile(Write("bad.txt", "# MHZ S11.RE\r\n1 2\r\n"));
    prompts.QueueButton(0);
    Choose("miBilinLoad");
    const auto box = prompts.Of(K::Message).back();
    EXPECT_EQ(box.Type, MsgKind::Error);
    EXPECT_TRUE(box.Text.startsWith("Incorrect or insufficient header in Line ")) << box.Text.toStdString();
    // The earlier transform is not kept after the failure, and the Load caption drops its file
    // name as well.
    EXPECT_FALSE(ZmWin->BiTr->Enabled());
    EXPECT_EQ(Shown().load, "Load");
}

// While a run goes the submenu's items stay disabled; the family asks the run
// control, not the window.
TEST_F(PlaneTransformAlone, TheRunControlDecidesWhetherTheTransformIsUsable)
{
    prompts.QueueOpenFile(Good());
    prompts.QueueButton(0);
    Choose("miBilinLoad");
    ASSERT_TRUE(ZmWin->BiTr->Enabled());
    // Going back to true after false shows that the state is worked out anew at each opening and
    // does not stick.
    for (bool sweeping : {true, false, true}) {
        main.Sweeping = sweeping;
        const Menu m = Shown();
        EXPECT_EQ(m.activeEnabled, !sweeping) << sweeping;
        EXPECT_EQ(m.clearEnabled, !sweeping) << sweeping;
    }
}

// A family handed a device object of its own changes that one, and the
// program's stays as it was.
class PlaneTransformOwnDevice : public FakeMainFixture {
protected:
    void SetUp() override
    {
        FakeMainFixture::SetUp();
        program.Renew(TBuildProfile{TBuildProfile::Serial, false});
        // The family receives own, while ZmWin goes on pointing at the renewed program object, so
        // a change can be traced to one of the two.
        RegisterPlaneTransform(main, main, main, main.Forms(), own);
    }
    void TearDown() override { program.Free(); }

    ScopedDeviceObject program;
    TZmWin own;
    QTemporaryDir dir;
};

TEST_F(PlaneTransformOwnDevice, TheItemsChangeTheDeviceObjectTheFamilyWasHanded)
{
    prompts.QueueInput(QStringLiteral("12.5"));
    main.Item("PlaneExt1")->trigger();
    EXPECT_DOUBLE_EQ(own.PlaneExt->Value(), 12.5);
    // The program's object still reads 0, so the 12.5 went to the handed object alone.
    EXPECT_DOUBLE_EQ(ZmWin->PlaneExt->Value(), 0);
    EXPECT_EQ(main.Item("sbPlaneExt")->property("Hint").toString(), "Plane extension  (12.5 mm)|");
    prompts.QueueOpenFile(GoodSparFile(dir));
    prompts.QueueButton(0);
    main.Item("miBilinLoad")->trigger();
    EXPECT_TRUE(own.BiTr->Enabled());
    EXPECT_FALSE(ZmWin->BiTr->Enabled());
    emit main.Item("miBilinTransf")->menu()->aboutToShow();
    EXPECT_TRUE(main.Item("miBilinActive")->isChecked()) << "the submenu shows the handed transform";
}

} // namespace
