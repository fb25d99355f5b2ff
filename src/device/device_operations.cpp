/*
 * Carries out device commands through the current command link and mirrors the results in ZmWin. A
 * typical operation checks id_blocked, then the link, and hands its transport call to RunStopped,
 * which brackets it with stopping the device; ZmWin is then updated from what came back. The plain
 * getters have no bracket and are called from inside the bracket of a larger operation. DAQ pages
 * are packed and unpacked by a matching pair of helpers that links share. send_full_setup chains
 * the single operations in a fixed order to bring a device to the state held in ZmWin and the
 * tuner globals.
 */
#include "device/device_operations.h"
#include "common/numeric_helpers.h"
#include "device/device_checks.h"
#include "device/device_object.h"
#include "device/line_guard.h"
#include "device/link_mode.h"
#include "device/tuner_operations.h"
#include "device/tuner_state.h"

namespace {
bool g_isSd2 = false;

// The sweep follows the samples of a sampled waveform, else the display setting.
void SetSweepLength(TWaveform Wf)
{
    // Waveforms without Bsamples, and CW, use PtsPerSwp. Only LastSwp receives the count, so the
    // display setting itself is left alone.
    int32_t n = ZmWin->PtsPerSwp;
    if (Wf == wfRectified && ZmWin->Rectif.Bsamples) n = ZmWin->Rectif.Nvzoriek;
    if (Wf == wfPulsed && ZmWin->Pulsed.Bsamples) n = ZmWin->Pulsed.Nvzoriek;
    if (ZmWin->LastSwp) ZmWin->LastSwp->SetNwanted(n);
}

TZmLink* Link() { return CommandLink(); }
} // namespace

bool& IsSd2Flag() { return g_isSd2; }

int32_t read_srv_ver()
{
    if (!Link() || !ZmWin) return 1;
    return RunStopped(false, -1, false, -1, [] {
        Word w = 0;
        QString info;
        // Both answers must arrive before ZmWin is touched, so number and text stay a matching
        // pair when one of them fails.
        if (!Link()->srv_num(w) || !Link()->srv_info(info, 2000)) return 1;
        ZmWin->SrvInfo = info;
        // Bit 15 reports a failed identification and the lower 15 bits hold the version: 0x803C
        // means version 60 with IdFail set.
        ZmWin->SrvVerNum = Word(w & 0x7FFF);
        ZmWin->IdFail = (w & 0x8000) != 0;
        return 0;
    });
}

int32_t set_chunk_size(SmallInt Size)
{
    if (!Link()) return 1;
    // Zero and negative sizes become 1 and anything above 16368 becomes 16368.
    const Word sz = Word(Clamp(1, Size, 16368));
    return RunStopped(false, -1, false, -1, [sz] {
        Word c = sz;
        // The call succeeds only if c still equals the requested size afterwards; any other size
        // counts as a failure.
        return Link()->chunk_size(c) && c == sz ? 0 : 1;
    });
}

int32_t query_timeouts(bool WaitFlag, Word& T1, Word& T2)
{
    if (id_blocked(61)) return IdBlockedErr;
    if (!Link()) return 1;
    return RunStopped(WaitFlag, -1, false, -1, [&] { return Link()->query_timeouts(T1, T2, -1); });
}

int32_t set_res_format(Byte Mode) { return Link() ? Link()->set_res_format(Mode) : 1; }

int32_t set_freq_only(Byte& Flag, bool WaitFlag)
{
    if (id_blocked(98)) return IdBlockedErr;
    if (!Link()) return 1;
    return RunStopped(WaitFlag, -1, false, -1, [&] {
        // Works on a copy so that the caller's Flag keeps its value when the command fails; on
        // success only bit 0 is passed back.
        Byte f = Flag;
        int32_t r = Link()->set_freq_only(f, -1);
        if (r == 0) Flag = Byte(f & 1);
        return r;
    });
}

int32_t read_zm_mem(bool Flag)
{
    if (!Link()) return 1;
    return RunStopped(false, -1, false, -1, [Flag] { return Link()->zt_mem_read(Flag ? 10 : 11); });
}

