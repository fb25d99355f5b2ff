/*
 * Turns one message from the PC into the bytes a device would answer, keeping the settings that
 * later queries read back. Answer tries its sources in a fixed order: raw bytes go straight to the
 * file exchange, then come a test's Override, the file codes, the command families and last the
 * stored Records. The families share the words of the text command and hand on what is not theirs
 * by returning nullopt. Commands that set parameters rewrite the stored record, so reading it out
 * afterwards shows the change.
 */
#include "serial_device_script.h"
#include "device/daq_records.h"
#include "device/device_params.h"
#include "device/sampling_records.h"
#include "device/tuner_records.h"
#include <sstream>

namespace peer {

namespace {

// Gives Default when the word is missing, does not start with a number or is too large for 64
// bits. Trailing characters are ignored, so "12x" gives 12.
int64_t Num(const std::vector<std::string>& W, size_t I, int64_t Default = 0)
{
    if (I >= W.size()) return Default;
    try {
        return std::stoll(W[I]);
    } catch (...) {
        return Default;
    }
}

Bytes Word16(uint16_t V) { return {uint8_t(V & 0xFF), uint8_t(V >> 8)}; }

} // namespace

std::vector<std::string> TextWords(const Bytes& Data)
{
    std::istringstream in(std::string(Data.begin(), Data.end()));
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

SerialDeviceScript::SerialDeviceScript()
{
    const std::pair<uint8_t, size_t> sizes[] = {
        {63, TFixPar::Size}, {64, TVarPar::Size},    {52, TRectif::Size},    {59, TPulsed::Size},
        {65, 193},           {5, 351},               {50, 18},               {45, 54},
        {95, TDaqStp_win::Size}, {73, TAutoTun::Size}};
    // Zero-filled records give each of these codes an answer of the right length even before a
    // test puts real values in.
    for (auto [code, n] : sizes) Records[code] = Bytes(n, 0);
}

// Decodes record 64, lets Change edit it and encodes it back, so the bytes stay the only copy of
// the parameters. If the record has another size or does not decode, Change is not called and the
// bytes stay as they are; the callers acknowledge with 0 either way.
void SerialDeviceScript::ChangeVarPar(const std::function<void(TVarPar&)>& Change)
{
    TVarPar v;
    Bytes& rec = Records[64];
    if (rec.size() != size_t(TVarPar::Size) || !v.FromBytes(rec.data(), TVarPar::Size)) return;
    Change(v);
    const auto b = v.ToBytes();
    rec.assign(b.begin(), b.end());
}

Bytes SerialDeviceScript::Answer(const Message& M)
{
    if (M.Raw) {
        bool handled = false;
        return FileAnswer(M, handled);
    }
    auto o = Override.find(M.Code);
    if (o != Override.end()) return o->second(M);
    // Of the framed messages only 24 belongs to the file exchange; its other codes come bare.
    // FileAnswer may answer with nothing, so handled, not an empty result, decides whether the
    // search ends here.
    if (bool handled = false; !M.IsFrame || M.Code == 24) {
        Bytes a = FileAnswer(M, handled);
        if (handled) return a;
    }
    const std::vector<std::string> w = M.IsFrame ? TextWords(M.Data) : std::vector<std::string>{};
    // The first family that returns a value ends the search, even if the value is empty: that
    // means silence, while nullopt means the code is not its own.
    for (auto part : {&SerialDeviceScript::RunAnswer, &SerialDeviceScript::QueryAnswer,
                      &SerialDeviceScript::VarParAnswer, &SerialDeviceScript::TunerAnswer})
        if (std::optional<Bytes> a = (this->*part)(M, w)) return *a;
    // Any other code reads out the record of that code, if the device holds one.
    auto r = Records.find(M.Code);
    if (r != Records.end()) return Frame(r->second, M.Code);
    return {};
}

std::optional<Bytes> SerialDeviceScript::RunAnswer(const Message& M, const std::vector<std::string>&)
{
    switch (M.Code) {
    case 12:
        Run = 1;
        SingleShot = true;
        return Ack(12, 0);
    case 18:
        Run = 0;
        SingleShot = false;
        return Ack(18, 0);
    case 10:
    case 11:
    case 69:
        return Ack(M.Code, 0);
    case 17:
        if (!M.IsFrame) {
            Run = 1;
            SingleShot = false;
            return Ack(17, 0);
        }
        if (M.Data == Text("SRS 2 2\n\r")) return Frame({Run, Send}, 17);
        if (M.Data.size() >= 7) {
            // The digits sit at fixed places, 4 for Run and 6 for Send, and a 2 leaves its setting
            // alone. "SRS 1 2" starts the device and keeps Send; "SRS 2 1" changes only Send, so a
            // single shot under way stays one.
            if (M.Data[4] != '2') {
                Run = uint8_t(M.Data[4] - '0');
                SingleShot = false;
            }
            if (M.Data[6] != '2') Send = uint8_t(M.Data[6] - '0');
        }
        return Ack(17, 0);
    default:
        return std::nullopt;
    }
}

std::optional<Bytes> SerialDeviceScript::QueryAnswer(const Message& M, const std::vector<std::string>& W)
{
    switch (M.Code) {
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
    case 35:
        return Ack(35, 0);  // binary results
    case 14: {
        std::string name(M.Data.begin(), M.Data.end());
        // Cuts at the question mark, so "Pmax?" looks up "Pmax" and answers "Pmax=1000". Without
        // one the whole text is the name.
        name = name.substr(0, name.find('?'));
        auto p = ParamTexts.find(name);
        const std::string reply = name + "=" + (p != ParamTexts.end() ? p->second : std::string("Error!"));
        return Frame(Text(reply.c_str()), 14);
    }
    case 20:
        return Frame({uint8_t(Num(W, 1))}, 20);
    case 61:
        return Frame(Cat(Word16(3000), Word16(1000)), 61);
    case 98:
        // Bit 0 reads a binary 0 or 1 and the digits "0" (0x30) and "1" (0x31) alike. Without data
        // the code only queries.
        if (!M.Data.empty()) FreqOnly = M.Data[0] & 1;
        return Frame({FreqOnly}, 98);
    default:
        return std::nullopt;
    }
}

std::optional<Bytes> SerialDeviceScript::VarParAnswer(const Message& M, const std::vector<std::string>& W)
{
    switch (M.Code) {
    case 53:
        ChangeVarPar([&](TVarPar& v) { v.Waveform = TWaveform(Num(W, 1)); });
        return Ack(53, 0);
    case 57:
        ChangeVarPar([&](TVarPar& v) {
            v.Vrpt = Word(Num(W, 1));
            v.Trpt = Word(Num(W, 2));
        });
        return Ack(57, 0);
    case 56:
        ChangeVarPar([&](TVarPar& v) {
            v.TcountCw = int32_t(Num(W, 1));
            v.IsCntOn = Byte(Num(W, 2) & 1);
        });
        return Ack(56, 0);
    case 6:
    case 7:
    case 75:
        ChangeVarPar([&](TVarPar& v) {
            const int64_t x = Num(W, 1);
            if (M.Code == 6) v.FdeltaMHz = Word(x);
            if (M.Code == 7) v.FsubstKHz = int32_t(x);
            if (M.Code == 75) v.FsamplCw = int32_t(x);
        });
        return Ack(M.Code, 0);
    default:
        return std::nullopt;
    }
}

std::optional<Bytes> SerialDeviceScript::TunerAnswer(const Message& M, const std::vector<std::string>& W)
{
    switch (M.Code) {
    case 94:
        return Ack(94, 0);
    case 96:
        // The value is the second argument; if it is missing or unreadable the old one stays.
        HystDeg = uint8_t(Num(W, 2, HystDeg));
        return Ack(96, 0);
    case 97:
        return Frame({HystDeg}, 97);
    case 76: {
        const int64_t ms = Num(W, 1, 65535);
        if (ms != 65535) MotRefreshMs = uint16_t(ms);  // 65535 only asks
        return Frame(Word16(MotRefreshMs), 76);
    }
    case 73:
        return AutoTuneParAnswer(W);
    case 72: {
        if (W.size() < 2 || W[1] == "S") return Bytes{};  // a single tune answers with its motor record
        // A word that is no number counts as 2, the query, and leaves the state alone.
        const int64_t c = Num(W, 1, 2);
        if (c == 0 || c == 1) AutoTuneOn = c == 1;
        // Newer servers answer with the state; older ones echo 2 for "on" to a query.
        if ((ServerWord & 0x7FFF) >= 59) return Ack(72, AutoTuneOn ? 1 : 0);
        // Reached with server numbers below 59, the top bit of ServerWord not counting. Here
        // setting the state answers 0 whether it goes on or off, and only a query while it is on
        // gives 2.
        return Ack(72, c == 2 && AutoTuneOn ? 2 : 0);
    }
    default:
        return std::nullopt;
    }
}

Bytes SerialDeviceScript::AutoTuneParAnswer(const std::vector<std::string>& W)
{
    if (W.size() >= 2 && W[1] == "READ") {
        Bytes rec = Records[73];
        // The state is patched into a copy on its way out; the stored record keeps its own first
        // byte.
        if (!rec.empty()) rec[0] = AutoTuneOn ? 1 : 0;
        return Frame(rec, 73);
    }
    TAutoTun a;
    Bytes& rec = Records[73];
    // Seven words are the command name and six values. A shorter command changes nothing but is
    // still acknowledged with 0.
    if (rec.size() == size_t(TAutoTun::Size) && a.FromBytes(rec.data(), TAutoTun::Size) && W.size() >= 7) {
        a.Toler_mU = Word(Num(W, 1));
        a.Pause_10ms = Byte(Num(W, 2));
        a.Smooth = Byte(Num(W, 3));
        a.WaitRF = W[4] == "Y" ? 1 : 0;
        a.Targ_mU = Word(Num(W, 5));
        a.Delay5b = Byte(Num(W, 6));
        const auto b = a.ToBytes();
        rec.assign(b.begin(), b.end());
    }
    return Ack(73, 0);
}

} // namespace peer
