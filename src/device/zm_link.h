#pragma once
// The link to the devices as the command layer sees it. The command layer does
// the identity gate, the stop/hush bracket, the storing of confirmed values and
// the reports; a link only carries one transport body per call: the CAN link with
// its frames and blocks, the serial link with its escaped frames and texts, the
// simulated link with the model. The command layer never asks which one it has.
//
// Conventions of every method:
// - time-outs in ms; a value of 0 or less asks for the standard measurement
//   time-out (GetMeaTout) wherever the link resolves one;
// - an int32_t result is 0 for success and non-zero for failure (the codes named
//   at the method); a bool result is true for success;
// - "var" outputs are written only when the answer came, otherwise they keep the
//   values they came in with.
#include "device/daq_records.h"
#include "device/device_params.h"
#include "device/measurement_decoder.h"
#include "device/sampling_records.h"
#include "device/tuner_records.h"
#include <QString>

class QFile;
struct TFileInfo;

class TZmLink {
public:
    // A link that goes while installed takes itself out first, so nothing is left
    // that could still call into it.
    virtual ~TZmLink();

    // ---- what the device object and the command layer need to know ----
    // 1-based position of the selected device in the bus device list.
    virtual int32_t ZmIndex() const = 0;
    // Selects position Value; values outside 1..ZeltoCount() are ignored.
    virtual void SetZmIndex(int32_t Value) = 0;
    // Devices in the bus device list.
    virtual int32_t ZeltoCount() const = 0;
    // Bus address of list position I (1-based); 0 outside the list.
    virtual Byte DeviceAddr(int32_t I) const = 0;
    // Positions of the per-device state arrays: 20 on CAN, 1 otherwise.
    virtual int32_t PerDeviceCount() const = 0;
    // File-transfer block size of this link (the value set_chunk_size sends).
    virtual Word LinkBlockSize() const = 0;
    // The raw record buffer the link fills (the device object's Mdo); null while
    // there is no device object.
    virtual void PriradZmBuf(TMerObjekt* Buf) = 0;
    // Which parts of the record in that buffer came (zm_complete, tun_mot).
    virtual TMerPresence MerPresence() const = 0;
    // Decodes Mo in this link's record form, Nmo being the read position. Live: Mo
    // is the record the link has just received (its motor part moves the tuner
    // state); otherwise a record of a sweep decoded again, which moves nothing.
    virtual bool DekodMerData(const TMerObjekt& Mo, bool Live, TZresults& Vysl, Word& Nmo,
                              const TDekodEnv& Env) = 0;

    // ---- general transaction and record input ----
    // One command: sends Cmd with ParSize bytes of Param (CAN: ParSize < 0 sends
    // a block of -ParSize bytes, 10 sends nothing; serial: a frame when ParSize > 0,
    // else the bare control code) and waits for the answer kind ExpResp:
    // 1 device record, 2 motor record, 3 both, 4 record then two motor records,
    // 5 echo (CAN, answer bytes in the echo) or acknowledge (serial), 6 a data
    // object into XferBuf from position 0 (nrx := its byte count; serial: nrx in =
    // largest length accepted, 0 = any). 0 success, 1 failure.
    virtual int32_t Command(Byte Cmd, const Byte* Param, int32_t ParSize, int32_t CmdTout_ms,
                            TCmdResp ExpResp, int32_t& nrx) = 0;
    // Starts a record wait: forgets partly assembled records and the record and
    // motor flags (CAN: zel_d1, zel_d2, zm_complete, tun_mot).
    virtual void ClrRecordFlags() = 0;
    // Reads and dispatches what has arrived (CAN: one frame; serial: what the
    // port holds of a record frame) without waiting longer than one read.
    virtual void citaj_dekod() = 0;
    // The same inside a record wait of T ms since Start: a read that waits by
    // itself waits no longer than the record wait has left, so that the record
    // wait ends at its time-out (where the run loop takes a stop, a pause or a close).
    virtual void citaj_dekod_within(uint32_t Start, int32_t T)
    {
        (void)Start, (void)T;
        citaj_dekod();
    }
    // Between the reads of a record wait: sleeps until more may have arrived, or
    // until T ms since Start have passed (CAN: the adapter's driver wakes it once
    // per batch of frames). A link whose reads wait by themselves returns at once.
    virtual void AwaitInput(uint32_t Start, int32_t T) { (void)Start, (void)T; }
    // True when, since ClrRecordFlags, a complete record or a motor frame came.
    virtual bool RecordCame() const = 0;