int32_t read_fix_par(bool ReadMem)
{
    if (!Link() || !ZmWin) return 1;
    // Records which step inside the bracket failed. It is still 0 after the lambda if the failure
    // came from the bracket itself, which the test at the end turns into result 1.
    int32_t stage = 0;
    int32_t r = RunStopped(false, -1, false, -1, [&] {
        // The reload runs inside this bracket: a bracket of its own would restart a
        // running device between the reload and the read.
        if (ReadMem && Link()->zt_mem_read(11) != 0) return stage = 2;
        if (!Link()->read_fixpar(ZmWin->FixPar, 2000)) return stage = 3;
        // The cut-off depends on the broad side just read, and DekodEnv hands it to the decoder,
        // so it must be renewed together with FixPar.
        ZmWin->f_cutoff = CutoffFreqHz(ZmWin->FixPar);
        // The power correction is an extra: if it is blocked or fails, the old value stays and the
        // read still counts as successful.
        if (!id_blocked(55)) {
            float v = ZmWin->UserPowCorr;
            if (Link()->zm_pcor(v, DruhOper::Cit) == 0) ZmWin->UserPowCorr = v;
        }
        return 0;
    });
    if (r != 0 && stage == 0) return 1;  // the stop or the hush failed
    return r;
}

int32_t get_var_par(TVarPar& VarP) { return Link() && Link()->read_varpar(VarP, 2000) ? 0 : 5; }
int32_t get_rectif(TRectif& Rect) { return Link() && Link()->read_rectif(Rect, 2000) ? 0 : 7; }
int32_t get_pulsed(TPulsed& Puls) { return Link() && Link()->read_pulsed(Puls, 2000) ? 0 : 9; }

int32_t send_signal_setup(int32_t Tout_ms, bool WaitFlag)
{
    if (id_blocked(53)) return IdBlockedErr;
    if (!Link() || !ZmWin) return 1;
    return RunStopped(WaitFlag, Tout_ms, WaitFlag, Tout_ms, [] {
        // The link gets working copies of the waveform and trigger settings, so VarPar is not
        // altered while the exchange is still under way.
        TVarPar copy = ZmWin->VarPar;
        Word maxN = 0;
        AdjustSampling(copy.Waveform, ZmWin->FixPar.FmaxSmpl, ZmWin->Rectif, ZmWin->Pulsed, maxN);
        SetSweepLength(copy.Waveform);
        TWaveform wf = copy.Waveform;
        // The packed trigger word is split for the link and reassembled below from the values it
        // leaves behind. The default word 6425 splits into method 0, pulsed level 50 and rectified
        // level 25.
        Byte meth = Byte(GetTrgMeth(copy.TrgMeth_AccLvl));
        Byte lvl = copy.MinMaxTrgLvl;
        Byte accR = GetRectAccLvl(copy.TrgMeth_AccLvl);
        Byte accP = Byte(GetPulsAccLvl(copy.TrgMeth_AccLvl));
        Link()->send_wfrm_all(ZmWin->Rectif, ZmWin->Pulsed, wf, meth, lvl, accR, accP);
        copy.Waveform = wf;
        copy.MinMaxTrgLvl = lvl;
        SetTrgMeth(meth, copy.TrgMeth_AccLvl);
        SetRectAccLvl(accR, copy.TrgMeth_AccLvl);
        SetPulsAccLvl(accP, copy.TrgMeth_AccLvl);
        // The outcome is judged by reading the parameters back from the device. Of that answer
        // only the waveform is taken into VarPar here.
        int32_t r = get_var_par(copy);
        ZmWin->VarPar.Waveform = copy.Waveform;
        if (r == 0) {
            // Only the setup belonging to the waveform in effect is read back; CW has none. The
            // codes 5, 7 and 9 of the getters all end up as 1 for the caller.
            if (copy.Waveform == wfRectified) r = get_rectif(ZmWin->Rectif);
            if (copy.Waveform == wfPulsed) r = get_pulsed(ZmWin->Pulsed);
        }
        return r == 0 ? 0 : 1;
    });
}

int32_t send_waveform(TVarPar& Par, int32_t Tout_ms, bool WaitFlag)
{
    if (id_blocked(53)) return IdBlockedErr;
    if (!Link() || !ZmWin) return 1;
    return RunStopped(WaitFlag, Tout_ms, WaitFlag, Tout_ms, [&] {
        // Uses the waveform in Par, which need not be the one in ZmWin->VarPar.
        SetSweepLength(Par.Waveform);
        return Link()->send_wform(Par.Waveform);
    });
}

int32_t set_averaging(SmallInt Vrpt, SmallInt Trpt, bool WaitFlag)
{
    if (id_blocked(57)) return IdBlockedErr;
    if (!Link() || !ZmWin) return 1;
    return RunStopped(WaitFlag, -1, WaitFlag, -1, [&] {
        // Locals again: VarPar takes the averaging only after the link reports success, with the
        // values the call left in them.
        TAvrg va = TAvrg(Vrpt), ta = TAvrg(Trpt);
        if (!Link()->zm_set_avrg(va, ta)) return 1;
        ZmWin->VarPar.Vrpt = va;
        ZmWin->VarPar.Trpt = ta;
        return 0;
    });
}

