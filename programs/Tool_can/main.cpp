// The service tool on the CAN bus.
#include "app/program_entry.h"
#include "app/starters/can_starter.h"
#include "platform/can/can_local_time.h"

int main(int argc, char** argv)
{
    ReadLocalTimeZoneOnce();
    TProgramParts parts;
    parts.MakeStarter = [] { return std::make_unique<TCanStarter>(); };
    return RunMainProgram(argc, argv, TBuildProfile{TBuildProfile::Can, true}, parts);
}
