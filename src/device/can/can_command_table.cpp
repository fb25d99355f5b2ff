// The transmit and echo functions of every command code of the device protocol.
#include "device/can/can_link.h"
#include <array>

namespace {
constexpr Byte None = 99;

struct TCmdFuncs {
    Byte Tx = None;
    Byte Echo = None;
};

constexpr std::array<TCmdFuncs, 100> BuildTable()
{
    std::array<TCmdFuncs, 100> t{};
    auto set = [&t](std::initializer_list<int> Codes, Byte Tx, Byte Echo) {
        for (int c : Codes) t[size_t(c)] = {Tx, Echo};
    };
    set({0, 1, 2, 3, 4, 73, 90, 91, 92, 93, 96, 97}, 17, 19);
    set({86, 87, 88, 89}, 17, None);
    set({6, 7, 8, 10, 11, 12, 17, 20, 34, 40, 42, 47, 53, 54, 55, 56, 57, 61, 62, 66, 75, 76, 77, 80,
         83, 84, 94, 95, 98, 99},
        16, 18);
    set({39, 85}, 16, None);
    set({18, 79}, 10, 10);
    set({69}, 10, None);
    set({19, 70}, 14, None);
    set({74}, 22, 22);
    return t;
}

constexpr std::array<TCmdFuncs, 100> CmdTable = BuildTable();
} // namespace

// Codes beyond the table have neither function, like the codes the table leaves empty.
Byte CanTxFunction(Byte Cmd) { return Cmd < CmdTable.size() ? CmdTable[Cmd].Tx : None; }
Byte CanEchoFunction(Byte Cmd) { return Cmd < CmdTable.size() ? CmdTable[Cmd].Echo : None; }
