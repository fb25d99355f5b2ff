#include "app/tools/file_commands/file_commands.h"
#include "app/main_window.h"
#include "app/setup_file_names.h"
#include "common/constants.h"
#include "common/files.h"
#include "common/format.h"
#include "common/numeric_helpers.h"
#include "common/prompts.h"
#include "platform/known_folders.h"
#include <QAction>
#include <QActionGroup>
#include <QDesktopServices>
#include <QMenu>
#include <array>

namespace {
TScopedFolderOpener* CurrentFolderOpener = nullptr;
}

TScopedFolderOpener::TScopedFolderOpener(std::function<bool(const QUrl&)> Opener)
    : opener_(std::move(Opener)), previous_(CurrentFolderOpener)
{
    CurrentFolderOpener = this;
}

TScopedFolderOpener::~TScopedFolderOpener() { CurrentFolderOpener = previous_; }

bool TScopedFolderOpener::Open(const QUrl& Url)
{
    return CurrentFolderOpener ? CurrentFolderOpener->opener_(Url) : QDesktopServices::openUrl(Url);
}

namespace {

// By PicTyp and by PicArea.
const std::array<const char*, 4> PicTypNames = {"BMP", "GIF", "JPG", "PNG"};
const std::array<const char*, 2> PicAreaNames = {"Main", "Plot"};
const std::array<const char*, 2> PicAreaItems = {"miPicAreaMain", "miPicAreaPlot"};

// The File menu's submenus are known by the object names of their menu actions.
void SetText(QAction* A, const QString& Text)
{
    if (A) A->setText(Text);
}

void SetChecked(TMainWindow& F, const QString& Name, bool On)
{
    if (QAction* a = F.Item(Name)) a->setChecked(On);
}

// The items of one submenu become one radio group.
void MakeRadioGroup(TMainWindow& F, const QStringList& Names)
{
    auto* group = new QActionGroup(&F.Window());
    for (const QString& n : Names)
        if (QAction* a = F.Item(n)) {
            a->setCheckable(true);
            group->addAction(a);
        }
}

} // namespace

void UpdateFileMenuCaptions(TMainWindow& F)
{
    const int typ = Clamp(0, F.PicTyp, 3);
    const int area = Clamp(0, F.PicArea, 1);
    SetText(F.Item(QStringLiteral("miPicTyp")),
            QStringLiteral("Picture type  (") + PicTypNames[size_t(typ)] + QLatin1Char(')'));
    for (size_t i = 0; i < PicTypNames.size(); ++i)
        SetChecked(F, QStringLiteral("miPicTyp") + PicTypNames[i], int(i) == typ);
    for (size_t i = 0; i < PicAreaItems.size(); ++i) SetChecked(F, PicAreaItems[i], int(i) == area);
    SetText(F.Item(QStringLiteral("miPicArea")),
            QStringLiteral("Picture Area  (") + PicAreaNames[size_t(area)] + QLatin1Char(')'));
    SetText(F.Item(QStringLiteral("miSeparator")),
            F.SeparForTxtSave == QLatin1Char('.') ? QStringLiteral("Separator (Point)")
                                                  : QStringLiteral("Separator (Comma)"));
    if (QAction* b = F.Item(QStringLiteral("miBackupIni")))
        b->setText(Format("Backup Ini File (%s)", {NoYesS[b->isChecked() ? 1 : 0]}));
}

void miSeparatorClick(TMainWindow& F)
{
    const bool point = F.SeparForTxtSave == QLatin1Char('.');
    SetChecked(F, QStringLiteral("miSeparPoint"), point);
    SetChecked(F, QStringLiteral("miSeparComma"), !point);
}

void miOpenUserFolderClick()
{
    const QUrl url = QUrl::fromLocalFile(UserDir);
    const bool ok = TScopedFolderOpener::Open(url);
    if (!ok)
        ErrorBox(QString(), QStringLiteral("The user folder\r\n   ") + UserDir + QStringLiteral("\r\ncould not be opened."));
}

void miShowIniFileNameClick(TMainWindow& F)
{
    const QString text = QStringLiteral("ZelSoft Ini File for this app (") + ExeName() + QStringLiteral("):")
                         + QStringLiteral("\r\n") + GetAutoIniFilePath(F.Profile()) + QStringLiteral("\r\n\r\n")
                         + QStringLiteral("Open User Folder?");
    if (CurrentPrompts().MessageDlg(QString(), text, MsgKind::Information, {BtnYes, BtnNo}, 0) == 0)
        miOpenUserFolderClick();
}

void RegisterFileCommands(TMainWindow& F)
{
    MakeRadioGroup(F, {QStringLiteral("miPicTypBMP"), QStringLiteral("miPicTypPNG"), QStringLiteral("miPicTypGIF"),
                       QStringLiteral("miPicTypJPG")});
    MakeRadioGroup(F, {QStringLiteral("miPicAreaMain"), QStringLiteral("miPicAreaPlot")});
    MakeRadioGroup(F, {QStringLiteral("miSeparPoint"), QStringLiteral("miSeparComma")});
    if (F.mFile) QObject::connect(F.mFile, &QMenu::aboutToShow, &F.Window(), [&F] { UpdateFileMenuCaptions(F); });
    if (QAction* sep = F.Item(QStringLiteral("miSeparator")); sep && sep->menu())
        QObject::connect(sep->menu(), &QMenu::aboutToShow, &F.Window(), [&F] { miSeparatorClick(F); });

    F.Bind(QStringLiteral("miSeparPoint"), [&F] { F.SeparForTxtSave = QLatin1Char('.'); });
    F.Bind(QStringLiteral("miSeparComma"), [&F] { F.SeparForTxtSave = QLatin1Char(','); });
    // A checkable item: its own trigger toggles the mark, which the setup keeps.
    F.Bind(QStringLiteral("miBackupIni"), {});
    F.Bind(QStringLiteral("miOpenUserFolder"), [] { miOpenUserFolderClick(); });
    F.Bind(QStringLiteral("miShowIniFileName"), [&F] { miShowIniFileNameClick(F); });
}
