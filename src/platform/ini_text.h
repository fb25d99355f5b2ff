#pragma once
// How a line of an INI file reads, shared by the INI document and the reader
// that streams a file: the text of its bytes, blanks, keys and headers.
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace ini_text {

// Text of one line: UTF-8 when the bytes are valid UTF-8, else Latin-1, so that
// old files written in a single-byte code page still read sensibly. A byte-order
// mark is kept as a character (a line is not a file).
QString DecodeLine(const QByteArray& Raw);

// Blanks are spaces and TABs.
inline bool IsBlank(QChar C) { return C == QLatin1Char(' ') || C == QLatin1Char('\t'); }
QStringView TrimmedView(QStringView S);

// A key line: its first non-blank character is neither ';' nor '[', and a
// non-empty key (trimmed) stands before its first '='. Value: everything after
// that '=', as it stands.
bool SplitKeyLine(const QString& Text, QString& Key, QString& Value);
// A header: a line that is no key line, starts with '[' (after blanks) and
// holds a ']'; Name: the text between '[' and the first ']', trimmed (empty for
// "[]", a block that no section name reaches).
bool HeaderName(const QString& Text, QString& Name);
// Blank lines and comments (first non-blank character ';').
bool IsCommentOrBlank(QStringView Text);

} // namespace ini_text
