#pragma once
// The smaller commands of the "&File" menu and the check marks of "&View": the
// captions the File menu shows when it opens, the decimal separator of saved
// results, the backup switch, and the setup-file and user-folder commands.
#include <QUrl>
#include <functional>

class QObject;
class TMainItems;
struct TBuildProfile;
struct TSharedSettings;

// While one of these lives, the folders that the commands below open go to its
// opener instead of the desktop's file manager (QDesktopServices::openUrl); the
// one made before it is back when it goes. Tests hold one, so that no test
// opens a real file manager and none leaves its opener to the next.
class TScopedFolderOpener {
public:
    // Opener answers true when the folder was handed over.
    explicit TScopedFolderOpener(std::function<bool(const QUrl&)> Opener);
    ~TScopedFolderOpener();
    TScopedFolderOpener(const TScopedFolderOpener&) = delete;
    TScopedFolderOpener& operator=(const TScopedFolderOpener&) = delete;

    // Opens Url with the newest opener, or the desktop's when none lives; true
    // when it was handed over.
    static bool Open(const QUrl& Url);

private:
    std::function<bool(const QUrl&)> opener_;
    TScopedFolderOpener* previous_;
};

// The captions and checks of "Picture Type", "Picture Area", "Separator" and
// "Backup Ini File" from the window's current values.
void UpdateFileMenuCaptions(const TMainItems& Items, const TSharedSettings& Settings);
// The radio check of "Point" / "Comma" from SeparForTxtSave.
void miSeparatorClick(const TMainItems& Items, const TSharedSettings& Settings);
// The user folder in the file manager; a failure is reported.
void miOpenUserFolderClick();
// What "Open User Folder" does, through its item, for the families that offer
// the folder after writing into it (nothing while the item is not bound).
void TriggerOpenUserFolder(const TMainItems& Items);
// The setup file's path, with the offer to open the user folder.
void miShowIniFileNameClick(const TBuildProfile& Profile);

// Owner: the main window, which keeps the radio groups.
void RegisterFileCommands(TMainItems& Items, TSharedSettings& Settings, QObject& Owner, const TBuildProfile& Profile);
