#include "platform/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <charconv>
#include <cmath>
#include <string>

namespace {

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Text of one line: UTF-8 when the bytes are valid UTF-8, else Latin-1, so that
// old files written in a single-byte code page still read sensibly.
// A fresh decoder would take a byte-order mark for the start of a text and drop
// it; a line is not a file, so the mark is kept as a character.
QString DecodeLine(const QByteArray& raw)
{
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString s = utf8.decode(raw);
    if (utf8.hasError())
        return QString::fromLatin1(raw);
    return s;
}

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString TrimBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// Integer text as the class library reads it: optional sign, then decimal
// digits, or "0x"/"$" and up to 8 hexadecimal digits (a 32-bit pattern).
bool ParseInt32(const QString& text, int32_t& out)
{
    const QString s = TrimBlanks(text);
    qsizetype i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        neg = s[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == QLatin1Char('0')
               && (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i >= s.size())
        return false;
    uint64_t mag = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const int d = c >= '0' && c <= '9' ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
        if (d >= base)
            return false;
        mag = mag * uint64_t(base) + uint64_t(d);
        if (mag > 0xFFFFFFFFull)
            return false;
    }
    if (base == 16) {
        const uint32_t bits = neg ? uint32_t(0) - uint32_t(mag) : uint32_t(mag);
        out = int32_t(bits);
        return true;
    }
    const int64_t v = neg ? -int64_t(mag) : int64_t(mag);
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    out = int32_t(v);
    return true;
}

QString NoLineBreaks(QString s)
{
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// The fewest digits that read back to the same double, written out in full
// between 1e-5 and 1e15 (a person may edit these files) and with an exponent
// beyond: 100000 gives "100000", 0.1 gives "0.1", 1e20 gives "1e+20".
QString ShortestFloatText(double v)
{
    char buf[64];
    if (!std::isfinite(v)) {
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        return QString::fromLatin1(buf, r.ptr - buf);
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string sci(buf, r.ptr);
    const auto ePos = sci.find('e');
    const int exp = std::stoi(sci.substr(ePos + 1));
    if (exp < -5 || exp >= 15)
        return QString::fromStdString(sci);
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (c >= '0' && c <= '9')
            digits += c;
    std::string out = std::signbit(v) ? "-" : "";
    const int point = exp + 1;   // digits before the decimal point
    if (point <= 0) {
        out += "0." + std::string(size_t(-point), '0') + digits;
    } else if (size_t(point) >= digits.size()) {
        out += digits + std::string(size_t(point) - digits.size(), '0');
    } else {
        out += digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
    }
    return QString::fromStdString(out);
}

bool IsBlankLine(const QString& s)
{
    return TrimBlanks(s).isEmpty();
}

} // namespace

TIniFile::TIniFile(const QString& FileName) : fileName_(FileName)
{
    Load();
}

TIniFile::~TIniFile()
{
    if (dirty_)
        UpdateFile();   // nowhere to report a failure here
}

void TIniFile::Load()
{
    preamble_.clear();
    blocks_.clear();
    dirty_ = false;
    loadFailed_ = false;
    if (fileName_.isEmpty() || !QFileInfo::exists(fileName_))
        return;
    QFile f(fileName_);
    if (!f.open(QIODevice::ReadOnly)) {
        loadFailed_ = true;
        lastError_ = QStringLiteral("Cannot read \"%1\": %2").arg(fileName_, f.errorString());
        return;
    }
    Parse(f.readAll());
}

void TIniFile::Parse(const QByteArray& data)
{
    qsizetype start = 0;
    bool first = true;
    const qsizetype n = data.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && data[end] != '\r' && data[end] != '\n')
            ++end;
        Line line = MakeLine(data.mid(start, end - start), first);
        first = false;
        if (end < n && data[end] == '\r' && end + 1 < n && data[end + 1] == '\n')
            start = end + 2;
        else
            start = end + 1;

        // A header needs its closing bracket; "[name" alone is kept as a plain
        // line, so the entries after it stay in the section they were in.
        const QString t = TrimBlanks(line.text);
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        if (!line.isKey && t.startsWith(QLatin1Char('[')) && close > 0) {
            Block b;
            b.name = TrimBlanks(t.mid(1, close - 1));
            b.header = std::move(line);
            blocks_.push_back(std::move(b));
        } else if (blocks_.empty()) {
            preamble_.push_back(std::move(line));
        } else {
            blocks_.back().lines.push_back(std::move(line));
        }
    }
}

