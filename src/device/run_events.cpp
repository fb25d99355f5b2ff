/*
 * Holds the one shared event object, created on first use.
 */
#include "device/run_events.h"

TRunEvents& RunEvents()
{
    static TRunEvents e;
    return e;
}
