/*
 * Gives serial devices stable COM numbers and translates between number, name and device path.
 * PresentPorts joins the system's devices with the registered extra paths, NumberFor gives each
 * path its number, and EnumPorts turns the result into the two lists. The number table only grows,
 * so a device that is unplugged and comes back has its old number. Lists already handed out do not
 * follow later changes until they are enumerated again.
 */
#include "serial/com_ports.h"
#include "common/numeric_helpers.h"
#include <QSerialPortInfo>
#include <algorithm>
#include <map>
#include <vector>

QStringList PortNames;
QStringList FriendlyNames;
bool PortsPresent = false;

namespace {

struct PortEntry {
    QString Path;
    QString Description;
};

// Path -> number (1-based). A number once given is never given to another path,
// so a stored port index keeps meaning the same device while the program runs.
std::map<QString, int32_t>& Numbers()
{
    // A static inside the function is built on first use, so the table is ready even for calls
    // made while other global objects are being constructed.
    static std::map<QString, int32_t> m;
    return m;
}
std::vector<PortEntry>& Extras()
{
    static std::vector<PortEntry> v;
    return v;
}
bool& SystemListed()
{
    static bool on = true;
    return on;
}

// Looking up an unknown path also numbers it, with one more than the highest number so far. The
// first path gets 1, and after 1 and 2 the next new path gets 3.
int32_t NumberFor(const QString& Path)
{
    auto& m = Numbers();
    auto it = m.find(Path);
    if (it != m.end()) return it->second;
    int32_t n = 1;
    for (const auto& kv : m) n = std::max(n, kv.second + 1);
    m[Path] = n;
    return n;
}

std::vector<PortEntry> PresentPorts()
{
    std::vector<PortEntry> v;
    if (SystemListed()) {
        for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts())
            v.push_back({p.systemLocation(), p.description()});
        // Sorting by path makes first-time numbering independent of the order in which the system
        // reports the devices.
        std::sort(v.begin(), v.end(),
                  [](const PortEntry& a, const PortEntry& b) { return a.Path < b.Path; });
    }
    // An extra path that the system lists too is skipped, so a device appears once and keeps the
    // system's description.
    for (const PortEntry& e : Extras())
        if (std::none_of(v.begin(), v.end(), [&](const PortEntry& x) { return x.Path == e.Path; }))
            v.push_back(e);
    return v;
}

} // namespace

void EnumPorts(QStringList& Names, QStringList& Friendly, Byte Filter)
{
    Names.clear();
    Friendly.clear();
    std::vector<std::pair<int32_t, PortEntry>> found;
    for (const PortEntry& e : PresentPorts()) found.push_back({NumberFor(e.Path), e});
    // Path order and number order can differ. If /dev/ttyUSB0 already has 1 and /dev/ttyACM0 is
    // found later, that one gets 2 although its path sorts first.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [n, e] : found) {
        const QString name = QStringLiteral("COM") + QString::number(n);
        if (Filter == 2 && !name.contains(QLatin1String("COM"))) continue;
        if (Filter == 3 && !name.contains(QLatin1String("LPT"))) continue;
        const QString desc = e.Description.isEmpty() ? QStringLiteral("Serial Port") : e.Description;
        Names.append(name);
        Friendly.append(name + QLatin1Char(' ') + desc + QStringLiteral(" (") + e.Path +
                        QLatin1Char(')'));
    }
}

int32_t ComPortIndex(const QString& Name, int32_t Limit)
{
    if (Name.size() <= 3) return -1;
    const qsizetype p = Name.indexOf(QLatin1String("COM"));
    if (p < 0) return -1;
    qsizetype i = p + 3;
    int64_t n = 0;
    bool any = false;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give nonsense,
    // hence the ASCII limit.
    while (i < Name.size() && Name[i].isDigit() && Name[i].unicode() < 128) {
        // The cap keeps a very long run of digits from overflowing n.
        n = std::min<int64_t>(n * 10 + (Name[i].unicode() - '0'), 1000000000);
        any = true;
        ++i;
    }
    if (!any || n <= 0) return -1;
    // Numbers count from 1 and indices from 0: "COM3" gives 2, and "COM250" with Limit 100 gives
    // 100.
    return int32_t(std::min<int64_t>(Limit, n - 1));
}

bool FindComPorts(QStringList* Names, QStringList* Friendly)
{
    if (Names == nullptr || Friendly == nullptr) return false;
    EnumPorts(*Names, *Friendly, 2);
    return !Names->isEmpty();
}

// Searches only the ports present now, so a number whose device is unplugged gives an empty path.
QString ComPortPath(int32_t PortIndex)
{
    for (const PortEntry& e : PresentPorts())
        if (NumberFor(e.Path) == PortIndex + 1) return e.Path;
    return QString();
}

// Unlike NumberFor this gives out no number, and it still answers for a numbered device that is
// absent.
int32_t PortIndexOfPath(const QString& Path)
{
    auto it = Numbers().find(Path);
    return it == Numbers().end() ? -1 : it->second - 1;
}

// Registering a path again only replaces its description. The index returned stays the same.
int32_t RegisterExtraPort(const QString& Path, const QString& Description)
{
    auto& v = Extras();
    auto it = std::find_if(v.begin(), v.end(), [&](const PortEntry& e) { return e.Path == Path; });
    if (it == v.end())
        v.push_back({Path, Description});
    else
        it->Description = Description;
    return NumberFor(Path) - 1;
}

// The number stays reserved for the path, so registering it again returns the same index.
void UnregisterExtraPort(const QString& Path)
{
    auto& v = Extras();
    v.erase(std::remove_if(v.begin(), v.end(), [&](const PortEntry& e) { return e.Path == Path; }),
            v.end());
}

void SetSystemPortsListed(bool On) { SystemListed() = On; }
