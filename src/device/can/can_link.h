#pragma once
// The CAN link to the devices: single-frame commands and their echoes, measured
// records that arrive in three frames (11, 12, 13), motor frames (15, 22) that
// move the tuner state, parameter records and texts that the device sends as
// blocks, and the general transaction the command layer uses. One instance
// serves every device on the bus; the selected one is reached through TxAddr.
#include "device/can/can_block.h"
#include "device/can/can_frames.h"
#include "device/device_driver.h"
#include "device/zm_link.h"
#include "platform/ini_file.h"
#include <vector>

// One device found on the bus.
struct TZeltoItem {
    Byte Addr = 1;
    QString DeviceInfo;
    Word SrvVer = 0;
};
using TVerudAVEList = std::vector<TZeltoItem>;

// The CAN build's driver object: its name heads the chain's error texts.
class TCanCom : public TCommun {
public:
    TCanCom();
};

// The last echo frame's data bytes, as Command took them.
extern std::array<Byte, 8> CanEcho;

class TZmWinCan : public TZmLink, public TZmWinCanSpeed {
public:
    TZmWinCan();
    ~TZmWinCan() override;

    TVerudAVEList VerudAVEList;
    // The next frame goes out as a broadcast (for one frame only).
    bool BrCast = false;

    // ---- assembly state, read by the waits and the run loop ----
    bool tun_mot = false;
    bool obj_came = false;
    bool zel_d1 = false;
    bool zel_d2 = false;
    bool zm_complete = false;

    // ---- the link interface ----
    int32_t ZmIndex() const override { return fIndx_; }
    void SetZmIndex(int32_t Value) override;
    int32_t ZeltoCount() const override { return int32_t(VerudAVEList.size()); }
    Byte DeviceAddr(int32_t I) const override;
    int32_t PerDeviceCount() const override { return 20; }
    Word LinkBlockSize() const override;
    void PriradZmBuf(TMerObjekt* Buf) override { zmBuf_ = Buf; }
    TMerPresence MerPresence() const override { return {zm_complete, tun_mot}; }
    bool DekodMerData(const TMerObjekt& Mo, bool Live, TZresults& Vysl, Word& Nmo,
                      const TDekodEnv& Env) override;

    int32_t Command(Byte Cmd, const Byte* Param, int32_t ParSize, int32_t CmdTout_ms,
                    TCmdResp ExpResp, int32_t& nrx) override;
    void ClrRecordFlags() override;
    void citaj_dekod() override;
    void AwaitInput(uint32_t Start, int32_t T) override { AwaitCanFrame(Start, T); }
    bool RecordCame() const override { return zm_complete || tun_mot; }

    int32_t zel_start(Byte Cmd, int32_t wait_ms) override;
    int32_t zel_stop(int32_t wait_ms) override;
    int32_t set_run_send(NulaAzDva& Run, NulaAzDva& Send, int32_t wait_ms) override;

    bool srv_num(Word& SrvNum) override;
    bool srv_info(QString& Info, int32_t wait_ms) override;
    bool chunk_size(Word& Chunk) override;
    int32_t query_timeouts(Word& T1, Word& T2, int32_t Tout_ms) override;
    int32_t set_res_format(Byte) override { return 3; }  // one results format only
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
    bool MoveEndsWithRecord() const override;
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

    // ---- file transfer (device/file_transfer.h) ----
    void ClearXferErr() override { Com.ErrCode = 0; }
    QString XferErrText(int32_t Code) const override { return Com.ErrText(Code); }
    int32_t SendFileCmd(Byte Code, const QString& Path) override;
    int32_t ReceiveFile(QFile& F, TFileInfo& Info) override;
    int32_t SendFileToZelto(const QString& LocalPath, const QString& DevicePath) override;
    // The driver object "CAN" whose name heads the transfer's error line.
    TCanCom Com;

