#pragma once
// Picture formats of "Save Picture" and "Copy Picture": 0 BMP, 1 GIF, 2 JPG,
// 3 PNG; the file's extension decides the format, the chosen filter otherwise.
#include <QImage>
#include <QString>
#include <cstdint>

enum TPicTyp : int32_t { ptBmp, ptGif, ptJpg, ptPng };

// "bmp", "gif", "jpg", "png".
QString PicTypExt(int32_t Typ);
// The format of a name's extension (".BMP", ".GIF", ".JPG", ".PNG", any case); -1 for others.
int32_t PicTypOfName(const QString& FileName);
// The format a chosen name and filter entry give, and the name the file gets:
// a known extension decides; otherwise the filter's format with its extension.
int32_t ResolvePicName(QString& FileName, int32_t FilterTyp);
// The picture as the 24-bit bitmap the formats start from.
QImage To24Bit(const QImage& Img);
// Writes Img in format Typ; false with Error when the file could not be written.
bool SavePicture(const QImage& Img, int32_t Typ, const QString& Path, QString* Error = nullptr);
// Puts the picture on the clipboard: BMP and GIF as a bitmap, JPG and PNG also
// as their encoded picture.
void PictureToClipboard(const QImage& Img, int32_t Typ);
