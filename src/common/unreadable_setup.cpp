/*
 * Warns in a message box, naming the setup file and its read error, when the file could not be
 * read, and returns whether it did; a readable file passes without a box.
 */
#include "common/unreadable_setup.h"
#include "common/prompts.h"
#include "platform/ini_file.h"

bool TellUnreadableSetup(const TIniFile& Ini)
{
    if (!Ini.ReadFailed()) return false;
    CurrentPrompts().MessageDlg(QString(),
                                QStringLiteral("The setup file\r\n   ") + Ini.FileName()
                                    + QStringLiteral("\r\ncould not be read: ") + Ini.ReadError()
                                    + QStringLiteral("\r\nThe program starts with its default settings "
                                                     "and leaves the file as it is."),
                                MsgKind::Warning, {BtnOK}, 0);
    return true;
}