    // ---- start, stop, send and hush ----
    // Start command Cmd (17 start, 12 single shot) and its answer within wait_ms.
    virtual int32_t zel_start(Byte Cmd, int32_t wait_ms) = 0;
    // Stop command (18) with retries within wait_ms; 0 success.
    virtual int32_t zel_stop(int32_t wait_ms) = 0;
    // Run and Send: 0 off, 1 on, 2 keep and report; the device's states come
    // back in both on success. 0 success, 1 failure.
    virtual int32_t set_run_send(NulaAzDva& Run, NulaAzDva& Send, int32_t wait_ms) = 0;

    // ---- identity and link parameters ----
    // Server number word (bit 15: identity error).
    virtual bool srv_num(Word& SrvNum) = 0;
    // Server information text.
    virtual bool srv_info(QString& Info, int32_t wait_ms) = 0;
    // Transfer block size; Chunk := the size the device took.
    virtual bool chunk_size(Word& Chunk) = 0;
    // The device's and the motors' time-outs. 0/1.
    virtual int32_t query_timeouts(Word& T1, Word& T2, int32_t Tout_ms) = 0;
    // Results format 0 binary, 1 text, 2 loader. The whole operation: 0 success,
    // 3 when the link has a single format; the serial codes 1 and 2 otherwise.
    virtual int32_t set_res_format(Byte Mode) = 0;
    // Frequency-only mode; Flag := the mode as the device confirms it. 0/1.
    virtual int32_t set_freq_only(Byte& Flag, int32_t Tout_ms) = 0;

    // ---- parameter records ----
    // Reload of the tuner memory (10) or the device memory (11); 0 when the
    // device reported no error.
    virtual int32_t zt_mem_read(Byte Cmd) = 0;
    virtual bool read_fixpar(TFixPar& Rec, int32_t wait_ms) = 0;
    virtual bool read_varpar(TVarPar& Rec, int32_t wait_ms) = 0;
    virtual bool read_rectif(TRectif& Rec, int32_t wait_ms) = 0;
    virtual bool read_pulsed(TPulsed& Rec, int32_t wait_ms) = 0;
    virtual bool read_tunpar(TTunSendPar& Rec, int32_t wait_ms) = 0;

    // ---- sampling setup ----
    // The whole sampling setup; every argument comes back as the device confirmed it.
    virtual bool send_wfrm_all(TRectif& Rectif, TPulsed& Pulsed, TWaveform& Wform, Byte& TrgMeth,
                               Byte& TrgLvl, Byte& AccR, Byte& AccP) = 0;
    // The waveform alone; Wform := the device's. 0/1.
    virtual int32_t send_wform(TWaveform& Wform) = 0;
    // Averaging counts; both := the counts the device took.
    virtual bool zm_set_avrg(TAvrg& Va, TAvrg& Ta) = 0;
    // Counter time and switch; both := the device's. 0/1.
    virtual int32_t cnt_set(int32_t& T_us, Byte& OnOff) = 0;
    // Frequency parameter Code (6 tolerance MHz, 7 substitute kHz, 75 CW sampling Hz). 0/1.
    virtual int32_t fre_zelto(Byte Code, int32_t Fre) = 0;
    // User power correction, write or read; Pcor := the device's value. 0/1.
    virtual int32_t zm_pcor(float& Pcor, DruhOper Oper) = 0;

    // ---- data acquisition ----
    // Sends page 0..3 of Stp, or all pages for 4; what the device confirms is
    // decoded into the device object (decode_daq_page). 0 or the first failure.
    virtual int32_t send_daq_setup(const TDaqStp_win& Stp, Byte Page, int32_t Tout_ms) = 0;
    // Reads the whole setup into the device object's DaqStp. 0 all pages came, else 1.
    virtual int32_t read_daq_setup(int32_t Tout_ms) = 0;

    // ---- tuner and motors ----
    // Motor refresh period; T_ms 65535 only reads it; T_ms := the device's period.
    virtual bool mot_refresh(Word& T_ms) = 0;
    // Motor initialisation. 0/1.
    virtual int32_t init_mot_all() = 0;
    // Motor reprogramming; the three results of the device.
    virtual bool reprog_mot(Byte& Ep, Byte& Ez, Byte& Ei) = 0;
    // Starts the move to the three targets (index 1..3 of Targ); true = accepted.
    virtual bool set_mot(const TMotPos& Targ) = 0;
    // True when the device ends every move with a motor record by itself (the
    // command layer then waits for that record instead of reading the positions).
    virtual bool MoveEndsWithRecord() const = 0;
    // Reads the stub positions (into StubPos through the motor record).
    virtual bool read_stub_pos() = 0;

