#pragma once
// How a DDE service and topic are found: names compare without regard to case,
// and each service + topic pair owns one local socket in the user's runtime
// folder.
#include <QString>

// The service name of a program: its executable's file name without folder and
// without a trailing ".exe".
QString DdeServiceNameOf(const QString& executablePath);
// The service name of the running program.
QString DdeDefaultServiceName();

// True when two service, topic or item names denote the same thing.
bool DdeSameName(const QString& a, const QString& b);
// The key under which a name is stored and compared.
QString DdeNameKey(const QString& name);

// The folder that holds the sockets (and the single-instance lock):
// $XDG_RUNTIME_DIR when it is a private folder of this user, else a private
// folder under the temporary folder. Private means a real folder, not a link,
// owned by this user with mode 0700; when something else holds the usual name
// there, a folder of a unique name made for the purpose is used instead. Empty
// (with Error set) when no such folder can be had.
QString DdeSocketFolder(QString* error = nullptr);
// The full socket path of a service + topic pair (empty when no folder is
// available). Names that are equal without regard to case give the same path.
QString DdeSocketPath(const QString& service, const QString& topic, QString* error = nullptr);
