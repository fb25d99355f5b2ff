/*
 * Waits for records by polling the selected device's link. rcv_zm_data returns on the first record
 * of whatever kind; wait_zm_data repeats it, decodes each record into the shared ZmWin->Res and
 * stops when the wanted kind has come or the time is over.
 */
#include "device/record_waits.h"
#include "common/tick_timers.h"
#include "device/device_object.h"
#include "device/line_guard.h"
#include "device/run_events.h"
#include "device/tuner_state.h"
#include "device/zm_link.h"
#include "platform/clock.h"


bool rcv_zm_data(int32_t Tout_ms)
{
    // A wait started from an event inside another wait would take that one's records.
    TZmLink* L = CommandLink();
    if (!ZmWin) return false;
    ZmWin->PcComErr = false;
    if (!L) {
        ZmWin->PcComErr = true;
        return false;
    }
    L->ClrRecordFlags();
    const uint32_t t0 = GetTickCount();
    bool came = false;
    for (;;) {
        L->citaj_dekod_within(t0, Tout_ms);
        came = L->RecordCame();
        ZmWin->PcComErr = TimedOut(t0, Tout_ms);
        if (came || ZmWin->Skonci || ZmWin->PcComErr) break;
        L->AwaitInput(t0, Tout_ms);
    }
    return came && !ZmWin->PcComErr;
}

int32_t wait_zm_data(Byte Kind, int32_t Tout_ms)
{
    if (!ZmWin) return 1;
    const bool savedTest = ZmWin->Btest;
    // The loop below has no return, so the saved Btest is put back on success and on failure
    // alike.
    ZmWin->Btest = false;
    const uint32_t t0 = GetTickCount();
    bool ok = false;
    do {
        // In a do-while, continue goes to the condition, so the timeout is still checked after a
        // failed pass.
        if (!rcv_zm_data(Tout_ms)) continue;
        ZmWin->DekodMerData(ZmWin->Mdo, ZmWin->Res);
        const TZresults& r = ZmWin->Res;
        if (r.su_mot) emit RunEvents().MotorRecord(ProgramTuner().Motors());
        const bool done = r.su_mot && (ZmWin->Mdo[0] & msMotorsDone) != 0;
        switch (Kind) {
        case 1: ok = r.je_zm; break;
        case 2: ok = done; break;
        case 3: ok = r.je_zm && done; break;
        default: ok = false;
        }
    } while (!ok && !TimedOut(t0, Tout_ms));
    // Kind 1 leaves the bit as the last motor wait set it.
    if (Kind == 2 || Kind == 3) {
        if (ok)
            MotErrBits = Byte(MotErrBits & ~0x08);
        else
            MotErrBits = Byte(MotErrBits | 0x08);
    }
    ZmWin->Btest = savedTest;
    return ok ? 0 : 1;
}
