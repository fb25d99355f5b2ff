#include "platform/ini_file.h"

#include "platform/atomic_save.h"
#include "platform/file_reading.h"
#include "platform/ini_text.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <charconv>
#include <cmath>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using ini_text::DecodeLine;
using ini_text::IsBlank;
using ini_text::TrimmedView;

QString TrimBlanks(const QString& s)
{
    const QStringView v = TrimmedView(s);
    return v.size() == s.size() ? s : v.toString();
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
    return TrimmedView(s).isEmpty();
}

// The form in which names are looked up: trimmed, letter case folded.
QString NameKey(const QString& s)
{
    return TrimmedView(s).toString().toCaseFolded();
}

// What identifies the file on disk as it was read: a replaced or rewritten file
// differs in one of these.
struct DiskStamp {
    bool exists = false;
    qint64 size = 0, inode = 0, mtimeNs = 0;
    bool operator==(const DiskStamp&) const = default;
};

DiskStamp StampOf(const QString& path)
{
    DiskStamp d;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return d;
    d.exists = true;
    d.size = qint64(st.st_size);
    d.inode = qint64(st.st_ino);
    d.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return d;
}

struct Line {
    QByteArray raw;      // bytes as read, without the line end; used while !changed
    QString text;        // the line as text; for a key line as read, see TextOf
    bool bom = false;    // raw starts with the file's byte-order mark
    bool changed = false;
    bool isKey = false;
    QString key;         // trimmed, as spelt in the file
    QString value;
    bool first = false;  // the first line of its key in its section: the one that is read
};

struct Block {
    Line header;
    QString name;        // trimmed, as spelt in the file; empty: reached by no name
    QString nameKey;     // the name as looked up
    std::list<Line> lines;
};

Line MakeLine(const QByteArray& raw, bool first)
{
    Line l;
    l.raw = raw;
    // Only the file's first line may start with a byte-order mark; it is cut from
    // the bytes, so a first line in Latin-1 loses it too.
    l.bom = first && raw.startsWith("\xEF\xBB\xBF");
    QString t = DecodeLine(l.bom ? raw.mid(3) : raw);
    if (!ini_text::SplitKeyLine(t, l.key, l.value)) {
        l.text = std::move(t);
        return l;
    }
    // A key line keeps its parts only; its text is made again when asked for.
    l.isKey = true;
    return l;
}

QString TextOf(const Line& l)
{
    if (l.changed || !l.isKey)
        return l.text;
    return DecodeLine(l.bom ? l.raw.mid(3) : l.raw);
}

Line MakeKeyLine(const QString& key, const QString& value)
{
    Line l;
    l.changed = true;
    l.isKey = true;
    l.key = key;
    l.value = value;
    l.text = key + QLatin1Char('=') + value;
    return l;
}

Line MakeTextLine(const QString& text)
{
    Line l;
    l.changed = true;
    l.text = text;
    return l;
}

bool IsCommentOrBlank(const Line& l)
{
    return ini_text::IsCommentOrBlank(TextOf(l));
}

} // namespace

// The content of one file path, shared by every TIniFile on it. An index of
// each section's blocks and of the first line of each key spares every lookup
// a scan of the file.
struct TIniFile::Document {
    struct Section {
        std::vector<std::list<Block>::iterator> blocks;   // in file order
        int keyCount = 0;                                  // different keys
    };
    using KeyIndex = QHash<std::pair<QString, QString>, Line*>;   // (section, key) -> first line

    QString path;
    std::vector<Line> preamble;   // lines before the first section
    std::list<Block> blocks;
    QHash<QString, Section> sections;
    KeyIndex keys;
    bool dirty = false;
    bool written = false;         // something was written since the file was read
    bool loadFailed = false;      // the file exists but could not be read
    QString loadError;
    QString loadReason;           // the system's words for it
    DiskStamp stamp;