    // ---- autotune ----
    // Cmd 0 off, 1 on, 2 one tuning run (no answer awaited), 5 query. Atun := the
    // resulting on state. 0 success; non-zero failure.
    virtual int32_t set_at(Byte Cmd, bool& Atun) = 0;
    // Autotune parameters, already limited to their ranges. 0/1.
    virtual int32_t set_at_params(Word Tlr_mU, Byte Peri, Byte Smth, bool WaiP, Word Trg_mU,
                                  Byte Dly5b) = 0;
    // Autotune parameters as the device holds them. 0/1.
    virtual int32_t read_at_params(TAutoTun& Atun) = 0;
    // Stub-swap hysteresis; DevDeg := the value the device took. 0 success,
    // 1 when the device did not take it, other values: the command failed.
    virtual int32_t set_hyst(Byte Deg, Byte& DevDeg, int32_t Tout_ms) = 0;
    // Reads the hysteresis. 0/1.
    virtual int32_t read_hyst(Byte& Deg, int32_t Tout_ms) = 0;

    // ---- queries and service ----
    // Sends the text query Name + "?" and receives the reply text. 0/1.
    virtual int32_t query_param_text(const QString& Name, QString& Reply, int32_t Tout_ms) = 0;
    // False where "MaxMag", "Pmax" and "HwEIP" are not asked (the simulator): their
    // queries then succeed and store nothing, so the values stay as the link set them.
    virtual bool AnswersParamQueries() const { return true; }
    // Ping with Value; Count := answer bytes (0 or 1), Answer := the byte. 0 when
    // the command went through (whatever the answer), 1 when it failed.
    virtual int32_t ping_zm(Byte Value, Byte& Answer, int32_t& Count, int32_t Tout_ms) = 0;
    // Reset of kind Kind and sub-kind Sub (0..3) with Value; Status and Value :=
    // the device's answer. 0/1.
    virtual int32_t zm_reset(Byte Kind, Byte Sub, Byte& Status, Cardinal& Value) = 0;
    // Halts or restarts the device server; nothing is awaited.
    virtual void srv_halt(Byte Cmd) = 0;

    // ---- file transfer (format and shared steps: device/file_transfer.h) ----
    // Not empty when this link cannot reach the device's files and server: the
    // text the main window shows instead of doing the command.
    virtual QString ServiceNotApplicable() const { return {}; }
    // Clears the last error of the link's driver object.
    virtual void ClearXferErr() {}
    // The driver object's error line for Code (its name, " error ", the code, the text).
    virtual QString XferErrText(int32_t Code) const;
    // Path as a text closed by Code: 0, the device's status, or 7 when it was not answered.
    virtual int32_t SendFileCmd(Byte Code, const QString& Path);
    // One device file into F (named, not open), after the path went: 0, 7, 8 or 30.
    virtual int32_t ReceiveFile(QFile& F, TFileInfo& Info);
    // A local file to DevicePath: 0, 13, the path status, 7, 8, 10 or the closing status.
    virtual int32_t SendFileToZelto(const QString& LocalPath, const QString& DevicePath);
};

// The link in force; null until a program installs one.
TZmLink* CurrentLink();
// Installs the link (null removes it) and gives it the device object's record
// buffer. Returns the previous one.
TZmLink* SetCurrentLink(TZmLink* Link);

// Position of the selected device in the bus device list, at least 1 (1 without a link).
int32_t CurrentZmIndex();
// Devices in the bus device list; 1 without a link.
int32_t CurrentZmCount();
// Bus address of the selected device; 0 when there is no link.
Byte CurrentZmAddr();

// Installs a link for the lifetime of the guard (tests).
class ScopedLink {
public:
    explicit ScopedLink(TZmLink* L) : prev_(SetCurrentLink(L)) {}
    ~ScopedLink() { SetCurrentLink(prev_); }
    ScopedLink(const ScopedLink&) = delete;
    ScopedLink& operator=(const ScopedLink&) = delete;
private:
    TZmLink* prev_;
};
