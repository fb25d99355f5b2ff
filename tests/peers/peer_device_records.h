#pragma once
// The one device every peer plays, whatever the line: a coaxial reflectometer
// with a tuner, its parameter records as the device stores them, and the values
// its measured records carry.
#include "serial_record_builder.h"
#include "device/measurement_record.h"

namespace peer {

struct PeerDeviceRecords {
    Bytes FixPar, VarPar, TunSendPar, DaqInfo, AutoTun;
};
PeerDeviceRecords StandardDeviceRecords();
RecordValues StandardRecordValues();
// Values every field of a record holds exactly, for the cases that read them back
// to the last digit: 1000 W sent as 1000 at exponent 0, 25.5 C, 0.5 at the
// device, j0.25 at the load, 2.45 GHz.
RecordValues ExactRecordValues();
// Record bytes as the device object's record buffer holds them.
TMerObjekt MerObjekt(const Bytes& Rec);

} // namespace peer
