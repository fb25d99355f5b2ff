#pragma once
// Message texts of the shared result codes (0 = success).
#include <QString>
#include <cstdint>

// Codes 0..140 give their text; any other value (a negative code read unsigned too)
// gives "Illegal error code".
QString ErrCodeText(uint32_t Code);
