#pragma once
// Finding and keeping the serial connection: the "RS232" setup section, opening the
// port at start, the echo test of the link and the start-up connection.
#include <QString>
#include <QStringList>
#include <cstdint>

class TIniFile;

// The 19 characters the device is to echo.
extern const QString LinkTestText;

// Section "RS232": "PortNum" (0..100) and "BaudRate" (nearest table rate).
void ReadRs232Stp(const TIniFile& Ini);
void WriteRs232Stp(TIniFile& Ini);

// Opens the port of the setup at start (Port >= 0: that port index instead of the
// setup's): false (with the message added to Msgs) when the PC has no COM port at all.
bool StartLinkSerial(const TIniFile& Ini, QStringList& Msgs, int32_t Port = -1);

// 0 the device echoed the test text (or the port is the simulator's), 5 sending
// it failed, 7 no answer, 117 a different answer.
int32_t TestLink();

// The start-up connection: stop the device, test the link and, when that fails,
// offer the COM-port dialog. Msg tells why it failed.
bool zm_connect(QString& Msg);
