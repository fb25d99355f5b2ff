#pragma once
// Reader of the S-parameter text file of the bilinear transform.
#include "common/complex_math.h"
#include <QString>
#include <QStringList>

struct TSParFile {
    bool Loaded = false;  // rows were read and closed by END
    QString Info;         // the *INFO= text
    QString ErrorText;    // the error box text when not loaded
    TArrD ff;             // Hz
    TArrS SS;
};

// Parses the lines of a file (any line ending already removed).
TSParFile ParseSParamLines(const QStringList& Lines);
// The file is read whole: a larger one (some hundred thousand rows, far past
// what a network analyser gives) is refused with the reason.
inline constexpr qint64 SParMaxFileBytes = qint64(4) << 20;

// Reads the file (Latin-1, any line ending) and parses it.
TSParFile ReadSParamFile(const QString& FileName);
