#include "simulator/simulated_link.h"
#include "device/device_checks.h"
#include "device/device_object.h"
#include "device/link_mode.h"
#include "device/tuner_state.h"
#include "serial/serial_record.h"
#include "simulator/device_model.h"
#include <algorithm>

TZmLinkSim::TZmLinkSim() = default;

bool TZmLinkSim::DekodMerData(const TMerObjekt& Mo, bool Live, TZresults& Vysl, Word& Nmo,
                              const TDekodEnv& Env)
{
    return DekodSerialFormRecord(Mo, Live, Live ? recLen_ : 0, Vysl, Nmo, Env);
}

Word TZmLinkSim::LinkBlockSize() const { return ::LinkBlockSize; }

TMerObjekt& TZmLinkSim::Buffer()
{
    return mdo_ ? *mdo_ : own_;
}

void TZmLinkSim::ToModel()
{
    if (!ZmWin) return;
    TModelDevice& d = model_->Tuner.Dev;
    d.VarPar = ZmWin->VarPar;
    d.Rectif = ZmWin->Rectif;
    d.Pulsed = ZmWin->Pulsed;
    d.UserPowCorr = ZmWin->UserPowCorr;
    // The transform follows the user's switch; the function is only replaced when
    // the switch changes, so that a record costs no allocation.
    const bool on = ZmWin->BiTr && ZmWin->BiTr->Active();
    if (on != bilinOn_) {
        bilinOn_ = on;
        if (on)
            d.BilinTransform = [](const complex& R, double F, bool InputToLoad) {
                if (!ZmWin || !ZmWin->BiTr) return R;
                return InputToLoad ? ZmWin->BiTr->TransformInputToLoad(R, F)
                                   : ZmWin->BiTr->TransformLoadToInput(R, F);
            };
        else
            d.BilinTransform = nullptr;
    }
    TTunerState& s = model_->Tuner.St;
    s.StubTarg = StubTarg;
    s.StubPos = StubPos;
    s.AtunPar = AtunPar;
}

void TZmLinkSim::FromModel()
{
    const TTunerState& s = model_->Tuner.St;
    StubTarg = s.StubTarg;
    StubPos = s.StubPos;
}

void TZmLinkSim::AdoptModelDevice()
{
    if (!model_ || !ZmWin) return;
    AdoptModelIdentity();
    const TTunerDescr& t = model_->Tuner.D;
    TunSendPar = t.TunSendPar;
    SrchStp = t.SrchStp;
    MaxMag_mU = t.MaxMag_mU;
}

void TZmLinkSim::AdoptModelIdentity()
{
    if (!model_ || !ZmWin) return;
    const TModelDevice& d = model_->Tuner.Dev;
    // The substitute frequency is a setting of the user's: the tuner's nominal
    // frequency bounds it, and the setting stays as it was.
    const int32_t fsubst = KeptFsubstKHz();
    ZmWin->FixPar = d.FixPar;
    ZmWin->f_cutoff = d.f_cutoff;
    AskFsubstKHz(fsubst);
}

namespace {
template <class R> int32_t PutObject(const R& Rec)
{
    const auto b = Rec.ToBytes();
    std::copy(b.begin(), b.end(), XferBuf.begin());
    return int32_t(b.size());
}
} // namespace

int32_t TZmLinkSim::Command(Byte Cmd, const Byte*, int32_t, int32_t, TCmdResp ExpResp, int32_t& nrx)
{
    if (ExpResp != 6) return 0;
    // The acquisition info and ranges come as a device without its acquisition
    // system answers them: the texts and settings of a failed transfer.
    if (Cmd == 5) {
        TDaqInfo i;
        i.InfoKind = 0;
        i.InfoText = QStringLiteral("Unknown - system info transfer fail");
        i.NRanges = 4;
        i.RangeNames = {QStringLiteral("5 mV"), QStringLiteral("500 mV"), QString(), QString()};
        nrx = PutObject(i);
    } else if (Cmd == 50 && ZmWin) {
        TDaqRanges r = ZmWin->Dq.Ranges;
        r.AutoRng = true;
        r.ComRng = Byte(ZmWin->Dq.Info.NRanges > 0 ? ZmWin->Dq.Info.NRanges - 1 : 0);
        nrx = PutObject(r);
    } else {
        nrx = 0;  // nothing is transferred
    }
    return 0;
}

