// The simulator: the full program on the serial link with the device replaced by
// its model. The window manager makes the model window at start; the link start
// opens no port but installs the simulated link over that model. Everything else
// (run loop, DDE server, display windows, setup) is the main window's own.
#include "app/form_mngr.h"
#include "app/main_form.h"
#include "app/main_run_host.h"
#include "app/program_entry.h"
#include "automation.h"
#include "common/prompts.h"
#include "device/device_object.h"
#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include "platform/single_instance.h"
#include "plots/dlg_attr.h"
#include "plots/dlg_ze_scale.h"
#include "simulator/model_window.h"
#include "simulator/simulated_link.h"
#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The model and the link over it, for the whole run of the program.
struct TZeSimShell {
    TTunerDescr D = TTunerDescr::Defaults();
    TTunerState St = TTunerState::Defaults();
    TModelDevice Dev = TModelDevice::Defaults();
    TZmLinkSim Link;
    QPointer<TZeMdlForm> Mdl;

    QWidget* MakeModelWindow(QWidget*)
    {
        // The model window reads its section of the program's setup file.
        auto* m = new TZeMdlForm(D, St, Dev, Form1 ? Form1->NewStyleIniFPath : QString());
        m->setWindowTitle(QStringLiteral("Zelto Model"));
        m->Model.Tuner.KA_MdlDerivedData();
        // The reflection chart is not part of this program yet.
        if (m->rbType[dutPlot]) m->rbType[dutPlot]->setEnabled(false);
        m->OnClosed = [this] { Link.SetModel(nullptr); };
        // First start: at the right, where it covers the least of the display
        // windows, which fill the main window from the left.
        if (Form1 && Form1->AutoIniFile && !Form1->AutoIniFile->ValueExists(QStringLiteral("Model"), QStringLiteral("Left"))) {
            const QScreen* scr = Form1->screen();
            const QRect avail = scr ? scr->availableGeometry() : QRect(0, 0, 1024, 768);
            const QSize hint = m->sizeHint();
            const int left = std::min(Form1->x() + Form1->width() + 10, avail.right() - hint.width() - 10);
            m->move(std::max(avail.left(), left), Form1->y() + 150);
        }
        Mdl = m;
        Link.SetModel(&m->Model);
        return m;
    }
};

// Instead of a COM port: the simulated link. The connection always stands and
// the model's firmware needs no check.
class TZeSimStarter : public TSerialStarter {
public:
    explicit TZeSimStarter(TZeSimShell& Shell) : shell_(Shell) {}
    ~TZeSimStarter() override
    {
        if (CurrentLink() == &shell_.Link) SetCurrentLink(nullptr);
    }
    QString CaptionSuffix() const override { return QString(); }
    bool ChecksFirmware() const override { return false; }

protected:
    bool OpenLink(const TIniFile&, QStringList&) override
    {
        shell_.Link.SetModel(shell_.Mdl ? &shell_.Mdl->Model : nullptr);
        SetCurrentLink(&shell_.Link);
        if (shell_.Mdl) shell_.Link.AdoptModelDevice();
        return true;
    }
    bool ZmConnect(QString& Msg) override
    {
        Msg.clear();
        return true;
    }

private:
    TZeSimShell& shell_;
};

// Unattended runs answer every question with its default button and print the
// messages, so that nothing waits for a user.
class TAutoPrompts : public Prompts {
public:
    int MessageDlg(const QString&, const QString& Text, MsgKind, const QStringList&, int DefaultButton,
                   const QString&) override
    {
        std::fputs(("message=" + QString(Text).replace(QLatin1String("\r\n"), QLatin1String(" ")) + "\n")
                       .toUtf8().constData(), stdout);
        std::fflush(stdout);
        return DefaultButton < 0 ? 0 : DefaultButton;
    }
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    bool OpenFileDlg(const QString&, const QString&, const QString&, const QString&, QString&) override { return false; }
    bool SaveFileDlg(const QString&, const QString&, const QString&, const QString&, QString&) override { return false; }
    bool FontDlg(QFont&) override { return false; }
    bool ColorDlg(QColor&) override { return false; }
    void TimedMsg(const QString&, int) override {}
    void Beep() override {}
};

} // namespace

int main(int argc, char** argv)
{
    const TBuildProfile profile{TBuildProfile::Sim, false};
    // The lock is named by the executable, so copies under other names run side by side.
    const QString exeName = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName() : QString();
    QApplication app(argc, argv);
    const TAutomation automation = TAutomation::FromArgs(app.arguments());
    TAutoPrompts autoPrompts;
    std::unique_ptr<ScopedPrompts> promptGuard;
    if (automation.Active()) promptGuard = std::make_unique<ScopedPrompts>(&autoPrompts);

    TSingleInstance si(exeName.isEmpty() ? profile.ProgramName() : exeName);
    if (IsSecondInstance(si, profile.ProgramName())) return 0;

    QCoreApplication::setApplicationName(profile.ProgramName());
    InitKnownFolders();
    InitDeviceObject(profile);

    TZeSimShell shell;
    FormMngr.RegisterZeMdlForm({[&shell](QWidget* Owner) { return shell.MakeModelWindow(Owner); },
                                [](QWidget* W, TIniFile& Ini) {
                                    if (auto* m = qobject_cast<TZeMdlForm*>(W)) m->WriteStp(Ini);
                                },
                                [](QWidget* W, const QString& Cesta) {
                                    if (auto* m = qobject_cast<TZeMdlForm*>(W)) m->ReadStp(Cesta);
                                }});

    QPointer<TForm1> form = new TForm1(profile, std::make_unique<TZeSimStarter>(shell));
    // Each run restarts the model's sample counter.
    form->RunLoop().Host.OnBeforeStart = [&shell] {
        if (shell.Mdl) shell.Mdl->SetSmpl(true);
    };
    DlgAttr = new TDlgAttr(form.data());
    DlgZeScale = new TDlgZeScale(form.data());
    QObject::connect(&si, &TSingleInstance::raiseRequested, [form] { RaiseMainWindow(form.data()); });
    form->show();
    if (automation.Active()) {
        // After the start-up, which the first show runs from the message loop.
        QTimer::singleShot(0, form.data(), [form, &automation] {
            if (form && form->StartUpDone()) RunAutomation(*form, automation);
        });
    }
    const int rc = app.exec();
    DlgAttr = nullptr;
    DlgZeScale = nullptr;
    delete form.data();
    delete shell.Mdl.data();
    FormMngr.RegisterZeMdlForm({});
    FreeDeviceObject();
    DoneKnownFolders();
    return rc;
}
