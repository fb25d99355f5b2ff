/*
 * Turns the raw bytes of one INI line into text and sorts that text into key line, header, or
 * comment and blank. The tests share TrimmedView, so they agree on what a leading blank is, and no
 * text is both a key line and a header, since SplitKeyLine turns away a leading '['. No state is
 * kept between calls.
 */
#include "platform/ini_text.h"
#include <QStringDecoder>

namespace ini_text {

QString DecodeLine(const QByteArray& Raw)
{
    // Plain ASCII, by far the most common line, needs no decoder.
    bool ascii = true;
    for (const char c : Raw)
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(Raw);
    // A fresh decoder would take a byte-order mark for the start of a text and drop it.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString s = utf8.decode(Raw);
    // One invalid sequence sends the whole line to Latin-1: a lone byte E9 then reads as 'é'.
    if (utf8.hasError())
        return QString::fromLatin1(Raw);
    return s;
}

QStringView TrimmedView(QStringView S)
{
    qsizetype b = 0, e = S.size();
    while (b < e && IsBlank(S[b]))
        ++b;
    while (e > b && IsBlank(S[e - 1]))
        --e;
    return S.mid(b, e - b);
}

bool SplitKeyLine(const QString& Text, QString& Key, QString& Value)
{
    const QStringView lead = TrimmedView(Text);
    if (lead.startsWith(QLatin1Char(';')) || lead.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype eq = Text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    const QStringView key = TrimmedView(QStringView(Text).left(eq));
    if (key.isEmpty())
        return false;
    // Key and Value are written only on success: " a = b=c" gives "a" and " b=c".
    Key = key.toString();
    Value = Text.mid(eq + 1);
    return true;
}

bool HeaderName(const QString& Text, QString& Name)
{
    const QStringView t = TrimmedView(Text);
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close <= 0)
        return false;
    Name = TrimmedView(t.mid(1, close - 1)).toString();
    return true;
}

bool IsCommentOrBlank(QStringView Text)
{
    const QStringView t = TrimmedView(Text);
    return t.isEmpty() || t.startsWith(QLatin1Char(';'));
}

} // namespace ini_text
