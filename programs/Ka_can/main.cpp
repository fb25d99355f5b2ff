// The main control program on the CAN bus.
#include "app/program_entry.h"
#include "app/starters/can_starter.h"

int main(int argc, char** argv)
{
    TProgramParts parts;
    parts.MakeStarter = [] { return std::make_unique<TCanStarter>(); };
    return RunMainProgram(argc, argv, TBuildProfile{TBuildProfile::Can, false}, parts);
}
