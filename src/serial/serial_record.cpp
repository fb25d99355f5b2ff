/*
 * Checks and unpacks one measurement record whose first byte, the status, tells which parts
 * follow. A first pass adds up the part sizes to find the checksum and test it; a second pass
 * reads values only from a record that passed. Nmo is the byte index both passes share, and motor
 * values go through the references in TMotTarget.
 */
#include "serial/serial_record.h"
#include "device/tuner_state.h"
#include <algorithm>

// Device and motor parts without the extra pair make 1 + 19 + 8 + 1 = 29 bytes; the pair makes it
// 31.
int SerialRecordLength(Byte S)
{
    int n = 1;
    bool zm = (S & msDevicePart) != 0;
    if (zm) n += 19;
    if (zm && ((S & msSampleMask) != 0 || (S & msPrfl) != 0)) n += 2;
    if (S & msMotorPart) n += 8;
    return n + 1;
}

Byte SerialByteSum(const Byte* Data, int Len)
{
    unsigned s = 0;
    for (int i = 0; i < Len; ++i) s += Data[i];
    return Byte(s);
}

void DekodMotData(const TMerObjekt& Data, Word& Nmo, TMotTarget& Mot)
{
    int p = Nmo;
    if (p + 8 > MerObjektSize) return;
    for (int i = 1; i <= 3; ++i) {
        int q = p + 2 * (i - 1);
        Mot.StubPos[i] = SmallInt(uint16_t(Data[q] | (Data[q + 1] << 8)));
    }
    Mot.MS1 = Data[p + 6];
    Mot.MS2 = Data[p + 7];
    Mot.MotErrBits = Byte(Mot.MS2 & 7);
    Nmo = Word(Nmo + 8);
}

bool DekodMerDataSerial(const TMerObjekt& Mo, int Len, TZresults& Vysl, Word& Nmo,
                        const TDekodEnv& Env, TMotTarget& Mot)
{
    Byte S = Mo[0];
    Nmo = 1;
    Vysl.je_zm = (S & msDevicePart) != 0;
    if (Vysl.je_zm) {
        Nmo = Word(Nmo + 19);
        Vysl.ErrByte = Mo[1];
        DekodErrByte(Vysl);
    }
    Vysl.je_jx = Vysl.je_zm && (S & msSampleMask) != 0;
    Vysl.je_prfl = !Vysl.je_jx && Vysl.je_zm && (S & msPrfl) != 0;
    if (Vysl.je_jx || Vysl.je_prfl) Nmo = Word(Nmo + 2);
    Vysl.su_mot = (S & msMotorPart) != 0;
    if (Vysl.su_mot) Nmo = Word(Nmo + 8);
    Vysl.zm_ok = Vysl.je_zm && !Vysl.ZmInvalid;
    // The bytes past what was received belong to an earlier record: never sum them.
    if (Len > MerObjektSize) Len = MerObjektSize;
    // Nmo now indexes the checksum, which must itself have arrived: Nmo 28 needs at least 29
    // bytes.
    bool complete = Nmo < Len;
    bool sumOk = complete && SerialByteSum(Mo.data(), Nmo) == Mo[Nmo];
    // An invalid device part does not reject the record when a motor part came with it; the stub
    // positions are still taken.
    bool Valid = sumOk && (Vysl.zm_ok || Vysl.su_mot);
    Vysl.FrePast = (S & msFrePast) != 0;
    if (!Valid) return false;
    Nmo = 1;
    if (Vysl.je_zm) {
        if (Vysl.zm_ok) DekodMerMeasured(Mo, Vysl, Nmo, Env);
        else Nmo = Word(Nmo + ((Vysl.je_jx || Vysl.je_prfl) ? 21 : 19));
    }
    if (Vysl.su_mot) DekodMotData(Mo, Nmo, Mot);
    return true;
}

bool DekodSerialFormRecord(const TMerObjekt& Mo, bool Live, int ReceivedLen, TZresults& Vysl, Word& Nmo,
                           const TDekodEnv& Env)
{
    if (Live) {
        TMotTarget tuner{StubPos, MS1, MS2, MotErrBits};
        const int len = ReceivedLen > 0 ? ReceivedLen : std::min(SerialRecordLength(Mo[0]), MerObjektSize);
        return DekodMerDataSerial(Mo, len, Vysl, Nmo, Env, tuner);
    }
    // A sweep's record decoded again must not move the stubs back to where they
    // were when it came.
    TMotPos pos = StubPos;
    Byte ms1 = MS1, ms2 = MS2, bits = MotErrBits;
    // The target holds references, so the decoder writes into these local copies.
    TMotTarget scratch{pos, ms1, ms2, bits};
    return DekodMerDataSerial(Mo, std::min(SerialRecordLength(Mo[0]), MerObjektSize), Vysl, Nmo, Env, scratch);
}
