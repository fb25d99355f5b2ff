#pragma once
// The results text file that the model can replay row by row (the File source).
#include "simulator/device_model.h"
#include <QStringList>

// Reads the lines of a results file into Rows. False with ErrText (the text of the
// error box) when the file has fewer than 2 lines or a header is not one of the two
// known ones; the rows read before a bad header stay.
bool ParseResultsText(const QStringList& Lines, std::vector<TFileResults>& Rows, QString& ErrText);
