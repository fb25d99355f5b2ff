/*
 * Converts a captured image to 24 bits and writes it in one of four formats, or puts it on the
 * clipboard. The format number indexes the extension and Qt format tables alike. GIF takes a
 * separate path through a palette image and the program's own writer, while the others are encoded
 * in memory by Qt.
 */
#include "app/tools/pictures/picture_files.h"
#include "common/files.h"
#include "platform/gif_writer.h"
#include "platform/atomic_save.h"
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QImageWriter>
#include <QMimeData>

namespace {
// The order must follow TPicTyp and match QtFormats, since the same number indexes both.
const char* const Exts[] = {"bmp", "gif", "jpg", "png"};
const char* const QtFormats[] = {"BMP", "GIF", "JPEG", "PNG"};

QByteArray Encoded(const QImage& Img, int32_t Typ)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, QtFormats[Typ]);
    // An empty array stands for failure, which SavePicture tests for.
    return w.write(Img) ? bytes : QByteArray();
}

bool SaveGifFile(const QImage& Img, const QString& Path, QString* Error)
{
    const QImage ix = Img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    TGifPicture p;
    p.Width = ix.width();
    p.Height = ix.height();
    // QImage pads its lines to 4 bytes: a width of 101 gives a stride of 104.
    p.Stride = int(ix.bytesPerLine());
    // Points into ix's own memory, so ix has to live until SaveGif returns.
    p.Indexes = ix.constBits();
    for (QRgb c : ix.colorTable()) p.Palette.push_back(uint32_t(c));
    return SaveGif(p, Path, Error);
}
} // namespace

QString PicTypExt(int32_t Typ) { return QString::fromLatin1(Exts[Typ < 0 || Typ > 3 ? 1 : Typ]); }

int32_t PicTypOfName(const QString& FileName)
{
    // Dropping the folder first keeps a dot in a directory name from being taken for the
    // extension. "plot.v2.PNG" gives "png", format 3.
    const QString name = QFileInfo(FileName).fileName();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot < 0) return -1;
    const QString ext = name.mid(dot + 1).toLower();
    for (int32_t t = 0; t < 4; ++t)
        if (ext == QLatin1String(Exts[t])) return t;
    return -1;
}

int32_t ResolvePicName(QString& FileName, int32_t FilterTyp)
{
    const int32_t t = PicTypOfName(FileName);
    if (t >= 0) return t;
    // A filter outside 0..3, say 7, counts as GIF, the same fallback as in PicTypExt.
    const int32_t f = FilterTyp < 0 || FilterTyp > 3 ? int32_t(ptGif) : FilterTyp;
    FileName = ChangeExtTo(FileName, PicTypExt(f));
    return f;
}

QImage To24Bit(const QImage& Img) { return Img.convertToFormat(QImage::Format_RGB888); }

bool SavePicture(const QImage& Img, int32_t Typ, const QString& Path, QString* Error)
{
    const QImage pic = To24Bit(Img);
    if (Typ == ptGif) return SaveGifFile(pic, Path, Error);
    // Encoding comes before any file access, so a failure here leaves an existing file at Path
    // untouched.
    const QByteArray bytes = Encoded(pic, Typ);
    if (bytes.isEmpty()) {
        if (Error) *Error = QStringLiteral("the picture could not be encoded");
        return false;
    }
    return SaveFileAtomically(Path, bytes, Error);
}

void PictureToClipboard(const QImage& Img, int32_t Typ)
{
    const QImage pic = To24Bit(Img);
    auto* mime = new QMimeData;
    mime->setImageData(pic);
    if (Typ == ptJpg) mime->setData(QStringLiteral("image/jpeg"), Encoded(pic, ptJpg));
    if (Typ == ptPng) mime->setData(QStringLiteral("image/png"), Encoded(pic, ptPng));
    // The clipboard takes ownership of mime, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(mime);
}
