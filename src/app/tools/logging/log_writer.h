#pragma once
// The log file the logging window's records go to: the header, one line per
// logged record and the closing block, each write opening the file for
// appending and closing it again.
#include "app/tools/logging/log_form.h"

struct TBuildProfile;

// The data line of the record Res.
QString GetLogString(const TLogForm& L, const TZresults& Res);
// The closing block (rtEnd or rtIllegalEnd).
QString LogClosingText(const TLogForm& L, TRecordType Rt);
// One write of kind Rt into L's file (Res: the record of an rtData write). A file that cannot be opened, written or
// closed ends logging illegally and is reported; nothing escapes to the caller.
void PisDoLogSuboru(TLogForm& L, TRecordType Rt, const TZresults* Res);
// The window manager's kind "Data Logging" and its View item.
void RegisterLoggingFamily(const TToolHost& Host);