void TZmLinkSim::citaj_dekod()
{
    if (model_) {
        if (SyncModel) ToModel();
        const SmallInt avg = ZmWin ? SmallInt(ZmWin->VarPar.Vrpt) : SmallInt(1);
        recLen_ = model_->GetMobBytesAndTune(avg, Buffer());
        if (SyncModel) FromModel();
    } else {
        // No model: the record is whatever the buffer still holds.
        recLen_ = std::min(SerialRecordLength(Buffer()[0]), MerObjektSize);
    }
    ++records_;
    came_ = true;
}

int32_t TZmLinkSim::zel_start(Byte, int32_t)
{
    run_ = 1;
    return 0;
}

int32_t TZmLinkSim::zel_stop(int32_t)
{
    run_ = 0;
    return 0;
}

int32_t TZmLinkSim::set_run_send(NulaAzDva& Run, NulaAzDva& Send, int32_t)
{
    if (Run <= 1) run_ = Run;
    if (Send <= 1) send_ = Send;
    Run = run_;
    Send = send_;
    return 0;
}

bool TZmLinkSim::srv_num(Word& SrvNum)
{
    // The identity stays as it is: the command layer stores what comes back.
    if (ZmWin) SrvNum = Word((ZmWin->SrvVerNum & 0x7FFF) | (ZmWin->IdFail ? 0x8000 : 0));
    return true;
}

bool TZmLinkSim::srv_info(QString& Info, int32_t)
{
    if (ZmWin) Info = ZmWin->SrvInfo;
    return true;
}

int32_t TZmLinkSim::set_res_format(Byte Mode)
{
    if (ZmWin && Mode <= 2) ZmWin->OperMode_Win = TOperMode(Mode);
    return 0;
}

int32_t TZmLinkSim::send_daq_setup(const TDaqStp_win& Stp, Byte, int32_t)
{
    if (ZmWin) ZmWin->DaqStp = Stp;
    return 0;
}

bool TZmLinkSim::mot_refresh(Word&)
{
    return true;  // every period is taken as given, 65535 too: the simulated device is never asked
}

bool TZmLinkSim::reprog_mot(Byte& Ep, Byte& Ez, Byte& Ei)
{
    Ep = Ez = Ei = 0;
    return true;
}

bool TZmLinkSim::set_mot(const TMotPos& Targ)
{
    for (int i = 1; i <= 3; ++i) StubPos[size_t(i)] = Targ[size_t(i)];
    return true;
}

bool TZmLinkSim::read_stub_pos()
{
    MS1 = 119;
    MS2 = 0;
    return true;
}

int32_t TZmLinkSim::set_at(Byte Cmd, bool& Atun)
{
    switch (Cmd) {
    case 0: Atun = false; break;
    case 1: Atun = true; break;
    case 2:
        // One tuning run: the model tunes at its next record.
        if (model_) {
            model_->Tuner.Btune1 = true;
            model_->Tuner.KaStartPos = StubPos;
            model_->Tuner.WasTune1Click = true;
        }
        break;
    default: break;  // a query leaves the switch
    }
    return 0;
}

int32_t TZmLinkSim::query_param_text(const QString&, QString& Reply, int32_t)
{
    Reply.clear();
    return 0;
}

int32_t TZmLinkSim::ping_zm(Byte Value, Byte& Answer, int32_t& Count, int32_t)
{
    Answer = Value;
    Count = 1;
    return 0;
}
