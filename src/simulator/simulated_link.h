#pragma once
// The simulated link: every transport body returns at once with success and keeps
// only what the rest of the program and the model read back later; reading a
// record asks the device model for the next one, written in the serial record form
// into the device object's raw record buffer, where the unchanged serial decoder
// reads it.
#include "device/zm_link.h"

class TZeModel;

class TZmLinkSim : public TZmLink {
public:
    TZmLinkSim();

    // The model that writes the records (the model window's); null while that
    // window does not exist: records then "come" with whatever the buffer holds.
    void SetModel(TZeModel* Model) { model_ = Model; }
    TZeModel* Model() const { return model_; }
    // Before each record the model is told the program's sampling setup, averaging,
    // power correction, stubs and autotune switches; afterwards the stubs it moved
    // are taken back. Off: the caller keeps the model in step itself.
    bool SyncModel = true;
    // The device the model defines: its identity, and the tuner parameters into
    // the tuner globals.
    void AdoptModelDevice();
    // The identity alone (fixed parameters, cut-off, nominal frequency) into the
    // device object; the substitute frequency setting is kept, bounded to the
    // new nominal frequency.
    void AdoptModelIdentity();

    // Bytes of the record last written by the model (the decoder checks its length).
    int32_t RecordLen() const { return recLen_; }
    // Records handed out since the link was made.
    int64_t RecordCount() const { return records_; }

    int32_t ZmIndex() const override { return 1; }
    void SetZmIndex(int32_t) override {}
    int32_t ZeltoCount() const override { return 1; }
    Byte DeviceAddr(int32_t) const override { return 0; }
    int32_t PerDeviceCount() const override { return 1; }
    Word LinkBlockSize() const override;
    void PriradZmBuf(TMerObjekt* Buf) override { mdo_ = Buf; }
    TMerPresence MerPresence() const override { return {came_, came_}; }
    bool DekodMerData(const TMerObjekt& Mo, bool Live, TZresults& Vysl, Word& Nmo,
                      const TDekodEnv& Env) override;

    int32_t Command(Byte Cmd, const Byte* Param, int32_t ParSize, int32_t CmdTout_ms,
                    TCmdResp ExpResp, int32_t& nrx) override;
    void ClrRecordFlags() override { came_ = false; }
    void citaj_dekod() override;
    bool RecordCame() const override { return came_; }

    int32_t zel_start(Byte Cmd, int32_t wait_ms) override;
    int32_t zel_stop(int32_t wait_ms) override;
    int32_t set_run_send(NulaAzDva& Run, NulaAzDva& Send, int32_t wait_ms) override;

    bool srv_num(Word& SrvNum) override;
    bool srv_info(QString& Info, int32_t wait_ms) override;
    bool chunk_size(Word&) override { return true; }
    int32_t query_timeouts(Word&, Word&, int32_t) override { return 0; }
    int32_t set_res_format(Byte Mode) override;
    int32_t set_freq_only(Byte&, int32_t) override { return 0; }

    int32_t zt_mem_read(Byte) override { return 0; }
    bool read_fixpar(TFixPar&, int32_t) override { return true; }
    bool read_varpar(TVarPar&, int32_t) override { return true; }
    bool read_rectif(TRectif&, int32_t) override { return true; }
    bool read_pulsed(TPulsed&, int32_t) override { return true; }
    bool read_tunpar(TTunSendPar&, int32_t) override { return true; }

    bool send_wfrm_all(TRectif&, TPulsed&, TWaveform&, Byte&, Byte&, Byte&, Byte&) override { return true; }
    int32_t send_wform(TWaveform&) override { return 0; }
    bool zm_set_avrg(TAvrg&, TAvrg&) override { return true; }
    int32_t cnt_set(int32_t&, Byte&) override { return 0; }
    int32_t fre_zelto(Byte, int32_t) override { return 0; }
    int32_t zm_pcor(float&, DruhOper) override { return 0; }

    int32_t send_daq_setup(const TDaqStp_win& Stp, Byte Page, int32_t Tout_ms) override;
    int32_t read_daq_setup(int32_t) override { return 0; }

    bool mot_refresh(Word& T_ms) override;
    int32_t init_mot_all() override { return 0; }
    bool reprog_mot(Byte& Ep, Byte& Ez, Byte& Ei) override;
    bool set_mot(const TMotPos& Targ) override;
    // The stubs arrive at once: the positions are read back, no record is awaited.
    bool MoveEndsWithRecord() const override { return false; }
    bool read_stub_pos() override;

    int32_t set_at(Byte Cmd, bool& Atun) override;
    int32_t set_at_params(Word, Byte, Byte, bool, Word, Byte) override { return 0; }
    int32_t read_at_params(TAutoTun&) override { return 0; }
    int32_t set_hyst(Byte Deg, Byte& DevDeg, int32_t) override { DevDeg = Deg; return 0; }
    int32_t read_hyst(Byte&, int32_t) override { return 0; }

    int32_t query_param_text(const QString& Name, QString& Reply, int32_t Tout_ms) override;
    // The peak power and the maximum tune magnitude are the model's.
    bool AnswersParamQueries() const override { return false; }
    int32_t ping_zm(Byte Value, Byte& Answer, int32_t& Count, int32_t Tout_ms) override;
    int32_t zm_reset(Byte, Byte, Byte&, Cardinal&) override { return 0; }
    void srv_halt(Byte) override {}
    // The model has no disk and no server program.
    QString ServiceNotApplicable() const override
    {
        return QStringLiteral("This function is not applicable in simulation.");
    }

private:
    void ToModel();
    void FromModel();
    TMerObjekt& Buffer();

    TZeModel* model_ = nullptr;
    TMerObjekt* mdo_ = nullptr;
    TMerObjekt own_{};
    bool came_ = false;
    int32_t recLen_ = 0;
    int64_t records_ = 0;
    bool bilinOn_ = false;
    NulaAzDva run_ = 0, send_ = 0;
};

// Makes the simulated link the current one with the serial record decoder; null
