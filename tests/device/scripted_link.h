#pragma once
// A test link: records every call with its arguments and answers from a script.
// Each method pops the next answer queued under its name; with none queued it
// uses the default of that name, else success with the outputs left as they came.
//
//   ScriptedLink L;  ScopedLink g(&L);
//   L.Queue("srv_num", Ans::Ok({35}));
//   ... read_srv_ver() ...
//   EXPECT_EQ(L.Names(), (QStringList{"zel_stop", ...}));
#include "device/zm_link.h"
#include "test_clocks.h"
#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

struct Ans {
    int32_t Result = 0;          // int results; bool results are Result == 0
    std::vector<int64_t> Out;    // output values in the order of the method's outputs
    QString Text;                // text outputs (srv_info, query_param_text)
    QByteArray Data;             // Command kind 6: the object put into XferBuf
    int64_t AdvanceMs = 0;       // time the call takes on the fake clock
    std::function<void()> Side;  // run during the call (e.g. to change device state)

    static Ans Ok(std::vector<int64_t> Out = {}) { Ans a; a.Out = std::move(Out); return a; }
    static Ans Fail(int32_t R = 1) { Ans a; a.Result = R; return a; }
};

struct LinkCall {
    QString Name;
    std::vector<int64_t> Args;  // numeric arguments in order
    QString Text;               // text argument (query_param_text) or parameter bytes as hex
};

// One record the link "receives" on a citaj_dekod once the fake clock reached DueMs
// (counted from the ClrRecordFlags that started the wait).
struct ScriptedRecord {
    int64_t DueMs = 0;
    TMerObjekt Bytes{};
    TMerPresence Flags{true, false};
};

// A stored record of the link's form: incident power P watts (P at exponent 0)
// and reflection Re + j Im at the device.
TMerObjekt StoredRecord(int P, double Re, double Im);

class ScriptedLink : public TZmLink {
public:
    explicit ScriptedLink(int32_t Count = 1, int32_t PerDevice = 1);

    // ---- script ----
    void Queue(const QString& Name, Ans A);
    void QueueN(const QString& Name, int N, const Ans& A);
    void SetDefault(const QString& Name, Ans A);
    // Forgets every queued answer, default and record.
    void ResetScript();
    void QueueRecord(const ScriptedRecord& R) { records_.push_back(R); }
    FakeClock* Clock = nullptr;  // citaj_dekod advances it by PollMs
    int64_t PollMs = 1;
    std::vector<Byte> Addrs;     // bus addresses of positions 1..n

    // ---- what happened ----
    std::vector<LinkCall> Calls;
    QStringList Names() const;
    std::vector<LinkCall> CallsOf(const QString& Name) const;
    int Count(const QString& Name) const { return int(CallsOf(Name).size()); }
    // Calls other than reading input (citaj_dekod, ClrRecordFlags) and the list queries.
    QStringList TrafficNames() const;
    void ClearCalls() { Calls.clear(); }

    // ---- TZmLink ----
    int32_t ZmIndex() const override { return index_; }
    void SetZmIndex(int32_t Value) override;
    int32_t ZeltoCount() const override { return int32_t(Addrs.size()); }
    Byte DeviceAddr(int32_t I) const override;
    int32_t PerDeviceCount() const override { return perDevice_; }
    Word LinkBlockSize() const override { return BlockSize; }
    void PriradZmBuf(TMerObjekt* Buf) override { buf_ = Buf; }
    TMerPresence MerPresence() const override { return presence_; }
    // The CAN form: a live record with the flags of its arrival, a stored one complete.
    bool DekodMerData(const TMerObjekt& Mo, bool Live, TZresults& Vysl, Word& Nmo,
                      const TDekodEnv& Env) override
    {
        return ::DekodMerData(Mo, Vysl, Nmo, Live ? presence_ : StoredMerPresence, Env);
    }
    // The buffer the link receives into (null: none registered).
    TMerObjekt* Buffer() const { return buf_; }
    // Sets the selected position without the range check (a list out of step).
    void ForceIndex(int32_t I) { index_ = I; }
    Word BlockSize = 1022;

    int32_t Command(Byte Cmd, const Byte* Param, int32_t ParSize, int32_t CmdTout_ms,
                    TCmdResp ExpResp, int32_t& nrx) override;
    void ClrRecordFlags() override;
    void citaj_dekod() override;
    bool RecordCame() const override { return came_; }