    void Load()
    {
        preamble.clear();
        blocks.clear();
        sections.clear();
        keys.clear();
        dirty = written = loadFailed = false;
        loadError.clear();
        loadReason.clear();
        stamp = StampOf(path);
        if (!stamp.exists)
            return;
        QFile f(path);
        QString why;
        if (const TOpenResult o = OpenRegularFile(f, why, IniMaxFileBytes); o != TOpenResult::Opened) {
            if (o == TOpenResult::Missing) stamp = DiskStamp();   // gone since it was looked at
            else Refuse(why);
            return;
        }
        const QByteArray data = f.readAll();
        // A file that breaks off while read is as unreadable as a closed one.
        if (f.error() != QFileDevice::NoError) {
            Refuse(f.errorString());
            return;
        }
        Parse(data);
    }

    void Refuse(const QString& Why)
    {
        loadFailed = true;
        loadReason = Why;
        loadError = QStringLiteral("Cannot read \"%1\": %2").arg(path, Why);
    }

    void Parse(const QByteArray& data)
    {
        keys.reserve(data.count('\n') + 1);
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
            QString name;
            if (!line.isKey && ini_text::HeaderName(line.text, name)) {
                Block b;
                b.name = std::move(name);
                b.nameKey = NameKey(b.name);
                b.header = std::move(line);
                blocks.push_back(std::move(b));
                IndexBlock(std::prev(blocks.end()));
            } else if (blocks.empty()) {
                preamble.push_back(std::move(line));
            } else {
                Block& b = blocks.back();
                b.lines.push_back(std::move(line));
                IndexLine(b, b.lines.back());
            }
        }
    }

    void IndexBlock(std::list<Block>::iterator b)
    {
        if (!b->name.isEmpty())
            sections[b->nameKey].blocks.push_back(b);
    }

    void IndexLine(const Block& b, Line& l)
    {
        if (!l.isKey || b.name.isEmpty())
            return;
        Line*& slot = keys[{b.nameKey, NameKey(l.key)}];
        if (slot)
            return;
        slot = &l;
        l.first = true;
        ++sections[b.nameKey].keyCount;
    }

    const Section* Find(const QString& Name) const
    {
        const auto it = sections.constFind(NameKey(Name));
        return it == sections.cend() ? nullptr : &*it;
    }

    Line* FindKey(const QString& Name, const QString& Ident) const
    {
        return keys.value({NameKey(Name), NameKey(Ident)}, nullptr);
    }

    // Visits the lines of every block of the section in file order.
    template <typename F>
    void ForEachLine(const QString& Name, F&& f) const
    {
        if (const Section* s = Find(Name))
            for (const auto& b : s->blocks)
                for (const Line& l : b->lines)
                    f(l);
    }

    QByteArray Serialize() const
    {
        QByteArray out;
        auto put = [&out](const Line& l) {
            out += l.changed ? l.text.toUtf8() : l.raw;
            out += "\r\n";
        };
        for (const Line& l : preamble)
            put(l);
        for (const Block& b : blocks) {
            put(b.header);
            for (const Line& l : b.lines)
                put(l);
        }
        return out;
    }
};

namespace {

std::mutex& RegistryMutex()
{
    static std::mutex m;
    return m;
}

} // namespace

std::shared_ptr<TIniFile::Document> TIniFile::Open(const QString& FileName)
{
    const QString path = FileName.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(FileName).absoluteFilePath());
    if (path.isEmpty()) {
        auto doc = std::make_shared<Document>();
        doc->Load();
        return doc;
    }
    static std::map<QString, std::weak_ptr<Document>> registry;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    for (auto it = registry.begin(); it != registry.end();)
        it = it->second.expired() ? registry.erase(it) : std::next(it);
    std::weak_ptr<Document>& slot = registry[path];
    if (auto doc = slot.lock()) {
        // A file replaced on disk meanwhile is read again, unless this program
        // has changes waiting for it.
        if (!doc->dirty && StampOf(path) != doc->stamp)
            doc->Load();
        return doc;
    }
    auto doc = std::make_shared<Document>();
    doc->path = path;
    doc->Load();
    slot = doc;
    return doc;
}

