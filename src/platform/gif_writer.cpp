/*
 * Encodes the whole picture into memory and passes the bytes to the atomic save only if every
 * giflib step succeeded, so a failed encoding never touches the path. In the encoder, ok turns
 * false at the first failure and the remaining steps are skipped, but the handle and the colour
 * map are still released.
 */
#include "platform/gif_writer.h"
#include <QByteArray>
#include "platform/atomic_save.h"
#include <gif_lib.h>

namespace {

int AppendToBuffer(GifFileType* Gif, const GifByteType* Data, int Len)
{
    static_cast<QByteArray*>(Gif->UserData)->append(reinterpret_cast<const char*>(Data), Len);
    // giflib takes any count other than Len as a failed write.
    return Len;
}

bool Encode(const TGifPicture& Pic, QByteArray& Out, QString& Why)
{
    int err = 0;
    GifFileType* gif = EGifOpen(&Out, AppendToBuffer, &err);
    if (!gif) {
        Why = QString::fromLatin1(GifErrorString(err));
        return false;
    }
    // giflib wants a power-of-two palette: the unused entries stay black.
    std::vector<GifColorType> colours(256, GifColorType{0, 0, 0});
    for (size_t i = 0; i < Pic.Palette.size() && i < 256; ++i) {
        const uint32_t c = Pic.Palette[i];
        // 0x112233 gives red 0x11, green 0x22 and blue 0x33; each cast keeps only the low byte.
        colours[i] = GifColorType{GifByteType(c >> 16), GifByteType(c >> 8), GifByteType(c)};
    }
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    bool ok = map && EGifPutScreenDesc(gif, Pic.Width, Pic.Height, 8, 0, map) == GIF_OK
              && EGifPutImageDesc(gif, 0, 0, Pic.Width, Pic.Height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < Pic.Height; ++y) {
        // Widened before multiplying: row 60000 at Stride 40000 starts at 2400000000, past a
        // 32-bit int.
        auto* row = const_cast<GifPixelType*>(Pic.Indexes + ptrdiff_t(y) * Pic.Stride);
        ok = EGifPutLine(gif, row, Pic.Width) == GIF_OK;
    }
    if (!ok) Why = QString::fromLatin1(GifErrorString(gif->Error));
    // Closing writes the end of the stream and can fail too; an earlier error keeps its place in
    // Why.
    if (EGifCloseFile(gif, &err) != GIF_OK && ok) {
        Why = QString::fromLatin1(GifErrorString(err));
        ok = false;
    }
    if (map) GifFreeMapObject(map);
    return ok;
}

} // namespace

bool SaveGif(const TGifPicture& Pic, const QString& Path, QString* Error)
{
    auto fail = [&](const QString& W) {
        if (Error) *Error = W;
        return false;
    };
    if (Pic.Width <= 0 || Pic.Height <= 0 || !Pic.Indexes || Pic.Stride < Pic.Width)
        return fail(QStringLiteral("empty picture"));
    QString why;
    QByteArray bytes;
    if (!Encode(Pic, bytes, why)) return fail(why);
    if (!SaveFileAtomically(Path, bytes, &why)) return fail(why);
    return true;
}
