/*
 * Builds a dialog whose labels are placed by arithmetic instead of a Qt layout. The constructor
 * creates the widgets and calls FormShow, which fills in the texts, chooses the version notice and
 * the icon, and calls LayOut last because the positions depend on the text sizes. LayOut settles
 * the vertical positions first, then the columns and the width, and finally fixes the dialog's
 * size.
 */
#include "app/tools/power_cal/about_box.h"
#include "device/about_texts.h"
#include "device/device_object.h"
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

namespace {

// The parent owns the label and deletes it.
QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Text = QString())
{
    auto* l = new QLabel(Text, Parent);
    l->setObjectName(Name);
    return l;
}

// First pixel row below the widget; QRect::bottom() would give one less. Right counts in the same
// way, so the gaps added in LayOut are true pixel distances.
int Bottom(const QWidget* W) { return W->y() + W->height(); }
int Right(const QWidget* W) { return W->x() + W->width(); }

} // namespace

TZeAbt::TZeAbt(QWidget* Owner) : QDialog(Owner)
{
    setObjectName("ZeAbt");
    imgPgmIco = NewLabel(this, "imgPgmIco");
    lbPgmName = NewLabel(this, "lbPgmName");
    // One and a half times the normal size, bold; the server name uses this font too.
    QFont big = lbPgmName->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    lbPgmName->setFont(big);
    lbPgmInfo = NewLabel(this, "lbPgmInfo");
    lbExeInfo = NewLabel(this, "lbExeInfo");
    lbInstallNewZelsoft = NewLabel(this, "lbInstallNewZelsoft", QStringLiteral("Newer ZelSoft installation recommended"));
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    lbServer = NewLabel(this, "lbServer", QStringLiteral("ZELTO"));
    lbServer->setFont(big);
    lbHwInfo = NewLabel(this, "lbHwInfo");
    lbFwInfo = NewLabel(this, "lbFwInfo");
    lbBestSrv = NewLabel(this, "lbBestSrv");
    lbOptInfo = NewLabel(this, "lbOptInfo");
    lbAuxInfo = NewLabel(this, "lbAuxInfo");
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName("bOK");
    bOK->setDefault(true);
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    FormShow();
}

void TZeAbt::FormShow()
{
    const TAbout a = GetAboutStrings();
    setWindowTitle(a.Title);
    lbPgmName->setText(a.PgmName);
    lbPgmInfo->setText(a.PgmInfo);
    lbExeInfo->setText(QStringLiteral("(") + a.ExeInfo + QStringLiteral(")"));
    lbHwInfo->setText(a.HwInfo);
    lbFwInfo->setText(a.FwInfo);
    lbOptInfo->setText(a.OptInfo);
    lbAuxInfo->setText(a.AuxInfo);

    // Both notices are reset first, so a repeated call leaves none from an earlier state.
    lbBestSrv->clear();
    lbBestSrv->hide();
    lbInstallNewZelsoft->hide();
    // Without a device the type counts as 0 and neither notice appears. Types 1 and 3 show the
    // firmware line, type 2 the installation line.
    const TSrvMismatchType t = ZmWin ? ZmWin->SrvMismatchType() : 0;
    if (t == 1 || t == 3) {
        lbBestSrv->setText(QStringLiteral("Best FW: V ") + QStringLiteral("60"));
        lbBestSrv->show();
    } else if (t == 2) {
        lbInstallNewZelsoft->show();
    }

    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    imgPgmIco->setPixmap(icon.pixmap(32, 32));
    LayOut();
}

void TZeAbt::LayOut()
{
    // Sizes must match the new texts before any Bottom or Right is taken.
    for (QLabel* l : {imgPgmIco, lbPgmName, lbPgmInfo, lbExeInfo, lbInstallNewZelsoft, lbServer, lbHwInfo,
                      lbFwInfo, lbBestSrv, lbOptInfo, lbAuxInfo})
        l->adjustSize();
    lbPgmName->move(8, 8);
    // Vertical: each line below the one before.
    lbPgmInfo->move(lbPgmInfo->x(), Bottom(lbPgmName) + 7);
    imgPgmIco->move(16, lbPgmInfo->y() + 2);
    lbExeInfo->move(lbExeInfo->x(), Bottom(lbPgmInfo));
    lbInstallNewZelsoft->move(lbInstallNewZelsoft->x(), Bottom(lbExeInfo));
    const int bevelTop = std::max(Bottom(imgPgmIco), Bottom(lbExeInfo)) + 4;
    const int serverTop = bevelTop + Bevel1->sizeHint().height() + 11;
    lbServer->move(8, serverTop);
    lbHwInfo->move(lbHwInfo->x(), serverTop);
    lbFwInfo->move(lbFwInfo->x(), Bottom(lbHwInfo) + 2);
    lbBestSrv->move(lbBestSrv->x(), Bottom(lbFwInfo) + 2);
    // An empty firmware notice takes no room. With lbFwInfo ending at 100 this line goes to 102;
    // with a notice 16 high at 102 it goes to 120.
    lbOptInfo->move(lbOptInfo->x(), (lbBestSrv->text().isEmpty() ? Bottom(lbFwInfo) : Bottom(lbBestSrv)) + 2);
    lbAuxInfo->move(lbAuxInfo->x(), Bottom(lbOptInfo) + 2);
    bOK->move(bOK->x(), Bottom(lbAuxInfo) + 6);

    // Horizontal: the info column starts right of the wider of icon and server name.
    const int infoLeft = std::max(Right(imgPgmIco), Right(lbServer)) + 10;
    for (QLabel* l : {lbPgmInfo, lbExeInfo, lbHwInfo, lbFwInfo, lbBestSrv, lbOptInfo, lbAuxInfo, lbInstallNewZelsoft})
        l->move(infoLeft, l->y());
    int w = Right(lbPgmName);
    for (QLabel* l : {lbPgmInfo, lbExeInfo, lbHwInfo, lbFwInfo, lbOptInfo, lbAuxInfo}) w = std::max(w, Right(l));
    w += 8;
    // The button gets its final width before it is centred: 80 wide in a box of 300 starts at 110.
    bOK->resize(bOK->sizeHint());
    bOK->move((w - bOK->width()) / 2, bOK->y());
    Bevel1->setGeometry(2, bevelTop, w - 4, Bevel1->sizeHint().height());
    setFixedSize(w, Bottom(bOK) + 4);
}
