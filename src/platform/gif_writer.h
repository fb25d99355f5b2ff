#pragma once
// Writes a GIF file on giflib: one image of palette indexes with its palette of
// at most 256 colours (0xRRGGBB each; the alpha byte is ignored).
#include <QString>
#include <cstdint>
#include <vector>

struct TGifPicture {
    int Width = 0;
    int Height = 0;
    int Stride = 0;                  // bytes from one row of Indexes to the next
    const uint8_t* Indexes = nullptr;
    std::vector<uint32_t> Palette;
};

// False when the picture is empty or the file could not be written (Error, when
// given, says why); a file is replaced only by a complete GIF.
bool SaveGif(const TGifPicture& Pic, const QString& Path, QString* Error = nullptr);