    int32_t zel_start(Byte Cmd, int32_t wait_ms) override;
    int32_t zel_stop(int32_t wait_ms) override;
    int32_t set_run_send(NulaAzDva& Run, NulaAzDva& Send, int32_t wait_ms) override;

    bool srv_num(Word& SrvNum) override;
    bool srv_info(QString& Info, int32_t wait_ms) override;
    bool chunk_size(Word& Chunk) override;
    int32_t query_timeouts(Word& T1, Word& T2, int32_t Tout_ms) override;
    int32_t set_res_format(Byte Mode) override;
    int32_t set_freq_only(Byte& Flag, int32_t Tout_ms) override;

    int32_t zt_mem_read(Byte Cmd) override;
    bool read_fixpar(TFixPar& Rec, int32_t wait_ms) override;
    bool read_varpar(TVarPar& Rec, int32_t wait_ms) override;
    bool read_rectif(TRectif& Rec, int32_t wait_ms) override;
    bool read_pulsed(TPulsed& Rec, int32_t wait_ms) override;
    bool read_tunpar(TTunSendPar& Rec, int32_t wait_ms) override;
    // Records the read methods hand out on success.
    TFixPar FixParRec;
    TVarPar VarParRec;
    TRectif RectifRec;
    TPulsed PulsedRec;
    TTunSendPar TunParRec;
    TAutoTun AtunRec;
    TDaqStp_win DaqRec;
    // A device that reports the factory records.
    void ReportFactoryRecords()
    {
        FixParRec = DefFixPar;
        VarParRec = DefVarPar;
        RectifRec = DefRectif;
        PulsedRec = DefPulsed;
    }

    bool send_wfrm_all(TRectif& Rectif, TPulsed& Pulsed, TWaveform& Wform, Byte& TrgMeth,
                       Byte& TrgLvl, Byte& AccR, Byte& AccP) override;
    int32_t send_wform(TWaveform& Wform) override;
    bool zm_set_avrg(TAvrg& Va, TAvrg& Ta) override;
    int32_t cnt_set(int32_t& T_us, Byte& OnOff) override;
    int32_t fre_zelto(Byte Code, int32_t Fre) override;
    int32_t zm_pcor(float& Pcor, DruhOper Oper) override;

    int32_t send_daq_setup(const TDaqStp_win& Stp, Byte Page, int32_t Tout_ms) override;
    int32_t read_daq_setup(int32_t Tout_ms) override;

    bool mot_refresh(Word& T_ms) override;
    int32_t init_mot_all() override;
    bool reprog_mot(Byte& Ep, Byte& Ez, Byte& Ei) override;
    bool set_mot(const TMotPos& Targ) override;
    bool MoveEndsWithRecord() const override { return MoveRecord; }
    bool MoveRecord = false;
    bool read_stub_pos() override;

    int32_t set_at(Byte Cmd, bool& Atun) override;
    int32_t set_at_params(Word Tlr_mU, Byte Peri, Byte Smth, bool WaiP, Word Trg_mU,
                          Byte Dly5b) override;
    int32_t read_at_params(TAutoTun& Atun) override;
    int32_t set_hyst(Byte Deg, Byte& DevDeg, int32_t Tout_ms) override;
    int32_t read_hyst(Byte& Deg, int32_t Tout_ms) override;

    int32_t query_param_text(const QString& Name, QString& Reply, int32_t Tout_ms) override;
    int32_t ping_zm(Byte Value, Byte& Answer, int32_t& Count, int32_t Tout_ms) override;
    int32_t zm_reset(Byte Kind, Byte Sub, Byte& Status, Cardinal& Value) override;
    void srv_halt(Byte Cmd) override;

private:
    // Logs the call and returns its answer (advancing the clock, running Side).
    Ans Take(const QString& Name, std::vector<int64_t> Args, const QString& Text = QString());
    // Output k of A, or Keep when the answer has fewer outputs.
    static int64_t OutOr(const Ans& A, size_t K, int64_t Keep);

    QMap<QString, std::deque<Ans>> queues_;
    QMap<QString, Ans> defaults_;
    std::deque<ScriptedRecord> records_;
    int32_t index_ = 1;
    int32_t perDevice_ = 1;
    TMerObjekt* buf_ = nullptr;
    TMerPresence presence_{};
    bool came_ = false;
    uint32_t waitStart_ = 0;
};