TIniFile::Line TIniFile::MakeLine(const QByteArray& raw, bool first)
{
    Line l;
    l.raw = raw;
    // Only the file's first line may start with a byte-order mark; it is cut from
    // the bytes, so a first line in Latin-1 loses it too.
    const bool bom = first && raw.startsWith("\xEF\xBB\xBF");
    const QString t = DecodeLine(bom ? raw.mid(3) : raw);
    l.text = t;
    const QString lead = TrimBlanks(t);
    if (lead.startsWith(QLatin1Char(';')) || lead.startsWith(QLatin1Char('[')))
        return l;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return l;
    const QString key = TrimBlanks(t.left(eq));
    if (key.isEmpty())
        return l;
    l.isKey = true;
    l.key = key;
    l.value = t.mid(eq + 1);
    return l;
}

TIniFile::Line TIniFile::MakeKeyLine(const QString& key, const QString& value)
{
    Line l;
    l.changed = true;
    l.isKey = true;
    l.key = key;
    l.value = value;
    l.text = key + QLatin1Char('=') + value;
    return l;
}

TIniFile::Line TIniFile::MakeTextLine(const QString& text)
{
    Line l;
    l.changed = true;
    l.text = text;
    return l;
}

const TIniFile::Line* TIniFile::FindKey(const QString& Section, const QString& Ident) const
{
    const QString sec = TrimBlanks(Section), key = TrimBlanks(Ident);
    for (const Block& b : blocks_) {
        if (!SameName(b.name, sec))
            continue;
        for (const Line& l : b.lines)
            if (l.isKey && SameName(l.key, key))
                return &l;
    }
    return nullptr;
}

QString TIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const
{
    const Line* l = FindKey(Section, Ident);
    return l ? l->value : Default;
}

int32_t TIniFile::ReadInteger(const QString& Section, const QString& Ident, int32_t Default) const
{
    const Line* l = FindKey(Section, Ident);
    int32_t v = 0;
    return l && ParseInt32(l->value, v) ? v : Default;
}

bool TIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) const
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString& Section, const QString& Ident, double Default) const
{
    const Line* l = FindKey(Section, Ident);
    if (!l)
        return Default;
    QString s = TrimBlanks(l->value);
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    const QByteArray a = s.toLatin1();
    double v = 0;
    const char* b = a.constData();
    const char* e = b + a.size();
    if (b != e && *b == '+')
        ++b;   // from_chars takes no '+'
    const auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc() || r.ptr != e || b == e || !std::isfinite(v))
        return Default;
    return v;
}

bool TIniFile::CheckSectionName(const QString& Section)
{
    const QString s = TrimBlanks(Section);
    if (s.isEmpty() || s.contains(QLatin1Char(']')) || s.contains(QLatin1Char('\r'))
        || s.contains(QLatin1Char('\n'))) {
        lastError_ = QStringLiteral("Invalid section name \"%1\"").arg(Section);
        return false;
    }
    return true;
}

bool TIniFile::CheckKeyName(const QString& Ident)
{
    const QString k = TrimBlanks(Ident);
    if (k.isEmpty() || k.contains(QLatin1Char('=')) || k.contains(QLatin1Char('\r'))
        || k.contains(QLatin1Char('\n')) || k.startsWith(QLatin1Char('['))
        || k.startsWith(QLatin1Char(';')) || k.startsWith(QChar(0xFEFF))) {
        lastError_ = QStringLiteral("Invalid key name \"%1\"").arg(Ident);
        return false;
    }
    return true;
}

void TIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    if (!CheckSectionName(Section) || !CheckKeyName(Ident))
        return;
    const QString sec = TrimBlanks(Section), key = TrimBlanks(Ident);
    const QString value = NoLineBreaks(Value);
    Block* firstBlock = nullptr;
    for (Block& b : blocks_) {
        if (!SameName(b.name, sec))
            continue;
        if (!firstBlock)
            firstBlock = &b;
        for (Line& l : b.lines) {
            if (l.isKey && SameName(l.key, key)) {
                if (l.value != value) {   // an unchanged value keeps its line as it was
                    l = MakeKeyLine(l.key, value);
                    dirty_ = true;
                }
                return;
            }
        }
    }
    if (!firstBlock) {
        // A new section goes at the end, set off by an empty line.
        std::vector<Line>& last = blocks_.empty() ? preamble_ : blocks_.back().lines;
        const bool needGap = !blocks_.empty() ? (last.empty() || !IsBlankLine(last.back().text))
                                              : (!last.empty() && !IsBlankLine(last.back().text));
        if (needGap)
            last.push_back(MakeTextLine(QString()));
        Block b;
        b.name = sec;
        b.header = MakeTextLine(QLatin1Char('[') + sec + QLatin1Char(']'));
        blocks_.push_back(std::move(b));
        firstBlock = &blocks_.back();
    }
    // A new key goes after the last non-empty line of the section's first block.
    auto& lines = firstBlock->lines;
    auto pos = lines.end();
    while (pos != lines.begin() && IsBlankLine((pos - 1)->text))
        --pos;
    // Blanks after the key are part of some files' layout (scenario rows put a
    // TAB there), so a new line keeps them; lookups still use the trimmed key.
    Line l = MakeKeyLine(key, value);
    l.text = key + Ident.mid(Ident.indexOf(key) + key.size()) + QLatin1Char('=') + value;
    lines.insert(pos, std::move(l));
    dirty_ = true;
}

