#pragma once
// The "Co&mmun" menu: the captions it shows when it opens, the results format
// of the serial link, the DDE server's delimiter and interval, and the COM-port
// item that the serial programs' starter binds (the CAN programs' bus dialog is
// their starter's own).
#include <functional>

class QObject;
class TDdePublisher;
class TMainItems;
class TZmWin;
struct TBuildProfile;

// Binds "miFormatBinary", "miFormatAscii", the four delimiter items and
// "miDdeWait", and captions the menu's items each time it opens.
// Owner: the main window, which keeps the radio groups and the menu updates.
// Device: whose results format the captions show.
void RegisterCommunCommands(TMainItems& Items, TDdePublisher& Dde, QObject& Owner, const TBuildProfile& Profile,
                            const TZmWin& Device);

// What "&COM Port..." needs of the serial link: run its COM-port dialog
// (returns the dialog's modal result, 1 for a working setting) and the
// 0-based index of the port in use.
struct TComPortItem {
    std::function<int()> RunDialog;
    std::function<int()> PortIndex;
};
// Binds "miComPort" (a warning follows a dialog that did not end with a working
// setting) and shows the port in its caption when the menu opens.
void BindComPortItem(TMainItems& Items, TComPortItem Port);
