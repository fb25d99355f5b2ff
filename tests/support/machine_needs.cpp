/*
 * Tells from the environment and from Qt's plug-in list whether a missing need skips a case or
 * fails it.
 */
#include "support/machine_needs.h"
#include <QCanBus>
#include <QString>

namespace testenv {

bool UnderCi()
{
    const QString ci = qEnvironmentVariable("CI").trimmed().toLower();
    return !ci.isEmpty() && ci != QLatin1String("0") && ci != QLatin1String("false");
}

bool HasVirtualCan()
{
    return QCanBus::instance()->plugins().contains(QLatin1String("virtualcan"));
}

} // namespace testenv
