#pragma once
// The main window's DDE server: the latest result published as one line of
// delimiter-terminated fields under topic "ZeltoDdeTopic", item "ZeltoDdeItem",
// at most once per DdeWait_ms while the "DDE Server" switch is on. The server
// is open for the window's whole life, so a client that connects outside a run
// gets the last text published.
#include "common/constants.h"
#include "common/tick_timers.h"
#include "device/measurement_record.h"
#include "platform/dde/dde_server_conv.h"
#include "platform/dde/dde_server_item.h"
#include <QString>

class TIniFile;

inline const QString DdeTopicName = QStringLiteral("ZeltoDdeTopic");
inline const QString DdeItemName = QStringLiteral("ZeltoDdeItem");

// 0 CR LF, 1 Tab, 2 blank, 3 ";".
using TDdeDelim = int32_t;
inline constexpr TDdeDelim DdeDelimMax = 3;
inline constexpr int32_t DdeWaitMaxMs = 10000;
inline constexpr int32_t DdeWaitDefaultMs = 20;
inline constexpr int DdeFieldCount = 15;

// The motor part of the text: what the last motor frame reported.
struct TDdeMotorData {
    TMotPos StubPos{};      // steps, index 1..3
    double MmPerStep = 0;   // of the current tuner record
    Byte MS1 = 0;
    Byte MS2 = 0;
};
// The tuner globals of the device layer (StubPos, TunSendPar.M_MmPerStep, MS1, MS2).
TDdeMotorData CurrentDdeMotorData();

// The delimiter string of DdeDelim; an index out of range gives CR LF.
QString DdeDelimiterText(TDdeDelim DdeDelim);

// The fifteen fields, each followed by the delimiter. Numbers go through the
// program-wide formatter, so the decimal separator in force applies.
QString BuildDdeText(Byte StatByte, const TZresults& Res, const TDdeMotorData& Mot, TDdeDelim DdeDelim);
// The same text as the UTF-8 bytes it travels in, with Sep as the decimal
// separator, appended to Out.
void AppendDdeText(QByteArray& Out, Byte StatByte, const TZresults& Res, const TDdeMotorData& Mot,
                   TDdeDelim DdeDelim, QChar Sep);

class TDdePublisher {
public:
    // Service: the name clients ask for (the running program's name by default).
    explicit TDdePublisher(const QString& Service = QString());
    TDdePublisher(const TDdePublisher&) = delete;
    TDdePublisher& operator=(const TDdePublisher&) = delete;

    // Starts serving; false (see ErrorString) when the service cannot be offered.
    bool Open();
    void Close();
    bool IsOpen() const { return ZeltoDdeTopic.IsOpen(); }
    QString ErrorString() const { return ZeltoDdeTopic.ErrorString(); }

    // The "DDE Server" check mark. Switching it on makes the next record go out at once.
    bool DdeOn() const { return ddeOn_; }
    void SetDdeOn(bool On);
    TDdeDelim DdeDelim() const { return ddeDelim_; }
    void SetDdeDelim(TDdeDelim D);          // clamped to 0..3
    int32_t DdeWait_ms() const { return ddeWait_ms_; }
    void SetDdeWait_ms(int32_t Ms);         // clamped to 0..10000

    // A run starts: its first record is published at once.
    void RunStarted() { DdeTimer.Stop(); }

    // The text of this record with the current motor data and delimiter.
    QString BuildDdeText(Byte StatByte, const TZresults& Res) const;
    // After each decoded record: publishes when the switch is on and the period
    // has run out. True when the record was published.
    bool PublishRecord(Byte StatByte, const TZresults& Res);
    bool PublishRecord(Byte StatByte, const TZresults& Res, const TDdeMotorData& Mot);

    // "miDdeOn", "DdeDelim" and "DdeWait_ms" of the setup section; values out of
    // range are clamped, missing ones keep the current value.
    void ReadIni(const TIniFile& Ini, const QString& Section);
    void WriteIni(TIniFile& Ini, const QString& Section) const;

    // The text last published; made from its record when it is first wanted.
    QString DdeStr() const { return ZeltoDdeItem.Text(); }

    TDdeServerConv ZeltoDdeTopic;
    TDdeServerItem ZeltoDdeItem;
    THiResTimer DdeTimer;

private:
    bool ddeOn_ = false;
    TDdeDelim ddeDelim_ = 0;
    int32_t ddeWait_ms_ = DdeWaitDefaultMs;
};
