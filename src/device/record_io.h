#pragma once
// Field-by-field access to the packed byte images of the device records.
// Every record lists its fields once in a Visit template with their wire offsets;
// RecordWriter and RecordReader walk that list, so writing and reading can never
// disagree about the layout.
#include "common/constants.h"
#include <QString>
#include <array>
#include <cstdint>
#include <cstring>

// Writes little-endian values at fixed offsets into a buffer of Size bytes.
class RecordWriter {
public:
    RecordWriter(Byte* Data, int Size) : p_(Data), size_(Size) {}
    void U8(int Off, Byte V) { if (Fits(Off, 1)) p_[Off] = V; }
    void S8(int Off, int8_t V) { U8(Off, Byte(V)); }
    void Bool(int Off, bool V) { U8(Off, V ? 1 : 0); }
    void U16(int Off, uint16_t V) { PutLe(Off, V, 2); }
    void S16(int Off, int16_t V) { PutLe(Off, uint16_t(V), 2); }
    void U32(int Off, uint32_t V) { PutLe(Off, V, 4); }
    void S32(int Off, int32_t V) { PutLe(Off, uint32_t(V), 4); }
    void F64(int Off, double V)
    {
        uint64_t u;
        std::memcpy(&u, &V, 8);
        PutLe(Off, u, 8);
    }
    // string[N]: length byte, then N Latin-1 bytes; the unused tail is written as 0.
    void Str(int Off, int N, const QString& S);
    void Raw(int Off, const Byte* Src, int N)
    {
        if (Fits(Off, N)) std::memcpy(p_ + Off, Src, size_t(N));
    }
    template <size_t N> void Raw(int Off, const std::array<Byte, N>& A) { Raw(Off, A.data(), int(N)); }

private:
    bool Fits(int Off, int N) const { return Off >= 0 && N >= 0 && Off + N <= size_; }
    void PutLe(int Off, uint64_t V, int N)
    {
        if (!Fits(Off, N)) return;
        for (int i = 0; i < N; ++i) p_[Off + i] = Byte(V >> (8 * i));
    }
    Byte* p_;
    int size_;
};

// Reads little-endian values at fixed offsets from a buffer of Size bytes.
class RecordReader {
public:
    RecordReader(const Byte* Data, int Size) : p_(Data), size_(Size) {}
    void U8(int Off, Byte& V) { if (Fits(Off, 1)) V = p_[Off]; }
    void S8(int Off, int8_t& V) { if (Fits(Off, 1)) V = int8_t(p_[Off]); }
    void Bool(int Off, bool& V) { if (Fits(Off, 1)) V = p_[Off] != 0; }
    void U16(int Off, uint16_t& V) { if (Fits(Off, 2)) V = uint16_t(GetLe(Off, 2)); }
    void S16(int Off, int16_t& V) { if (Fits(Off, 2)) V = int16_t(uint16_t(GetLe(Off, 2))); }
    void U32(int Off, uint32_t& V) { if (Fits(Off, 4)) V = uint32_t(GetLe(Off, 4)); }
    void S32(int Off, int32_t& V) { if (Fits(Off, 4)) V = int32_t(uint32_t(GetLe(Off, 4))); }
    void F64(int Off, double& V)
    {
        if (!Fits(Off, 8)) return;
        uint64_t u = GetLe(Off, 8);
        std::memcpy(&V, &u, 8);
    }
    // A length byte above N is limited to N: the record cannot hold more.
    void Str(int Off, int N, QString& S);
    void Raw(int Off, Byte* Dst, int N)
    {
        if (Fits(Off, N)) std::memcpy(Dst, p_ + Off, size_t(N));
    }
    template <size_t N> void Raw(int Off, std::array<Byte, N>& A) { Raw(Off, A.data(), int(N)); }

private:
    bool Fits(int Off, int N) const { return Off >= 0 && N >= 0 && Off + N <= size_; }
    uint64_t GetLe(int Off, int N) const
    {
        uint64_t v = 0;
        for (int i = N - 1; i >= 0; --i) v = (v << 8) | p_[Off + i];
        return v;
    }
    const Byte* p_;
    int size_;
};

// Shared ToBytes / FromBytes for a record type R with a static Visit(Io&, Self&) and Size.
template <class R> std::array<Byte, R::Size> RecordToBytes(const R& Rec)
{
    std::array<Byte, R::Size> b{};
    RecordWriter w(b.data(), R::Size);
    R::Visit(w, Rec);
    return b;
}
// False (Rec unchanged) when fewer than R::Size bytes are given.
template <class R> bool RecordFromBytes(R& Rec, const Byte* Data, int Len)
{
    if (Data == nullptr || Len < R::Size) return false;
    RecordReader r(Data, R::Size);
    R::Visit(r, Rec);
    return true;
}

// Declares the usual pair of members on a record type.
#define ZEL_RECORD_BYTES(R)                                                                        \
    std::array<Byte, Size> ToBytes() const { return RecordToBytes(*this); }                       \
    bool FromBytes(const Byte* Data, int Len) { return RecordFromBytes(*this, Data, Len); }
