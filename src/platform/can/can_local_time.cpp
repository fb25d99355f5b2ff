/*
 * Keeps a TZ that is already set, even an empty one.
 */
#include "platform/can/can_local_time.h"
#include <cstdlib>

bool ReadLocalTimeZoneOnce()
{
    if (std::getenv("TZ"))
        return false;
    return setenv("TZ", ":/etc/localtime", 0) == 0;
}
