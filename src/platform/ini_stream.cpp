/*
 * Reads an INI file line by line from a block buffer, without holding the whole file. Next has
 * ReadRaw gather the bytes of one line, decodes them and lets Classify set the kind, key, value
 * and section. ReadRaw calls Fill whenever the buffer is used up. Open comes first, and a failed
 * open or read leaves its reason in why_.
 */
#include "platform/ini_stream.h"
#include "platform/ini_text.h"
#include <algorithm>

TOpenResult TIniStream::Open(const QString& FileName)
{
    file_.setFileName(FileName);
    return OpenRegularFile(file_, why_);
}

bool TIniStream::Fill()
{
    // End and failure both last: once either is set, the file is not read again.
    if (eof_ || failed_) return false;
    buf_.resize(ReadBlockSize);
    const qint64 n = file_.read(buf_.data(), ReadBlockSize);
    if (n < 0) {
        failed_ = true;
        why_ = file_.errorString();
        buf_.clear();
        return false;
    }
    buf_.resize(qsizetype(n));
    pos_ = 0;
    eof_ = n == 0;
    return !eof_;
}

bool TIniStream::ReadRaw(bool Skip)
{
    for (;;) {
        raw_.clear();
        bool any = false;        // a byte of this line (or its end) was taken
        bool keep = true;        // the line's bytes are kept
        bool lead = Skip;        // still looking for the first non-blank byte
        for (;;) {
            if (pos_ >= buf_.size() && !Fill()) {
                if (failed_) return false;
                // A last line without a line end still counts; a file ending in one yields no
                // extra empty line.
                if (!any) return false;
                break;
            }
            // Checked after the refill, since CR may end one block and its LF start the next.
            if (pendingCr_) {   // CR LF: the LF belongs to the line end before
                pendingCr_ = false;
                if (buf_[pos_] == '\n') {
                    ++pos_;
                    continue;
                }
            }
            const char* b = buf_.constData() + pos_;
            const char* e = buf_.constData() + buf_.size();
            const char* p = b;
            while (p < e && *p != '\r' && *p != '\n') ++p;
            if (lead) {
                for (const char* q = b; q < p && lead; ++q) {
                    if (*q == ' ' || *q == '\t') continue;
                    lead = false;
                    keep = *q == '[';
                }
            }
            if (keep && p > b) {
                // Bytes past limit_ are dropped but still consumed: with a limit of 10 and 8 held,
                // a run of 5 adds 2.
                const qsizetype room = limit_ < 0 ? p - b : std::max<qsizetype>(0, limit_ - raw_.size());
                raw_.append(b, std::min<qsizetype>(p - b, room));
            }
            any = true;
            pos_ += p - b;
            if (p < e) {
                pendingCr_ = *p == '\r';
                ++pos_;
                break;
            }
        }
        // While skipping, a blank line leaves both keep and lead set, hence the second test.
        if (keep && !(Skip && lead)) return true;
        // A blank line or one of another kind: passed over.
    }
}

bool TIniStream::Next()
{
    for (;;) {
        const bool skip = skipping_;
        if (!ReadRaw(skip)) return false;
        const bool bom = first_ && raw_.startsWith("\xEF\xBB\xBF");
        first_ = false;
        text_ = ini_text::DecodeLine(bom ? raw_.mid(3) : raw_);
        raw_.clear();
        Classify();
        // A line starting with '[' that is no header does not end the skipping.
        if (!skip || kind_ == Kind::Header) {
            skipping_ = false;
            return true;
        }
    }
}

void TIniStream::Classify()
{
    key_.clear();
    value_.clear();
    QString name;
    if (ini_text::SplitKeyLine(text_, key_, value_)) {
        kind_ = Kind::Key;
    } else if (ini_text::HeaderName(text_, name)) {
        kind_ = Kind::Header;
        section_ = name;
    } else {
        kind_ = ini_text::IsCommentOrBlank(text_) ? Kind::Blank : Kind::Other;
    }
}

QString TIniStream::LineAsRead() const
{
    // A key line is put together again from its parts.
    return kind_ == Kind::Key ? key_ + QLatin1Char('=') + value_ : text_;
}
