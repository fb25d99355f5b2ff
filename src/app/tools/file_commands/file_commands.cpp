/*
 * Keeps the File menu's captions and check marks in step with the settings and carries out its
 * smaller commands. RegisterFileCommands makes the radio groups, binds the items and refreshes the
 * menus each time they are about to show, so nothing has to update them when a setting changes
 * elsewhere. Folders are opened through TScopedFolderOpener, which passes them to the newest
 * living opener or else to the desktop.
 */
#include "app/tools/file_commands/file_commands.h"
#include "app/main_roles.h"
#include "device/build_profile.h"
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
// The newest living opener. Each one remembers its predecessor, so together they form a stack with
// this pointer at its top.
TScopedFolderOpener* CurrentFolderOpener = nullptr;
}

TScopedFolderOpener::TScopedFolderOpener(std::function<bool(const QUrl&)> Opener)
    : opener_(std::move(Opener)), previous_(CurrentFolderOpener)
{
    CurrentFolderOpener = this;
}

// Openers must be destroyed in the reverse order of their making, as scoped objects are; otherwise
// this would restore the wrong one.
TScopedFolderOpener::~TScopedFolderOpener() { CurrentFolderOpener = previous_; }

bool TScopedFolderOpener::Open(const QUrl& Url)
{
    return CurrentFolderOpener ? CurrentFolderOpener->opener_(Url) : QDesktopServices::openUrl(Url);
}

namespace {

// By PicTyp and by PicArea.
const std::array<const char*, 4> PicTypNames = {"BMP", "GIF", "JPG", "PNG"};
const std::array<const char*, 2> PicAreaNames = {"Main", "Plot"};
// Parallel to PicAreaNames: both are indexed by PicArea and must keep the same order.
const std::array<const char*, 2> PicAreaItems = {"miPicAreaMain", "miPicAreaPlot"};

// The File menu's submenus are known by the object names of their menu actions.
void SetText(QAction* A, const QString& Text)
{
    if (A) A->setText(Text);
}

void SetChecked(const TMainItems& Items, const QString& Name, bool On)
{
    if (QAction* a = Items.Item(Name)) a->setChecked(On);
}

// The items of one submenu become one radio group.
void MakeRadioGroup(const TMainItems& Items, QObject& Owner, const QStringList& Names)
{
    // The group belongs to Owner and is exclusive by default, so checking one item unchecks the
    // others.
    auto* group = new QActionGroup(&Owner);
    for (const QString& n : Names)
        if (QAction* a = Items.Item(n)) {
            // Must come before any setChecked, which has no effect on an action that is not
            // checkable.
            a->setCheckable(true);
            group->addAction(a);
        }
}

} // namespace

void UpdateFileMenuCaptions(const TMainItems& Items, const TSharedSettings& Settings)
{
    // The clamped copies keep the array indexes valid: a PicTyp of 7 is shown as 3, PNG, while the
    // setting itself stays 7.
    const int typ = Clamp(0, Settings.PicTyp, 3);
    const int area = Clamp(0, Settings.PicArea, 1);
    SetText(Items.Item(QStringLiteral("miPicTyp")),
            QStringLiteral("Picture type  (") + PicTypNames[size_t(typ)] + QLatin1Char(')'));
    // The item names are built from the type names, "miPicTyp" and "GIF" giving "miPicTypGIF", so
    // renaming either side breaks the link.
    for (size_t i = 0; i < PicTypNames.size(); ++i)
        SetChecked(Items, QStringLiteral("miPicTyp") + PicTypNames[i], int(i) == typ);
    for (size_t i = 0; i < PicAreaItems.size(); ++i) SetChecked(Items, PicAreaItems[i], int(i) == area);
    SetText(Items.Item(QStringLiteral("miPicArea")),
            QStringLiteral("Picture Area  (") + PicAreaNames[size_t(area)] + QLatin1Char(')'));
    // Every separator other than a point is shown as a comma, as in miSeparatorClick.
    SetText(Items.Item(QStringLiteral("miSeparator")),
            Settings.SeparForTxtSave == QLatin1Char('.') ? QStringLiteral("Separator (Point)")
                                                  : QStringLiteral("Separator (Comma)"));
    // The item's own check mark is the state here; no setting is consulted.
    if (QAction* b = Items.Item(QStringLiteral("miBackupIni")))
        b->setText(Format("Backup Ini File (%s)", {NoYesS[b->isChecked() ? 1 : 0]}));
}

