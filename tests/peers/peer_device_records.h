#pragma once
// The one device every peer plays, whatever the line: a coaxial reflectometer
// with a tuner, its parameter records as the device stores them, and the values
// its measured records carry.
#include "serial_record_builder.h"

namespace peer {

struct PeerDeviceRecords {
    Bytes FixPar, VarPar, TunSendPar, DaqInfo, AutoTun;
};
PeerDeviceRecords StandardDeviceRecords();
RecordValues StandardRecordValues();

} // namespace peer
