/*
 * Compares ErrCodeText with literal texts at chosen codes and then sweeps the whole range from 0
 * to 140. The spot checks pin single rows and the answer for codes past the end. The sweep finds
 * rows that are empty or repeat the one before, which spot checks alone could miss.
 */
#include "common/error_codes.h"
#include <gtest/gtest.h>

TEST(ErrorCodes, SpotTexts)
{
    // Texts are compared exactly, spelling included, so a changed wording in the table needs the
    // same change here. The casts show how a negative code arrives: -1 becomes 4294967295, far
    // past the last code 140, and must give the fallback text.
    struct { uint32_t code; const char* text; } cases[] = {
        {0, "No error"},
        {3, "Lost Bytes while transmitting data"},
        {13, "File not found"},
        {14, "Illegal baud rate selected: default used"},
        {28, "Device read from DAQ.CFG unknown - set to KX-4100"},
        {40, "Clok frequency read from DAQ.CFG illegal - set to 10 MHz"},
        {41, "Communication error while transfering data"},
        {49, "System master configuration file VISTOR.CFG is missing"},
        {62, "Incorrect detectors correction file"},
        {64, "Calibratin matrix inversion fail"},
        {78, "Freq range for TDR is too narrow: increase"},
        {100, "Invalid frequency(ies) encountered as input for tuning table"},
        {106, "Temperature correction not enabled - no appropriate data in SPE.CFG"},
        {111, "Incorrect detector correction file"},
        {113, "No buffer allocated for sampled data"},
        {116, "Srvr received bad passwrd from PC"},
        {118, "Old system detected - not Vistor"},
        {120, "Tracking: Frequency out of Spectrum Anal limits"},
        {123, "COM port with specified number is not available"},
        {124, "CAN Bus off"},
        {131, "This CAN command cannot be Broadcast"},
        {133, "ZT_Command error"},
        {138, "Zelto Identity Error"},
        {140, "Record not found"},
        {141, "Illegal error code"},
        {1000, "Illegal error code"},
        {uint32_t(int32_t(-1)), "Illegal error code"},
        {uint32_t(int32_t(-138)), "Illegal error code"},
        {0x80000000u, "Illegal error code"},
    };
    for (auto& c : cases)
        EXPECT_EQ(ErrCodeText(c.code), QString(c.text)) << c.code;
}

TEST(ErrorCodes, RepeatedTextsAndNoGaps)
{
    // Two texts occur twice, each three codes apart: 114 repeats 111 and 115 repeats 112.
    EXPECT_EQ(ErrCodeText(114), ErrCodeText(111));
    EXPECT_EQ(ErrCodeText(115), ErrCodeText(112));
    EXPECT_EQ(ErrCodeText(112), "Detector config file not Autocal type");
    // A missing or shifted row would show up as an empty or a doubled neighbour.
    for (uint32_t c = 0; c <= 140; ++c) {
        EXPECT_FALSE(ErrCodeText(c).isEmpty()) << c;
        EXPECT_NE(ErrCodeText(c), "Illegal error code") << c;
        // The test for c > 0 comes first because c is unsigned: at 0, c - 1 would wrap to
        // 4294967295.
        if (c > 0 && c != 114 && c != 115) {
            EXPECT_NE(ErrCodeText(c), ErrCodeText(c - 1)) << c;
        }
    }
}