void miSeparatorClick(const TMainItems& Items, const TSharedSettings& Settings)
{
    const bool point = Settings.SeparForTxtSave == QLatin1Char('.');
    SetChecked(Items, QStringLiteral("miSeparPoint"), point);
    SetChecked(Items, QStringLiteral("miSeparComma"), !point);
}

void TriggerOpenUserFolder(const TMainItems& Items)
{
    if (QAction* a = Items.Item(QStringLiteral("miOpenUserFolder"))) a->trigger();
}

void miOpenUserFolderClick()
{
    const QUrl url = QUrl::fromLocalFile(UserDir);
    const bool ok = TScopedFolderOpener::Open(url);
    if (!ok)
        ErrorBox(QString(), QStringLiteral("The user folder\r\n   ") + UserDir + QStringLiteral("\r\ncould not be opened."));
}

void miShowIniFileNameClick(const TBuildProfile& Profile)
{
    const QString text = QStringLiteral("ZelSoft Ini File for this app (") + ExeName() + QStringLiteral("):")
                         + QStringLiteral("\r\n") + GetAutoIniFilePath(Profile) + QStringLiteral("\r\n\r\n")
                         + QStringLiteral("Open User Folder?");
    // Button 0 is Yes.
    if (CurrentPrompts().MessageDlg(QString(), text, MsgKind::Information, {BtnYes, BtnNo}, 0) == 0)
        miOpenUserFolderClick();
}

void RegisterFileCommands(TMainItems& Items, TSharedSettings& Settings, QObject& Owner, const TBuildProfile& Profile)
{
    // The order within a group does not matter, because the marks are set by name and not by
    // position.
    MakeRadioGroup(Items, Owner, {QStringLiteral("miPicTypBMP"), QStringLiteral("miPicTypPNG"),
                                  QStringLiteral("miPicTypGIF"), QStringLiteral("miPicTypJPG")});
    MakeRadioGroup(Items, Owner, {QStringLiteral("miPicAreaMain"), QStringLiteral("miPicAreaPlot")});
    MakeRadioGroup(Items, Owner, {QStringLiteral("miSeparPoint"), QStringLiteral("miSeparComma")});
    // Owner is the context object, so the connection ends with it. Items and Settings are held by
    // reference and must live as long as Owner.
    if (QMenu* file = Items.Menu(QStringLiteral("mFile")))
        QObject::connect(file, &QMenu::aboutToShow, &Owner, [&Items, &Settings] { UpdateFileMenuCaptions(Items, Settings); });
    if (QAction* sep = Items.Item(QStringLiteral("miSeparator")); sep && sep->menu())
        QObject::connect(sep->menu(), &QMenu::aboutToShow, &Owner, [&Items, &Settings] { miSeparatorClick(Items, Settings); });

    // Only the setting changes here; the radio group moves the mark, and the File menu's caption
    // follows when it next opens.
    Items.Bind(QStringLiteral("miSeparPoint"), [&Settings] { Settings.SeparForTxtSave = QLatin1Char('.'); });
    Items.Bind(QStringLiteral("miSeparComma"), [&Settings] { Settings.SeparForTxtSave = QLatin1Char(','); });
    // A checkable item: its own trigger toggles the mark, which the setup keeps.
    Items.Bind(QStringLiteral("miBackupIni"), {});
    Items.Bind(QStringLiteral("miOpenUserFolder"), [] { miOpenUserFolderClick(); });
    // Profile is captured by reference and must outlive the binding.
    Items.Bind(QStringLiteral("miShowIniFileName"), [&Profile] { miShowIniFileNameClick(Profile); });
}