TIniFile::TIniFile(const QString& FileName) : fileName_(FileName), doc_(Open(FileName))
{
    lastError_ = doc_->loadError;
}

TIniFile::~TIniFile() = default;

bool TIniFile::FileExists() const
{
    return doc_->written || doc_->stamp.exists || (!fileName_.isEmpty() && QFileInfo::exists(fileName_));
}

bool TIniFile::Modified() const
{
    return doc_->dirty;
}

QString TIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const
{
    const Line* l = doc_->FindKey(Section, Ident);
    return l ? l->value : Default;
}

int32_t TIniFile::ReadInteger(const QString& Section, const QString& Ident, int32_t Default) const
{
    const Line* l = doc_->FindKey(Section, Ident);
    int32_t v = 0;
    return l && ParseInt32(l->value, v) ? v : Default;
}

bool TIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) const
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString& Section, const QString& Ident, double Default) const
{
    const Line* l = doc_->FindKey(Section, Ident);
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
    Document& d = *doc_;
    const QString sec = TrimBlanks(Section), key = TrimBlanks(Ident);
    const QString value = NoLineBreaks(Value);
    if (Line* l = d.FindKey(sec, key)) {
        if (l->value != value) {   // an unchanged value keeps its line as it was
            *l = MakeKeyLine(l->key, value);
            l->first = true;   // the line found is the one that is read
            d.dirty = d.written = true;
        }
        return;
    }
    const QString secKey = NameKey(sec);
    auto& index = d.sections[secKey];
    if (index.blocks.empty()) {
        // A new section goes at the end, set off by an empty line.
        const bool needGap = !d.blocks.empty()
                                 ? (d.blocks.back().lines.empty() || !IsBlankLine(TextOf(d.blocks.back().lines.back())))
                                 : (!d.preamble.empty() && !IsBlankLine(TextOf(d.preamble.back())));
        if (needGap) {
            if (d.blocks.empty())
                d.preamble.push_back(MakeTextLine(QString()));
            else
                d.blocks.back().lines.push_back(MakeTextLine(QString()));
        }
        Block b;
        b.name = sec;
        b.nameKey = secKey;
        b.header = MakeTextLine(QLatin1Char('[') + sec + QLatin1Char(']'));
        d.blocks.push_back(std::move(b));
        index.blocks.push_back(std::prev(d.blocks.end()));
    }
    // A new key goes after the last non-empty line of the section's first block.
    auto& lines = index.blocks.front()->lines;
    auto pos = lines.end();
    while (pos != lines.begin() && IsBlankLine(TextOf(*std::prev(pos))))
        --pos;
    // Blanks after the key are part of some files' layout (scenario rows put a
    // TAB there), so a new line keeps them; lookups still use the trimmed key.
    Line l = MakeKeyLine(key, value);
    l.text = key + Ident.mid(Ident.indexOf(key) + key.size()) + QLatin1Char('=') + value;
    l.first = true;
    const auto at = lines.insert(pos, std::move(l));
    d.keys.insert({secKey, NameKey(key)}, &*at);
    ++index.keyCount;
    d.dirty = d.written = true;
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
    const Document::Section* s = doc_->Find(Section);
    return s && s->keyCount > 0;
}

bool TIniFile::ValueExists(const QString& Section, const QString& Ident) const
{
    return doc_->FindKey(Section, Ident) != nullptr;
}

void TIniFile::ReadSection(const QString& Section, QStringList& Strings) const
{
    Strings.clear();
    doc_->ForEachLine(Section, [&](const Line& l) {
        if (l.isKey && l.first)
            Strings.append(l.key);
    });
}

