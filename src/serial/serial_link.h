#pragma once
// The serial link: the command layer's transport bodies over the COM port object.
// Commands go out as bare control codes, binary frames or text frames closed by
// the command code; answers come back as acknowledges, data frames into the
// transfer buffer, or measurement record frames.
#include "device/zm_link.h"
#include "serial/port_object.h"

class TZmLinkSerial : public TZmLink {
public:
    TZmLinkSerial();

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
    void citaj_dekod_within(uint32_t Start, int32_t T) override;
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
    bool MoveEndsWithRecord() const override { return true; }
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

    // ---- file transfer (device/file_transfer.h) over the escaped framing ----
    void ClearXferErr() override;
    QString XferErrText(int32_t Code) const override;
    int32_t SendFileCmd(Byte Code, const QString& Path) override;
    int32_t ReceiveFile(QFile& F, TFileInfo& Info) override;
    int32_t SendFileToZelto(const QString& LocalPath, const QString& DevicePath) override;

    // The record frame receiver: true when a whole record frame (at most 31 bytes)
    // came into the raw record buffer. Tout_ms > 0: within that time; 0: until a
    // read fails or the frame ends; < 0: one read.
    bool rcv_zm_frame(int32_t Tout_ms);
    // Bytes of the last record frame received.
    int32_t RecordLen() const { return recLen_; }

    // The sampling setup texts.
    int32_t send_sig_text(const TRectif& Rectif, const TPulsed& Pulsed, TWaveform Wform,
                          Byte TrgMeth, Byte TrgLvl, Byte AccR, Byte AccP);
    int32_t send_sig_waveform(TWaveform Wform);

    // The texts of the data-acquisition setup (pages 0..4) and of the stub move.
    static QString DaqSetupText(const TDaqStp_win& Stp, Byte Page);
    static QString MoveText(const TMotPos& Targ);

private:
    // A text command closed by Code; the port is purged first when Purge is set.
    void SendText(Byte Code, const QString& Text, bool Purge);
    // A data frame closed by Code of exactly Want bytes (Want < 0: at most -Want,
    // 0: any length) into XferBuf; the byte count, or -1 when none came.
    int32_t DataAnswer(Byte Code, int32_t Want, int32_t Tout_ms);
    bool Ack(Byte Code, int32_t Tout_ms) { return !AckFailedOn(Code, Tout_ms); }
    static bool AckFailedOn(Byte Code, int32_t Tout_ms);
    // A parameter record: purge, control code, Size bytes within 5000 ms.
    template <class R> bool ReadRecord(Byte Code, R& Rec);

    TMerObjekt* mdo_ = nullptr;
    TMerObjekt own_{};
    bool came_ = false;
    int32_t recLen_ = 0;
};
