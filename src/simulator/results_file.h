#pragma once
// The results text file that the model can replay row by row (the File source).
#include "simulator/device_model.h"
#include <QStringList>

// A results file is read whole: past this it is refused with the reason. A
// sweep has at most 20001 points, some 3 MB of results lines.
inline constexpr qint64 ResultsFileMaxBytes = qint64(8) << 20;

// Reads the lines of a results file into Rows. False with ErrText (the text of the
// error box) when the file has fewer than 2 lines or a header is not one of the two
// known ones; the rows read before a bad header stay.
bool ParseResultsText(const QStringList& Lines, std::vector<TFileResults>& Rows, QString& ErrText);

// Reads the results file at Path into Rows (ParseResultsText). A file that
// cannot be read, or is larger than ResultsFileMaxBytes, changes nothing: false
// with ErrText naming the path and the system's reason.
bool ReadResultsFile(const QString& Path, std::vector<TFileResults>& Rows, QString& ErrText);
