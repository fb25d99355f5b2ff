#include "ddeclient/file_version.h"
#include "build_version.h"

QString ReadOwnFileVersion()
{
    // The build's version stands in for the executable's version block, which
    // always carries four parts.
    return QStringLiteral("%1.%2.%3.0").arg(ZEL_VERSION_MAJOR).arg(ZEL_VERSION_MINOR).arg(ZEL_VERSION_PATCH);
}
