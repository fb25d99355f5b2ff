/*
 * Defines the lookup tables and the two computed constants that the header declares; InitKonstAll
 * only assigns the constants their starting values again.
 */
#include "common/constants.h"
#include <cmath>

const std::array<QString, 13> MonthAbbr = {
    QString(), "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::array<QString, 2> NoYesS = {"NO", "YES"};
const std::array<QString, 2> OffOnS = {"OFF", "ON"};
const std::array<QString, 2> FailOkS = {"FAIL", "OK"};
const std::array<QString, 2> NoYes = {"NO", "YES"};

// The position is the mask bit: ZEL.CFG is bit 0, CONFIG.SYS bit 17, and bits 18 to 31 hold empty
// strings.
const std::array<QString, 32> DevFileName = {
    "ZEL.CFG", "TUN.CFG", "START.CFG", "SRVZE.CFG", "RS232.CFG", "CAN.CFG", "BBOX.CFG", "DAQ.CFG",
    "SRVZE.EXE", "SRVDNET.EXE", "LOADER.EXE", "SRVDLD.EXE", "START.EXE", "ZEL.MEM", "TUN.MEM",
    "CIP.MEM", "AUTOEXEC.BAT", "CONFIG.SYS"};

// Valid before InitKonstAll as well, so code run from static tests sees them.
double Ln10 = std::log(10.0);
double Sqrt2 = std::sqrt(2.0);

void InitKonstAll()
{
    Ln10 = std::log(10.0);
    Sqrt2 = std::sqrt(2.0);
}
