// The dialogs that open in the centre of the screen do so whatever window owns
// them: the owner sits in a corner, the dialog's own geometry is measured.
#include "app/tools/acq_setup/mstp_form.h"
#include "app/tools/power_cal/pow_cal_dialog.h"
#include "app/tools/tx_timing/tx_timing_dialog.h"
#include "device/device_object.h"
#include "plots/dlg_attr.h"
#include "plots/dlg_ze_scale.h"
#include "plots/pen_frm.h"
#include "serial/com_port_dialog.h"
#include "support/scoped_device_object.h"
#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Dialog {
    const char* name;
    std::function<std::unique_ptr<QDialog>(QWidget*)> make;
};

// Args: what the dialog takes after its owner.
template <class T, class... A>
Dialog Of(const char* Name, A... Args)
{
    return {Name, [Args...](QWidget* Owner) { return std::unique_ptr<QDialog>(new T(Owner, Args...)); }};
}

TEST(DialogPlaces, OpenInTheScreenCentreNotOverTheirOwner)
{
    ScopedDeviceObject device(TBuildProfile{TBuildProfile::Serial, false});
    const Dialog dialogs[] = {
        Of<TMstpForm>("Data Acquisition Setup", DeviceBuildProfile(), ZmWin),
        Of<TTxTimingForm>("TX Timing", DeviceBuildProfile(), ZmWin),
        Of<TPowCal>("Power Measurement Calibration Factor"), Of<TDlgAttr>("Trace Properties"),
        Of<TDlgZeScale>("Plot Scaling"), Of<TPenFrm>("Line Properties"),
        Of<TDlgComPort>("COM Port Setting"),
    };
    QWidget owner;
    owner.setGeometry(0, 0, 260, 180);
    owner.show();
    QCoreApplication::processEvents();
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    ASSERT_GT((centre - owner.geometry().center()).manhattanLength(), 100) << "the owner is off the centre";
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.name);
        std::unique_ptr<QDialog> dlg = d.make(&owner);
        for (int showing = 0; showing < 2; ++showing) {
            dlg->show();
            QCoreApplication::processEvents();
            const QPoint at = dlg->frameGeometry().center();
            EXPECT_LE(std::abs(at.x() - centre.x()), 1) << "centre " << at.x() << "," << at.y();
            EXPECT_LE(std::abs(at.y() - centre.y()), 1) << "centre " << at.x() << "," << at.y();
            // A dialog moved away opens in the centre again at its next showing.
            dlg->hide();
            dlg->move(0, 0);
        }
    }
}

} // namespace
