#pragma once
// Device-side operations of the command layer: identity, parameters, sampling
// setup, frequencies, counter, averaging, power correction, data acquisition and
// the complete setup. Each gates, brackets, calls one transport body of the link
// and keeps in ZmWin what the device confirmed.
#include "device/command_frame.h"
#include <vector>

// The device sends the DAQ pages as one raw record (it answers page 0 with 7 bytes).
bool& IsSd2Flag();

int32_t read_srv_ver();
int32_t set_chunk_size(SmallInt Size);
int32_t query_timeouts(bool WaitFlag, Word& T1, Word& T2);
int32_t set_res_format(Byte Mode);
int32_t set_freq_only(Byte& Flag, bool WaitFlag);

int32_t read_zm_mem(bool Flag);
// 0 success, 1 the stop or hush failed, 2 the memory reload failed, 3 the read failed.
int32_t read_fix_par(bool ReadMem);
int32_t get_var_par(TVarPar& VarP);  // 0 / 5
int32_t get_rectif(TRectif& Rect);   // 0 / 7
int32_t get_pulsed(TPulsed& Puls);   // 0 / 9

int32_t send_signal_setup(int32_t Tout_ms, bool WaitFlag);
int32_t send_waveform(TVarPar& Par, int32_t Tout_ms, bool WaitFlag);
int32_t set_averaging(SmallInt Vrpt, SmallInt Trpt, bool WaitFlag);
int32_t set_counter(int32_t TcountUs, Byte OnOff, bool WaitFlag);
int32_t set_freq_par(Byte Code, int32_t Value, bool WaitFlag);
int32_t zm_pow_corr(DruhOper Oper);

int32_t read_daq_info();
int32_t read_daq_ranges();
int32_t send_daq_setup(TDaqStp_win& Stp, Byte Page, bool WaitFlag);
int32_t read_daq_setup(bool WaitFlag);

// Shared by the links that send the DAQ setup page by page.
// The parameter bytes of one page (0..3) after the command code.
std::vector<Byte> EncodeDaqPage(const TDaqStp_win& Stp, Byte Page);
// Page 4 sends pages 0..3 in turn; the result is the first failure, or 0.
int32_t SendDaqPages(Byte Page, const std::function<int32_t(Byte)>& SendOne);
// Decodes the answer of one page (Echo[1] = page, values from Echo[2]) of nrx
// bytes into ZmWin->DaqStp.
void decode_daq_page(Byte Page, const Byte* Echo, int32_t nrx);

// The complete setup after a reload; the device is left stopped.
void send_full_setup();
