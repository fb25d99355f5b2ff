#include "common/help_dispatcher.h"
#include "common/prompts.h"
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QWidget>

TMyHelp MyHelp;

namespace {
constexpr int ShellOk = 33;
constexpr int ShellFileNotFound = 2;
constexpr int ShellNoAssociation = 31;
} // namespace

void TMyHelp::Init(uint8_t AMode)
{
    Path.clear();
    Mode = AMode;
}

void TMyHelp::SetPath(const QString& APath)
{
    Path = APath;
    Path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!Path.isEmpty() && !Path.endsWith(QLatin1Char('/')))
        Path += QLatin1Char('/');
}

int TMyHelp::ShowHtm(const QString& Topic)
{
    const QString file = PagePath(Topic);
    // The desktop opener reports success before the browser finds out that a
    // page is missing, so look first, as the old shell did.
    if (!QFileInfo(file).isFile())
        return ShellFileNotFound;
    const QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    const bool ok = Opener ? Opener(url) : QDesktopServices::openUrl(url);
    return ok ? ShellOk : ShellNoAssociation;
}

QString TMyHelp::PagePath(const QString& Topic) const { return Path + Topic + QLatin1String(".htm"); }

bool TMyHelp::ShowTopic(const QString& Topic, int32_t Context, bool Minimize)
{
    // Only the modes that can show a page minimise the application first.
    if (Mode != 1 && Mode != 2 && Mode != 4)
        return false;
    const QString page = PagePath(Topic);
    if (!QFileInfo(page).isFile()) {
        // Nothing would come up in the program's place: it stays as it is, and
        // the user learns which page is missing.
        CurrentPrompts().TimedMsg(QStringLiteral("Help page not found:\r\n   ") + page,
                                  MissingPageNoticeMs);
        return false;
    }
    if (Minimize) {
        if (Minimizer) {
            Minimizer();
        } else {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isWindow() && w->isVisible())
                    w->showMinimized();
        }
    }
    return ShowHtm(Topic) > 32;
}

QString HelpFolder(const QString& ProgramDir)
{
    QString d = ProgramDir;
    if (!d.isEmpty() && !d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d + QLatin1String("ZeltoHelp/Content/ZeltoHelp/");
}
