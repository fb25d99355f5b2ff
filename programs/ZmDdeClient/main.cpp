// The DDE monitor. Two test switches serve unattended runs (scripts, tests):
//   --open-link     press "&Set Link" (connect mode "Auto") or "&Open Link" (mode "Man") at start
//   --quit-after=N  close the window after exactly N accepted updates, or as soon as the link
//                   fails; each update's count, then the shown fields and the count are
//                   printed on stdout, and message boxes there instead of waiting for a user
#include "common/test_switches.h"
#include "ddeclient/radio_group.h"
#include "ddeclient/visual_style.h"
#include "ddeclient/zm_dde_form.h"
#include "ddeclient/zm_dde_settings.h"
#include "platform/file_size_limit.h"
#include "quit_after_prompts.h"
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

using zmdde::TForm1;

void PrintLine(const QString& s)
{
    std::fputs((s + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void PrintFields(const TForm1& F)
{
    for (QLabel* l : F.FieldLabels())
        PrintLine(l->objectName() + QLatin1Char('=') + l->text());
    PrintLine(QStringLiteral("n_events=%1").arg(F.n_events));
}

} // namespace

int main(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    AnnounceTestSwitches(app.arguments());
    TrySetStyle(SlateClassicoStyle);

    bool openLink = false;
    int quitAfter = -1;
    for (const QString& a : app.arguments().mid(1)) {
        if (a == QStringLiteral("--open-link"))
            openLink = true;
        else if (a.startsWith(QStringLiteral("--quit-after=")))
            quitAfter = std::max(1, a.mid(13).toInt());
    }

    std::unique_ptr<TQuitAfterPrompts> printing;
    std::unique_ptr<ScopedPrompts> prompts;
    if (quitAfter > 0) {
        printing = std::make_unique<TQuitAfterPrompts>();
        prompts = std::make_unique<ScopedPrompts>(printing.get());
    }

    const QScreen* screen = QGuiApplication::primaryScreen();
    TForm1 form(ZmDdeIniPath(), screen ? screen->size() : QSize(1024, 768));
    form.show();

    bool finished = false;
    auto finish = [&form, &printing, &finished] {
        if (finished)
            return;
        finished = true;
        for (const QString& m : printing->MessageTexts())
            PrintLine(QStringLiteral("message=") + m);
        PrintFields(form);
        form.close();
    };
    if (quitAfter > 0) {
        QObject::connect(&form, &TForm1::updateAccepted, &form, [&form, quitAfter, finish] {
            PrintLine(QStringLiteral("update=%1").arg(form.n_events));
            if (form.n_events < quitAfter)
                return;
            // The link goes at once: the texts the server's window still holds
            // (read with this one) are not taken, so the run ends after exactly N.
            form.ZmDdeClientConv->CloseLink();
            QTimer::singleShot(0, &form, finish);
        });
        // The server went away before enough updates came.
        QObject::connect(form.ZmDdeClientConv, &TDdeClientConv::linkClosed, &form,
                         [&form, finish] { QTimer::singleShot(0, &form, finish); });
    }
    if (openLink) {
        QTimer::singleShot(0, &form, [&form, quitAfter, finish] {
            if (form.rgConnectMode->ItemText() == QStringLiteral("Auto"))
                form.bSetLink->click();
            else
                form.bOpenLink->click();
            if (quitAfter > 0 && !form.LinkOpen)
                finish();
        });
    }
    return app.exec();
}
