#pragma once
// Lets GoogleTest show a QString as its text in failure messages.
#include <QString>
#include <ostream>

inline void PrintTo(const QString& S, std::ostream* Os) { *Os << '"' << S.toStdString() << '"'; }
