/*
 * Fills the parameter records of one simulated device with fixed values and turns them into bytes
 * through each record type's own ToBytes, so the layout comes from the device code and is not
 * repeated here. Two sets of measured values go with them. The frequency is 2.45 GHz throughout,
 * in kHz in the parameters and in Hz in the values.
 */
#include "peer_device_records.h"
#include "device/device_driver.h"
#include "device/device_params.h"
#include "device/tuner_records.h"
#include <algorithm>

namespace peer {

namespace {
template <class R> Bytes Image(const R& Rec)
{
    // Held in a local so that begin and end belong to the same object.
    const auto b = Rec.ToBytes();
    return Bytes(b.begin(), b.end());
}

} // namespace

PeerDeviceRecords StandardDeviceRecords()
{
    PeerDeviceRecords r;
    TFixPar fix;
    fix.MemVer = 1;
    fix.Manuf = QStringLiteral("Bench Instruments");
    fix.Nickname = QStringLiteral("Peer");
    fix.MdlNme = QStringLiteral("Coaxial Reflectometer");
    fix.IntMdl = QStringLiteral("CR");
    fix.ModelNo = 2;
    fix.ModifNo = 1;
    fix.SerNum = 4711;
    fix.IsCoax = 1;  // no waveguide, so no cut-off frequency
    fix.FnominKHz = 2450000;
    fix.IsTuner = 1;
    fix.Divider = 64;
    fix.Fclk_Hz = 10000000;
    fix.TmpMin = -10;
    fix.TmpMax = 70;
    fix.FmaxSmpl = 100000;
    r.FixPar = Image(fix);

    TVarPar var;
    var.FdeltaMHz = 50;
    var.FsubstKHz = 2450000;
    var.IsCntOn = 1;
    var.Vrpt = 1;
    var.Trpt = 1;
    var.TcountCw = 1000;
    var.MinMaxTrgLvl = 50;
    var.FsamplCw = 1000;
    r.VarPar = Image(var);

    TTunSendPar tun;
    tun.Basic.Manuf = QStringLiteral("Bench Instruments");
    tun.Basic.MdlNme = QStringLiteral("Three-Stub Tuner");
    tun.Basic.SerNum = 815;
    tun.Basic.FnominKHz = 2450000;
    tun.Basic.Ltot_um = 300000;
    tun.Basic.Lcal_um = 10000;
    tun.Basic.Din_um = {0, 30000, 60000, 90000};
    // At 0.01 mm a step, 5000 steps are 50 mm; the 5500 for a reset are 5 mm more.
    tun.M_MmPerStep = 0.01;
    tun.M_MaxSteps = 5000;
    tun.M_MaxRstSteps = 5500;
    tun.M_InRate = 1000;
    tun.M_OutRate = 1000;
    tun.M_TimeOut = 1500;
    tun.Enabled = true;
    r.TunSendPar = Image(tun);

    TDaqInfo info;
    info.InfoKind = 1;
    info.InfoText = QStringLiteral("Peer acquisition");
    info.KindText = QStringLiteral("Peer");
    info.NRanges = 2;
    // NRanges counts the filled names; the other two slots stay empty.
    info.RangeNames = {QStringLiteral("5 mV"), QStringLiteral("500 mV"), QString(), QString()};
    r.DaqInfo = Image(info);

    TAutoTun at;
    at.Toler_mU = 50;
    at.Pause_10ms = 10;
    at.Smooth = 1;
    at.Targ_mU = 100;
    r.AutoTun = Image(at);

    return r;
}

RecordValues StandardRecordValues()
{
    RecordValues v;
    v.RhoDevice = {0.3, -45};
    v.RhoLoad = {0.25, 120};
    v.PincW = 1000;
    v.FreqHz = 2.45e9;
    v.TempC = 25;
    return v;
}

RecordValues ExactRecordValues()
{
    RecordValues v;
    v.RhoDevice = {0.5, 0};
    // A right angle leaves one component; 0.25 at 120 degrees has an imaginary part of 0.2165...,
    // which no binary fraction holds exactly.
    v.RhoLoad = {0.25, 90};
    v.PincW = 1000;
    v.PincCode = PowerCode{1000, 10};
    v.FreqHz = 2.45e9;
    v.TempC = 25.5;
    return v;
}

TMerObjekt MerObjekt(const Bytes& Rec)
{
    // Zeroed first: a record shorter than the buffer leaves zeros behind it, and a longer one is
    // cut at the buffer's size.
    TMerObjekt mo{};
    std::copy_n(Rec.begin(), std::min(Rec.size(), mo.size()), mo.begin());
    return mo;
}

} // namespace peer
