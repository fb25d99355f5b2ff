#pragma once
// The measurement record as it arrives over the COM port: an optional device part, an
// optional motor part and an 8-bit byte sum, all announced by the status byte.
#include "device/measurement_decoder.h"

// Where a motor part goes: the tuner state beside the device object.
struct TMotTarget {
    TMotPos& StubPos;
    Byte& MS1;
    Byte& MS2;
    Byte& MotErrBits;
};

// Length in bytes (checksum included) that a record with status byte S must have.
int SerialRecordLength(Byte S);
// Sum modulo 256 of Len bytes.
Byte SerialByteSum(const Byte* Data, int Len);

// Serial form of the decoder. Len is the number of record bytes received; a record
// shorter than its status byte announces is rejected like a wrong checksum.
bool DekodMerDataSerial(const TMerObjekt& Mo, int Len, TZresults& Vysl, Word& Nmo,
                        const TDekodEnv& Env, TMotTarget& Mot);
// The serial form as a link decodes it: a live record (ReceivedLen bytes just
// received, 0 when unknown) moves the tuner state; a stored record of a sweep takes
// its length from its own status byte and moves nothing.
bool DekodSerialFormRecord(const TMerObjekt& Mo, bool Live, int ReceivedLen, TZresults& Vysl, Word& Nmo,
                           const TDekodEnv& Env);
// Moves the motor part at Nmo into Mot and advances Nmo by 8.
void DekodMotData(const TMerObjekt& Data, Word& Nmo, TMotTarget& Mot);
