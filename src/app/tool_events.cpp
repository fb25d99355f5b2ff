/*
 * Holds the program's one tool event object, made on first use.
 */
#include "app/tool_events.h"

TToolEvents& ToolEvents()
{
    static TToolEvents e;
    return e;
}