void TIniFile::ReadSections(QStringList& Strings) const
{
    Strings.clear();
    for (auto b = doc_->blocks.begin(); b != doc_->blocks.end(); ++b) {
        if (b->name.isEmpty())
            continue;
        const Document::Section* s = doc_->Find(b->name);
        if (s && s->blocks.front() == b)
            Strings.append(b->name);
    }
}

void TIniFile::ReadSectionValues(const QString& Section, QStringList& Strings) const
{
    Strings.clear();
    doc_->ForEachLine(Section, [&](const Line& l) {
        if (l.isKey && l.first)
            Strings.append(l.key + QLatin1Char('=') + l.value);
    });
}

void TIniFile::ReadSectionLines(const QString& Section, QStringList& Strings) const
{
    Strings.clear();
    doc_->ForEachLine(Section, [&](const Line& l) {
        if (l.isKey) {
            if (l.first)
                Strings.append(l.key + QLatin1Char('=') + l.value);
        } else if (!IsCommentOrBlank(l)) {
            Strings.append(TextOf(l));
        }
    });
}

void TIniFile::EraseSection(const QString& Section)
{
    Document& d = *doc_;
    const auto it = d.sections.find(NameKey(Section));
    if (it == d.sections.end())
        return;
    const bool any = !it->blocks.empty();
    for (const auto& b : it->blocks) {
        for (const Line& l : b->lines)
            if (l.first)
                d.keys.remove({b->nameKey, NameKey(l.key)});
        d.blocks.erase(b);
    }
    d.sections.erase(it);
    if (any)
        d.dirty = d.written = true;
}

void TIniFile::DeleteKey(const QString& Section, const QString& Ident)
{
    Document& d = *doc_;
    const auto it = d.sections.find(NameKey(Section));
    if (it == d.sections.end())
        return;
    const QString key = NameKey(Ident);
    if (!d.keys.remove({it.key(), key}))
        return;
    --it->keyCount;
    for (const auto& b : it->blocks)
        b->lines.remove_if([&](const Line& l) { return l.isKey && NameKey(l.key) == key; });
    d.dirty = d.written = true;
}

bool TIniFile::UpdateFile()
{
    Document& d = *doc_;
    if (!d.dirty)
        return true;
    if (d.loadFailed) {
        // Writing now would replace a file we never saw with our few changes.
        lastError_ = QStringLiteral("\"%1\" could not be read and is not overwritten").arg(fileName_);
        return false;
    }
    QString why;
    const QByteArray bytes = d.Serialize();
    if (sizeLimit_ >= 0 && bytes.size() > sizeLimit_) {
        lastError_ = QStringLiteral("Cannot write \"%1\": %2").arg(fileName_, TooLargeToWriteText(sizeLimit_));
        return false;
    }
    if (fileName_.isEmpty() || !SaveFileAtomically(d.path, bytes, &why)) {
        lastError_ = QStringLiteral("Cannot write \"%1\": %2").arg(fileName_, why);
        return false;
    }
    d.dirty = false;
    d.stamp = StampOf(d.path);
    lastError_.clear();
    return true;
}

void TIniFile::Clear()
{
    Document& d = *doc_;
    d.preamble.clear();
    d.blocks.clear();
    d.sections.clear();
    d.keys.clear();
    d.loadFailed = false;
    d.loadError.clear();
    d.loadReason.clear();
    d.dirty = d.written = true;
    lastError_.clear();
}

bool TIniFile::ReadFailed() const
{
    return doc_->loadFailed;
}

QString TIniFile::ReadError() const
{
    return doc_->loadReason;
}

void TIniFile::DiscardChanges()
{
    doc_->Load();
    lastError_ = doc_->loadError;
}

QStringList TIniFile::ReadRawLines() const
{
    QStringList out;
    for (const Line& l : doc_->preamble)
        out.append(TextOf(l));
    for (const Block& b : doc_->blocks) {
        out.append(TextOf(b.header));
        for (const Line& l : b.lines)
            out.append(TextOf(l));
    }
    return out;
}
