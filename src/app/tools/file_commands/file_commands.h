#pragma once
// The smaller commands of the "&File" menu and the check marks of "&View": the
// captions the File menu shows when it opens, the decimal separator of saved
// results, the backup switch, and the setup-file and user-folder commands.
#include <QUrl>
#include <functional>

class TMainWindow;

// Opens a folder in the desktop's file manager; true when it was handed over.
// Empty: QDesktopServices::openUrl. Tests put their own here.
extern std::function<bool(const QUrl&)> FolderOpener;

// The captions and checks of "Picture Type", "Picture Area", "Separator" and
// "Backup Ini File" from the window's current values.
void UpdateFileMenuCaptions(TMainWindow& F);
// The radio check of "Point" / "Comma" from SeparForTxtSave.
void miSeparatorClick(TMainWindow& F);
// The user folder in the file manager; a failure is reported.
void miOpenUserFolderClick();
// The setup file's path, with the offer to open the user folder.
void miShowIniFileNameClick(TMainWindow& F);

void RegisterFileCommands(TMainWindow& F);
