#pragma once
// The small chain of driver objects the links and the data-acquisition part build on.
#include "device/device_types.h"
#include "device/record_io.h"
#include <QString>

// Name, last error and setup-section head of a driver object.
class TAdam {
public:
    virtual ~TAdam() = default;
    QString ObjName;   // string[20]
    int32_t ErrCode = 0;
    QString ObjText;
    QString SectHead;  // string[40], such as "[DAQ Setup]"
    Byte Flag = 0;

    void Init();
    int32_t TakeErr();
    // ObjName + " error " + Code + ": " + the code's text.
    QString ErrText(int32_t Code) const;
    // Applies one setup key. A level without setup keys has nothing to apply; calling it
    // records the abstract-call code instead of ending the program.
    virtual void SetStpItem(const QString& Key, const QString& Value);
};

inline constexpr int32_t AbstractCallErr = 211;

class TDev : public TAdam {
public:
    Byte DevStat = 0;  // the information kind
    Byte DevFlag = 0;  // 1 after Init
    Word DevWord = 0;
    QString DevInfo;   // "NoName" after Init
    QString DevKind;   // string[20]
    std::array<Byte, 11> Work1{};
    std::array<int32_t, 4> WorkInt{};
    std::array<Byte, 32> Work2{};
    Byte Work3 = 0;

    void Init();
};

// A link: error counter and the two write operations a concrete port fills in.
class TCommun : public TDev {
public:
    int32_t ErrCount = 0;
    int32_t ErrLimit = 0;

    void Init();
    virtual void PutData(Byte B);  // one data byte to the link
    virtual void PutCtrl(Byte C);  // one control code to the link
};

// Information block of the data-acquisition system, received as one object.
struct TDaqInfo {
    Byte InfoKind = 0;
    QString InfoText;  // string[255]
    QString KindText;  // string[20]
    Byte NRanges = 0;
    std::array<QString, 4> RangeNames;  // string[17] each

    static constexpr int Size = 351;
    struct Off {
        static constexpr int InfoKind = 0, InfoText = 1, KindText = 257, NRanges = 278,
                             RangeNames = 279;
    };
    static_assert(Off::RangeNames + 4 * 18 == Size);

    template <class Io, class Self> static void Visit(Io& io, Self& r)
    {
        io.U8(Off::InfoKind, r.InfoKind);
        io.Str(Off::InfoText, 255, r.InfoText);
        io.Str(Off::KindText, 20, r.KindText);
        io.U8(Off::NRanges, r.NRanges);
        for (int i = 0; i < 4; ++i) io.Str(Off::RangeNames + 18 * i, 17, r.RangeNames[size_t(i)]);
    }
    ZEL_RECORD_BYTES(TDaqInfo)
};

// Range settings of the data-acquisition system; the unnamed fields are carried as received.
struct TDaqRanges {
    bool AutoRng = true;
    std::array<Byte, 3> Rsv1{};
    Byte OfsRnge = 7;    // offset range
    Word Rsv5 = 0xFFFF;
    Word Rsv7 = 2047;
    Byte ComRng = 7;     // common range index
    std::array<Byte, 8> Rsv10{};

    static constexpr int Size = 18;
    struct Off {
        static constexpr int AutoRng = 0, Rsv1 = 1, OfsRnge = 4, Rsv5 = 5, Rsv7 = 7, ComRng = 9,
                             Rsv10 = 10;
    };
    static_assert(Off::Rsv10 + 8 == Size);

    template <class Io, class Self> static void Visit(Io& io, Self& r)
    {
        io.Bool(Off::AutoRng, r.AutoRng);
        io.Raw(Off::Rsv1, r.Rsv1);
        io.U8(Off::OfsRnge, r.OfsRnge);
        io.U16(Off::Rsv5, r.Rsv5);
        io.U16(Off::Rsv7, r.Rsv7);
        io.U8(Off::ComRng, r.ComRng);
        io.Raw(Off::Rsv10, r.Rsv10);
    }
    ZEL_RECORD_BYTES(TDaqRanges)
};

class TDaq : public TDev {
public:
    TDaqInfo Info;
    TDaqRanges Ranges;

    void Init();
    void SetStpItem(const QString& Key, const QString& Value) override;
};
