#pragma once
// The readable block of the analyzer and tuner setup written into saved results and
// logs.
#include <QString>
#include <QTextStream>

// The block as CR LF terminated lines.
QString StampText();
// Writes StampText into an open text stream; a write error is cleared, not reported,
// as the block is a courtesy to the reader of the file.
void WriteStamp(QTextStream& F);