    // ---- frames and waits of this link ----
    // One frame of function F to the selected device, or the broadcast when BrCast
    // is set and the payload leaves byte 7 free. The write result (0 = sent).
    int SendFrame(Byte F, int L, const Byte* D);
    // The data frame now in CanFrame: record and motor frames, block frames.
    void decod_rcvr();
    // A complete measured record within Tout_ms, decoded into ZmWin->Res.
    bool cakaj_dekod_zm(int32_t Tout_ms);
    bool wait_echo(Word Id, Word Cmd, Word wait_ms) { return WaitCanIdCmd(Id, Byte(Cmd), wait_ms); }
    void clr_fifo() { ClearCanFifo(); }
    Byte daj_tx_addr() const { return TxAddr; }
    // Stop [18] on function 10, written twice; its echo within wait_ms (0: none awaited).
    bool zm_stop1(int32_t wait_ms);
    void send_next();
    // The object ObjMsg asked for and received whole into XferBuf within wait_ms.
    bool read_obj(Byte ObjMsg, Word wait_ms);
    // An object the device sends by itself.
    bool receive_obj(Word wait_ms);
    // Bytes of the last object received.
    int32_t ReceivedCount() const { return int32_t(RcvBlock.RcvCount); }
    bool read_tun_srch(TSearchStp& Rec, int32_t wait_ms);
    bool set_rectif(const TRectif& Rec);
    bool set_pulsed(const TPulsed& Rec);
    int32_t send_tun_srch(const TSearchStp& Rec);
    bool send_trg_accpt(Byte TrgMeth, Byte TrgLvl, Byte AccR, Byte AccP);
    int32_t stop_motors();
    // A motor frame (15 or 22) within wait_ms.
    bool wait_mot(Word wait_ms);
    // The broadcast stop to every device, then the stop to the selected one.
    void stop_all_possible();
    // The hush to every address 1..20; the selection is kept.
    void hush_all_possible();

    // ---- the devices of the bus ----
    // SetSpeed(sp), then the stop test: 0 answered, 1 the speed failed, 2 no answer.
    int SetSpeedTryStopZelto(int sp, int32_t wait_ms);
    // Communication with the device at TxAddr (MsgIn names it), through the CAN
    // bus dialog when it does not answer; false with MsgOut set.
    bool StartKomun(const QString& MsgIn, QString& MsgOut);
    // The stop test of device k of n of a search: 0 found.
    int OverKomun(int k, int n);
    // Builds the bus list from the Count addresses of List; Bstop first stops every
    // device by a broadcast. False with msg set when no device answered.
    bool DetectZeltos(const TZmCanAddrArray& List, int Count, bool Bstop, QString& msg);
    // More than one device listed, or one whose address is above 1.
    bool IsVerudAve() const;
    // "ZELTO #i of n, Addr=a" of the selected device; "Error!" when the index is beyond the list.
    QString SelectedZeltoToStr() const;
    // "RunStatus"i and "SendStatus"i of position Index (all listed for 0) into "ZeltoForm".
    void ZapisRunSendDoIni(int Index, TIniFile& Ini) const;
    // Stops and hushes every listed device through the command layer.
    int32_t StopAllZeltos();

private:
    // Frame on function Func to the selected device, the queue emptied first
    // unless Keep; true when written.
    bool Send(Byte Func, std::initializer_list<Byte> Frame, bool Keep = false);
    // The echo of Cmd on function EchoFunc within T ms; its bytes stay in CanFrame.
    bool Echo(Byte EchoFunc, Byte Cmd, int32_t T);
    // A parameter record by its object code.
    template <class R> bool ReadRecord(Byte Obj, R& Rec, int32_t wait_ms);
    template <class R> bool SendRecord(const R& Rec, Byte EndCode);
    bool ReceiveObject(Word wait_ms);
    // One motor frame of function 22 within T ms into the tuner state.
    bool WaitMotorFrame(Word T);
    TMerObjekt& Buf() { return zmBuf_ ? *zmBuf_ : own_; }

    int32_t fIndx_ = 1;
    TMerObjekt* zmBuf_ = nullptr;
    TMerObjekt own_{};
    Byte CanDat[8] = {};
};

// Transmit and echo functions of a command code; 99 where the table has none.
Byte CanTxFunction(Byte Cmd);
Byte CanEchoFunction(Byte Cmd);