int32_t set_counter(int32_t TcountUs, Byte OnOff, bool WaitFlag)
{
    if (id_blocked(56)) return IdBlockedErr;
    if (!Link() || !ZmWin) return 1;
    return RunStopped(WaitFlag, -1, WaitFlag, -1, [&] {
        int32_t t = TcountUs;
        Byte o = Byte(OnOff & 1);
        int32_t r = Link()->cnt_set(t, o);
        if (r == 0) {
            ZmWin->VarPar.TcountCw = t;
            ZmWin->VarPar.IsCntOn = o;
        }
        return r;
    });
}

int32_t set_freq_par(Byte Code, int32_t Value, bool WaitFlag)
{
    if (!ZmWin) return 1;
    TVarPar& vp = ZmWin->VarPar;
    // The trimmed setting is stored before the block and link checks, so it is kept even when
    // nothing can be sent. An unknown code stores nothing.
    switch (Code) {
    case 6: vp.FdeltaMHz = TrimFdeltaMHz(Value); break;
    case 7: vp.FsubstKHz = TrimFsubstKHz(Value); break;
    case 75: vp.FsamplCw = Value; break;
    default: break;
    }
    if (id_blocked(Code)) return IdBlockedErr;
    if (!Link()) return 1;
    return RunStopped(WaitFlag, -1, WaitFlag, -1, [&] {
        int32_t r = Link()->fre_zelto(Code, Value);
        if (r != 0) return r;
        // The device returns its whole parameter set, but only the field for this code is adopted.
        // Copying all of it would overwrite other settings in VarPar that have not been sent yet.
        TVarPar dev = vp;
        if (get_var_par(dev) != 0) return 5;
        switch (Code) {
        case 6: vp.FdeltaMHz = dev.FdeltaMHz; break;
        case 7: vp.FsubstKHz = dev.FsubstKHz; break;
        case 75: vp.FsamplCw = dev.FsamplCw; break;
        default: break;
        }
        return 0;
    });
}

int32_t zm_pow_corr(DruhOper Oper)
{
    if (id_blocked(55)) return IdBlockedErr;
    if (!Link() || !ZmWin) return 1;
    return RunStopped(false, -1, false, -1, [Oper] {
        float v = ZmWin->UserPowCorr;
        int32_t r = Link()->zm_pcor(v, Oper);
        if (r == 0) ZmWin->UserPowCorr = v;
        return r;
    });
}

int32_t read_daq_info()
{
    if (!ZmWin) return 1;
    TDaq& dq = ZmWin->Dq;
    // Cleared first so that a failed transfer cannot leave the text of an earlier device in
    // DevKind below.
    dq.Info.KindText.clear();
    // Goes in as the expected length and is compared afterwards as the received one; a record of
    // any other length is rejected.
    int32_t nrx = TDaqInfo::Size;
    int32_t r = zm_command_stopped(5, nullptr, 10, nrx, 6, -1, false);
    const bool ok = r == 0 && nrx == TDaqInfo::Size && dq.Info.FromBytes(XferBuf.data(), nrx);
    if (!ok) {
        // The fallback describes four ranges with two of them named, so code that depends on
        // NRanges still has a usable count.
        dq.Info.InfoKind = 0;
        dq.Info.InfoText = QStringLiteral("Unknown - system info transfer fail");
        dq.Info.NRanges = 4;
        dq.Info.RangeNames = {QStringLiteral("5 mV"), QStringLiteral("500 mV"), QString(), QString()};
    }
    dq.DevStat = dq.Info.InfoKind;
    dq.DevInfo = dq.Info.InfoText;
    dq.DevKind = dq.Info.KindText;
    return ok ? 0 : 1;
}

int32_t read_daq_ranges()
{
    if (!ZmWin) return 1;
    TDaq& dq = ZmWin->Dq;
    int32_t nrx = TDaqRanges::Size;
    int32_t r = zm_command_stopped(50, nullptr, 10, nrx, 6, -1, false);
    const bool ok = r == 0 && nrx == TDaqRanges::Size && dq.Ranges.FromBytes(XferBuf.data(), nrx);
    if (!ok) {
        // Automatic ranging over all ranges, the highest as the common one.
        dq.Ranges.AutoRng = true;
        // Range indexes start at 0, so four ranges give 3. The test keeps a count of 0 from
        // wrapping to 255. NRanges comes from read_daq_info, which should therefore run first.
        dq.Ranges.ComRng = Byte(dq.Info.NRanges > 0 ? dq.Info.NRanges - 1 : 0);
    }
    return ok ? 0 : 1;
}

