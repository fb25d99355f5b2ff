#pragma once
// Shared body of the two DDE frame targets: the input arrives in pieces whose
// sizes the first byte picks, every whole frame is taken out, and each one encoded
// again must read back as the same frame. The server takes acknowledgements
// without reading their names (SkipAcks): each one it skips must be what a full
// read gives as an acknowledgement, leaving the reader where that read would.
#include "fuzz_support.h"
#include <algorithm>
#include "platform/dde/dde_frame.h"

namespace fuzz {

inline void ReadDdeFrames(const uint8_t* data, size_t size, uint32_t maxBody, bool SkipAcks)
{
    if (size < 1) return;
    const size_t piece = size_t(data[0] % 16) + 1;
    TDdeFrameReader reader(maxBody);
    for (size_t at = 1; at < size; at += piece) {
        const size_t n = std::min(piece, size - at);
        reader.Append(Bytes(data + at, n));
        for (;;) {
            if (SkipAcks) {
                TDdeFrameReader full = reader;
                if (reader.SkipWhole(TDdeFrameKind::Ack)) {
                    TDdeFrame a;
                    if (full.Next(a) != TDdeFrameReader::Frame || TDdeFrameKind(a.Kind) != TDdeFrameKind::Ack
                        || full.BufferedBytes() != reader.BufferedBytes())
                        Fail("a skipped acknowledgement is not the one a full read takes");
                    continue;
                }
            }
            TDdeFrame f;
            const TDdeFrameReader::Result r = reader.Next(f);
            if (r != TDdeFrameReader::Frame) {
                if (r == TDdeFrameReader::Damaged && !reader.IsDamaged())
                    Fail("damaged frame but the reader is not damaged");
                break;
            }
            const QByteArray again = DdeEncodeFrame(f.Kind, f.Item, f.Data);
            if (again.isEmpty()) continue;   // the text grew past the format's limits
            TDdeFrameReader check;
            check.Append(again);
            TDdeFrame g;
            if (check.Next(g) != TDdeFrameReader::Frame || g.Kind != f.Kind || g.Item != f.Item
                || g.Data != f.Data || check.BufferedBytes() != 0)
                Fail("a frame encoded again reads back differently");
        }
        if (reader.IsDamaged()) return;
    }
}

} // namespace fuzz
