/*
 * Keeps, for each adapter type, the plugin and interface it is opened through, and loads and
 * stores that mapping in an ini section. A setup target not yet set is worked out from the
 * installed plugins on first use, then kept until it is set, read or reset. The run target is a
 * separate override that the public lookup puts before the setup targets.
 */
#include "platform/can/can_bus_targets.h"
#include "platform/ini_file.h"
#include <QCanBus>
#include <optional>

namespace {

// An empty optional means not asked for yet. A stored target with an empty plugin is a value of
// its own, so the default does not replace it.
std::optional<CanBusTarget> g_targets[CanAdapterTypes];
std::optional<CanBusTarget> g_runTarget;

const char* const PluginKey[CanAdapterTypes] = {"PcanPlugin", "LightPlugin"};
const char* const InterfaceKey[CanAdapterTypes] = {"PcanInterface", "LightInterface"};

bool Valid(int T) { return T >= 0 && T < CanAdapterTypes; }

} // namespace

CanBusTarget DefaultCanBusTarget(int AdapterType)
{
    if (AdapterType != 0)
        return {};
    // PEAK adapters show up as SocketCAN interfaces on Linux; the vendor's own
    // library, where installed, is reached through Qt's "peakcan" plugin.
    if (!QCanBus::instance()->plugins().contains(QLatin1String("socketcan"))
        && QCanBus::instance()->plugins().contains(QLatin1String("peakcan"))) {
        const auto devices = QCanBus::instance()->availableDevices(QStringLiteral("peakcan"));
        if (!devices.isEmpty())
            return {QStringLiteral("peakcan"), devices.first().name()};
    }
    return {QStringLiteral("socketcan"), QStringLiteral("can0")};
}

namespace {

CanBusTarget SetupTargetFor(int AdapterType)
{
    if (!Valid(AdapterType))
        return {};
    if (!g_targets[AdapterType])
        g_targets[AdapterType] = DefaultCanBusTarget(AdapterType);
    return *g_targets[AdapterType];
}

} // namespace

CanBusTarget CanBusTargetFor(int AdapterType)
{
    // Checked before the run target, so an unknown type stays without a bus even then.
    if (!Valid(AdapterType))
        return {};
    return g_runTarget ? *g_runTarget : SetupTargetFor(AdapterType);
}

void SetRunCanBusTarget(const CanBusTarget& Target) { g_runTarget = Target; }

std::optional<CanBusTarget> ParseCanBusTarget(const QString& Text)
{
    // The first colon splits: "a:b:c" gives plugin "a" and interface "b:c". No colon gives -1 and
    // a leading one 0; both are refused.
    const qsizetype colon = Text.indexOf(QLatin1Char(':'));
    if (colon <= 0) return std::nullopt;
    CanBusTarget t{Text.left(colon).trimmed(), Text.mid(colon + 1).trimmed()};
    // Trimming can empty a part: " :can0" has its colon at 1 but no plugin.
    if (t.Plugin.isEmpty() || t.Interface.isEmpty()) return std::nullopt;
    return t;
}

void SetCanBusTarget(int AdapterType, const CanBusTarget& Target)
{
    if (Valid(AdapterType))
        g_targets[AdapterType] = Target;
}

void ResetCanBusTargets()
{
    for (auto& t : g_targets)
        t.reset();
    g_runTarget.reset();
}

void ReadCanBusTargets(const TIniFile& Ini, const QString& Section)
{
    for (int t = 0; t < CanAdapterTypes; ++t) {
        CanBusTarget cur = SetupTargetFor(t);
        cur.Plugin = Ini.ReadString(Section, QLatin1String(PluginKey[t]), cur.Plugin).trimmed();
        cur.Interface = Ini.ReadString(Section, QLatin1String(InterfaceKey[t]), cur.Interface).trimmed();
        g_targets[t] = cur;
    }
}

void WriteCanBusTargets(TIniFile& Ini, const QString& Section)
{
    for (int t = 0; t < CanAdapterTypes; ++t) {
        // CanBusTargetFor here would save the bus of a single run into the setup.
        const CanBusTarget cur = SetupTargetFor(t);
        Ini.WriteString(Section, QLatin1String(PluginKey[t]), cur.Plugin);
        Ini.WriteString(Section, QLatin1String(InterfaceKey[t]), cur.Interface);
    }
}
