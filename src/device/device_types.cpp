/*
 * Holds the texts in TWaveform order, so a value indexes its own.
 */
#include "device/device_types.h"

const std::array<QString, 3> WaveformName = {QStringLiteral("CW"), QStringLiteral("Rectified"),
                                             QStringLiteral("Pulsed")};