void TIniFile::WriteInteger(const QString& Section, const QString& Ident, int32_t Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

void TIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString& Section, const QString& Ident, double Value)
{
    WriteString(Section, Ident, ShortestFloatText(Value));
}

bool TIniFile::SectionExists(const QString& Section) const
{
    QStringList keys;
    ReadSection(Section, keys);
    return !keys.isEmpty();
}

bool TIniFile::ValueExists(const QString& Section, const QString& Ident) const
{
    return FindKey(Section, Ident) != nullptr;
}

void TIniFile::ReadSection(const QString& Section, QStringList& Strings) const
{
    Strings.clear();
    const QString sec = TrimBlanks(Section);
    for (const Block& b : blocks_) {
        if (!SameName(b.name, sec))
            continue;
        for (const Line& l : b.lines)
            if (l.isKey && !Strings.contains(l.key, Qt::CaseInsensitive))
                Strings.append(l.key);
    }
}

void TIniFile::ReadSections(QStringList& Strings) const
{
    Strings.clear();
    for (const Block& b : blocks_)
        if (!Strings.contains(b.name, Qt::CaseInsensitive))
            Strings.append(b.name);
}

void TIniFile::ReadSectionValues(const QString& Section, QStringList& Strings) const
{
    QStringList keys;
    ReadSection(Section, keys);
    Strings.clear();
    for (const QString& k : keys)
        Strings.append(k + QLatin1Char('=') + FindKey(Section, k)->value);
}

void TIniFile::EraseSection(const QString& Section)
{
    const QString sec = TrimBlanks(Section);
    const auto before = blocks_.size();
    std::erase_if(blocks_, [&](const Block& b) { return SameName(b.name, sec); });
    if (blocks_.size() != before)
        dirty_ = true;
}

void TIniFile::DeleteKey(const QString& Section, const QString& Ident)
{
    const QString sec = TrimBlanks(Section), key = TrimBlanks(Ident);
    for (Block& b : blocks_) {
        if (!SameName(b.name, sec))
            continue;
        const auto n = std::erase_if(b.lines, [&](const Line& l) {
            return l.isKey && SameName(l.key, key);
        });
        if (n)
            dirty_ = true;
    }
}

QByteArray TIniFile::Serialize() const
{
    QByteArray out;
    auto put = [&out](const Line& l) {
        out += l.changed ? l.text.toUtf8() : l.raw;
        out += "\r\n";
    };
    for (const Line& l : preamble_)
        put(l);
    for (const Block& b : blocks_) {
        put(b.header);
        for (const Line& l : b.lines)
            put(l);
    }
    return out;
}

bool TIniFile::UpdateFile()
{
    if (!dirty_)
        return true;
    if (loadFailed_) {
        // Writing now would replace a file we never saw with our few changes.
        lastError_ = QStringLiteral("\"%1\" could not be read and is not overwritten").arg(fileName_);
        return false;
    }
    QSaveFile f(fileName_);
    if (fileName_.isEmpty() || !f.open(QIODevice::WriteOnly)) {
        lastError_ = QStringLiteral("Cannot write \"%1\": %2").arg(fileName_, f.errorString());
        return false;
    }
    const QByteArray data = Serialize();
    if (f.write(data) != data.size() || !f.commit()) {
        lastError_ = QStringLiteral("Cannot write \"%1\": %2").arg(fileName_, f.errorString());
        return false;
    }
    dirty_ = false;
    lastError_.clear();
    return true;
}

void TIniFile::DiscardChanges()
{
    Load();
}

QStringList TIniFile::ReadRawLines() const
{
    QStringList out;
    for (const Line& l : preamble_)
        out.append(l.text);
    for (const Block& b : blocks_) {
        out.append(b.header.text);
        for (const Line& l : b.lines)
            out.append(l.text);
    }
    return out;
}
