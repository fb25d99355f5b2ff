#pragma once
// The records in the device's escaped framing: escape + FS starts a frame,
// escape + DLE ends a record. All the bare readers do with the bytes they read.
#include <cstddef>

struct RecordCounter {
    long long Records = 0;
    void Take(const unsigned char* P, size_t N)
    {
        for (size_t i = 0; i < N; ++i) {
            const unsigned char b = P[i];
            if (!escaped_) {
                escaped_ = b == 0x80;
                continue;
            }
            escaped_ = false;
            if (b == 0x1C) inFrame_ = true;
            else if (b == 0x10 && inFrame_) {
                ++Records;
                inFrame_ = false;
            }
        }
    }

private:
    bool escaped_ = false, inFrame_ = false;
};
