#pragma once
// The version text of the running program, as its caption shows it.
#include <QString>

// The program's file version ("1.0.0.0" style); empty when none was built in.
QString ReadOwnFileVersion();
