#include "serial_device_script.h"

namespace peer {

SerialDeviceScript::SerialDeviceScript()
{
    const std::pair<uint8_t, size_t> sizes[] = {{63, 195}, {64, 24}, {52, 19}, {59, 17},
                                                {65, 193}, {5, 351}, {50, 18}, {45, 54}};
    for (auto [code, n] : sizes) Records[code] = Bytes(n, 0);
}

Bytes SerialDeviceScript::Answer(const Message& M)
{
    auto o = Override.find(M.Code);
    if (o != Override.end()) return o->second(M);
    switch (M.Code) {
    case 12:
    case 18:
    case 10:
    case 11:
        return Ack(M.Code, 0);
    case 17:
        if (!M.IsFrame) {
            Run = 1;
            return Ack(17, 0);
        }
        if (M.Data == Text("SRS 2 2\n\r")) return Frame({Run, Send}, 17);
        if (M.Data.size() >= 7) {
            if (M.Data[4] != '2') Run = uint8_t(M.Data[4] - '0');
            if (M.Data[6] != '2') Send = uint8_t(M.Data[6] - '0');
        }
        return Ack(17, 0);
    case 40:
        return Frame(M.Data, 40);  // takes the size asked for
    case 42:
        return Frame({uint8_t(ServerWord), uint8_t(ServerWord >> 8)}, 42);
    case 43:
        return Frame(Text(ServerInfo.c_str()), 43);
    case 36:
        return M.IsFrame ? Frame(M.Data, 36) : Bytes{};
    case 55:
        return Frame({0, 0, 0x80, 0x3F}, 55);  // 1.0
    default: {
        auto r = Records.find(M.Code);
        if (r != Records.end()) return Frame(r->second, M.Code);
        return {};
    }
    }
}

} // namespace peer
