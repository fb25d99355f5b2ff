// The about box's texts from the device object and its layout rules.
#include "app/tools/power_cal/about_box.h"
#include "device/about_texts.h"
#include "dialog_fixture.h"
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

// Gives the device object one known identity, so each expected label text can be traced back to a
// field. A test that needs another server version or the identity error changes that field before
// it builds the box.
class AboutBox : public DialogFixture {
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        ZmWin->FixPar.IntMdl = "ZT40";
        // Model 2, modification 1 and serial number 117 come out as "2.1/117" in the hardware
        // line.
        ZmWin->FixPar.ModelNo = 2;
        ZmWin->FixPar.ModifNo = 1;
        ZmWin->FixPar.SerNum = 117;
        ZmWin->SrvVerNum = 60;
        // The line break has to disappear in the firmware line, which shows this text as
        // "(ServerV60)".
        ZmWin->SrvInfo = "Server\r\nV60";
        ZmWin->PowMax_Win = 0;
    }
};

TEST_F(AboutBox, LabelsShowTheAboutStrings)
{
    // Has to come before the box is built, because the box takes its texts and hidden lines from
    // the result while it is constructed.
    ZmWin->DetermineSrvMismatchAndItsType();
    TZeAbt box(nullptr);
    EXPECT_EQ(box.windowTitle(), "About ZelSoft");
    EXPECT_TRUE(box.lbPgmInfo->text().startsWith("ZelSoft Version ")) << box.lbPgmInfo->text().toStdString();
    EXPECT_TRUE(box.lbExeInfo->text().startsWith('(') && box.lbExeInfo->text().endsWith(')'));
    EXPECT_EQ(box.lbHwInfo->text(), "HW: ZT40 2.1/117 ");
    EXPECT_EQ(box.lbFwInfo->text(), "FW: V 60\r\n   (ServerV60)");
    EXPECT_EQ(GetAboutStrings().OptInfo, "") << "no option text is known";
    EXPECT_EQ(box.lbOptInfo->text(), GetAboutStrings().OptInfo);
    EXPECT_EQ(box.lbAuxInfo->text(), "Peak power=Unknown");
    EXPECT_EQ(box.lbServer->text(), "ZELTO");
    // The box is not shown in this test, so isVisible() would be false for its labels in any case;
    // isHidden() tells whether the line itself was hidden.
    EXPECT_TRUE(box.lbBestSrv->isHidden());
    EXPECT_TRUE(box.lbInstallNewZelsoft->isHidden());
    EXPECT_EQ(box.bOK->text(), "OK");
}

TEST_F(AboutBox, ServerMismatchKinds)
{
    struct Case { Word version; bool best, install; };
    // 57 is older than supported, 59 older but supported, 61 newer than supported.
    const Case cases[] = {{57, true, false}, {59, true, false}, {61, false, true}, {60, false, false}};
    for (const Case& c : cases) {
        ZmWin->SrvVerNum = c.version;
        ZmWin->DetermineSrvMismatchAndItsType();
        TZeAbt box(nullptr);
        EXPECT_EQ(!box.lbBestSrv->isHidden(), c.best) << c.version;
        EXPECT_EQ(box.lbBestSrv->text(), c.best ? "Best FW: V 60" : "") << c.version;
        EXPECT_EQ(!box.lbInstallNewZelsoft->isHidden(), c.install) << c.version;
    }
}

TEST_F(AboutBox, IdentityErrorInTitleAndHardwareLine)
{
    ZmWin->IdFail = true;
    TZeAbt box(nullptr);
    EXPECT_EQ(box.windowTitle(), "About ZelSoft - ZELTO IDENTITY ERROR!");
    EXPECT_EQ(box.lbHwInfo->text(), "HW: ZT40 2.1/117 - ZELTO IDENTITY ERROR! ");
}

TEST_F(AboutBox, LayoutStacksTheLinesAndCentresTheButton)
{
    // An old server version gives the best-server line a text, so it takes its place in the stack
    // and lbOptInfo is measured from it.
    ZmWin->SrvVerNum = 57;
    ZmWin->DetermineSrvMismatchAndItsType();
    TZeAbt box(nullptr);
    auto bottom = [](const QWidget* w) { return w->y() + w->height(); };
    EXPECT_EQ(box.lbPgmName->x(), 8);
    EXPECT_EQ(box.lbServer->x(), 8);
    EXPECT_EQ(box.imgPgmIco->x(), 16);
    EXPECT_EQ(box.lbPgmInfo->y(), bottom(box.lbPgmName) + 7);
    EXPECT_EQ(box.imgPgmIco->y(), box.lbPgmInfo->y() + 2);
    EXPECT_EQ(box.lbExeInfo->y(), bottom(box.lbPgmInfo));
    EXPECT_EQ(box.lbHwInfo->y(), box.lbServer->y());
    EXPECT_EQ(box.lbFwInfo->y(), bottom(box.lbHwInfo) + 2);
    EXPECT_EQ(box.lbBestSrv->y(), bottom(box.lbFwInfo) + 2);
    EXPECT_EQ(box.lbOptInfo->y(), bottom(box.lbBestSrv) + 2) << "below the best-server line when it has a text";
    EXPECT_EQ(box.lbAuxInfo->y(), bottom(box.lbOptInfo) + 2);
    EXPECT_EQ(box.bOK->y(), bottom(box.lbAuxInfo) + 6);
    EXPECT_EQ(box.height(), bottom(box.bOK) + 4);
    // The info column starts 10 pixels right of whichever reaches further, the icon or the server
    // label: with right edges at 48 and 58 it starts at 68.
    const int infoLeft = std::max(box.imgPgmIco->x() + box.imgPgmIco->width(), box.lbServer->x() + box.lbServer->width()) + 10;
    for (QLabel* l : {box.lbPgmInfo, box.lbExeInfo, box.lbHwInfo, box.lbFwInfo, box.lbBestSrv, box.lbAuxInfo})
        EXPECT_EQ(l->x(), infoLeft) << l->objectName().toStdString();
    // Halving whole pixels can lose one: a button 75 wide in a box 200 wide sits at 62, and 62 +
    // 37 is 99, not 100.
    EXPECT_NEAR(box.bOK->x() + box.bOK->width() / 2, box.width() / 2, 1);
    EXPECT_EQ(box.Bevel1->x(), 2);
    EXPECT_EQ(box.Bevel1->width(), box.width() - 4);
}

} // namespace