std::vector<Byte> EncodeDaqPage(const TDaqStp_win& S, Byte Page)
{
    // Words go out low byte first: 300 is sent as 0x2C, 0x01. decode_daq_page puts them together
    // the same way.
    auto w = [](std::vector<Byte>& v, Word x) { v.push_back(Byte(x)); v.push_back(Byte(x >> 8)); };
    std::vector<Byte> v{Page};
    switch (Page) {
    case 0: w(v, S.OnPeriod_ms); w(v, S.OfsPeriodWin_s); break;
    case 1: w(v, S.FPeriod_ms); w(v, S.TPeriodWin_s); break;
    case 2: w(v, S.TxPeriod_ms); v.push_back(S.TxMask); break;
    case 3:
        // Range -1 travels as 255; the int8_t cast in decode_daq_page turns it back into -1.
        v.push_back(Byte(S.OnRnge));
        v.push_back(Byte(S.OfsRnge));
        v.push_back(S.OfsEqualOn ? 1 : 0);
        v.push_back(S.AkoOnOff);
        break;
    default: break;
    }
    return v;
}

int32_t SendDaqPages(Byte Page, const std::function<int32_t(Byte)>& SendOne)
{
    if (Page != 4) return SendOne(Page);
    int32_t first = 0;
    // A failing page does not stop the others: results 0, 3, 5, 0 send all four pages and return
    // 3.
    for (Byte p = 0; p < 4; ++p) {
        int32_t r = SendOne(p);
        if (first == 0) first = r;
    }
    return first;
}

void decode_daq_page(Byte Page, const Byte* E, int32_t nrx)
{
    // The caller must supply at least six bytes for pages 0, 1 and 3 and five for page 2; nrx is
    // consulted only for the optional seventh byte of page 0.
    if (!ZmWin || !E) return;
    TDaqStp_win& d = ZmWin->DaqStp;
    auto w = [E](int i) { return Word(E[i] | (E[i + 1] << 8)); };
    switch (Page) {
    case 0:
        d.OnPeriod_ms = w(2);
        d.OfsPeriodWin_s = Word(Clamp(0, w(4), 120));
        // A shorter answer leaves the flag as it was instead of clearing it.
        if (nrx >= 7) g_isSd2 = E[6] != 0;
        break;
    case 1:
        d.FPeriod_ms = w(2);
        d.TPeriodWin_s = Word(Clamp(0, w(4), 120));
        break;
    case 2:
        d.TxPeriod_ms = w(2);
        d.TxMask = E[4];
        break;
    case 3:
        d.OnRnge = TRangeE(Clamp(-1, int8_t(E[2]), 7));
        d.OfsRnge = TRangeE(Clamp(-1, int8_t(E[3]), 7));
        d.OfsEqualOn = E[4] == 1;
        d.AkoOnOff = Byte(Clamp(0, E[5], 2));
        break;
    default: break;
    }
}

int32_t send_daq_setup(TDaqStp_win& Stp, Byte Page, bool WaitFlag)
{
    if (id_blocked(94)) return IdBlockedErr;
    if (!Link()) return 1;
    return RunStopped(WaitFlag, -1, false, -1, [&] { return Link()->send_daq_setup(Stp, Page, -1); });
}

int32_t read_daq_setup(bool WaitFlag)
{
    if (id_blocked(95)) return IdBlockedErr;
    if (!Link()) return 1;
    return RunStopped(WaitFlag, -1, false, -1, [] { return Link()->read_daq_setup(-1) == 0 ? 0 : 1; });
}

void send_full_setup()
{
    if (!ZmWin) return;
    // The device is stopped once up front, and most of the steps below then pass false for
    // WaitFlag. Their results are not checked, so one failed step does not keep the later ones
    // from being sent.
    zm_run_stop_dlg(true, 0, -1, true);
    send_signal_setup(-1, true);
    const TVarPar& vp = ZmWin->VarPar;  // each step sends what the previous ones left
    set_freq_par(6, vp.FdeltaMHz, false);
    set_freq_par(7, vp.FsubstKHz, false);
    set_counter(vp.TcountCw, vp.IsCntOn, false);
    set_freq_par(75, vp.FsamplCw, false);
    set_averaging(SmallInt(vp.Vrpt), SmallInt(vp.Trpt), false);
    // SetDefaults leaves the version at 0, so the DAQ pages and the hysteresis are sent only after
    // read_srv_ver has stored a version above 35.
    if (ZmWin->SrvVerNum > 35) {
        TDaqStp_win stp = ZmWin->DaqStp;
        send_daq_setup(stp, 4, false);
    }
    set_mot_refresh(SmallInt(ZmWin->MotRefreshMs), false);
    send_at_params(false);
    set_autotune(GetAtOn(AtunPar));
    AtunState[size_t(SelectedPos())] = GetAtOn(AtunPar);
    if (ZmWin->SrvVerNum > 35) set_hyst(SrchStp.HystDg, false);
}
